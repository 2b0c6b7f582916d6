#include "EditorTestSupport.h"

#include <cmath>
#include <vector>

namespace
{
using cindral::CindralEditor;

// Every repaint request of any component in the editor climbs to the editor
// and reaches its cached image: counting them counts what a window would paint.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++requests;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++requests;
        return false;
    }
    void releaseResources() override {}

    int requests = 0;
};

void collectTimers (juce::Component& component, std::vector<juce::Timer*>& timers)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&component))
        timers.push_back (timer);
    for (auto* child : component.getChildren())
        collectTimers (*child, timers);
}

class IdleEditor : public editortest::EditorFixture
{
protected:
    IdleEditor()
    {
        processor.prepareToPlay (48000.0, 256); // waits for the first IR builds
        open().setVisible (true);
    }

    ~IdleEditor() override { window->setCachedComponentImage (nullptr); }

    // One editor tick after one block of input: every running timer of the
    // editor's components fires once, as the message loop would.
    void tick (float amplitude)
    {
        juce::AudioBuffer<float> block (2, 256);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto x = static_cast<double> (amplitude) * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 *
                                                                       static_cast<double> (sample++) / 48000.0);
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, static_cast<float> (x));
        }
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);

        std::vector<juce::Timer*> timers;
        collectTimers (*window, timers);
        for (auto* timer : timers)
            if (timer->isTimerRunning())
                timer->timerCallback();
    }

    // Repaint requests over a number of ticks. After a tick that asked for any,
    // the editor is painted as a window would paint it (displays draw their
    // caches then).
    int countRepaints (int ticks, float amplitude)
    {
        int requests = 0;
        for (int i = 0; i < ticks; ++i)
        {
            auto* counter = new RepaintCounter();
            window->setCachedComponentImage (counter);
            counter->requests = 0; // attaching it repaints the editor once
            tick (amplitude);
            const auto asked = counter->requests;
            window->setCachedComponentImage (nullptr);
            if (asked > 0)
                editortest::render (*window);
            requests += asked;
        }
        return requests;
    }

    juce::int64 sample = 0;
};

TEST_F (IdleEditor, NothingRepaintsWithSilentInputOnAnyPanelOrUnderTheBrowser)
{
    editortest::forEachPanelThenTheBrowser (*window,
                                            [this] (int, const char* name)
                                            {
                                                countRepaints (3, 0.0f); // what the switch shows is painted once
                                                EXPECT_EQ (countRepaints (60, 0.0f), 0) << name;
                                            });
}

TEST_F (IdleEditor, ASteadyToneRepaintsOnlyWhileTheTracesMove)
{
    window->showPanel (0);
    countRepaints (3, 0.0f);

    // The tone enters: the scope's trace crawls across for four seconds, the
    // meter jumps up; at most the scope, the meter and the strip per tick.
    const auto entering = countRepaints (cindral::ui::GateHistory::size, 0.5f);
    EXPECT_GT (entering, cindral::ui::GateHistory::size / 2);
    EXPECT_LE (entering, 3 * cindral::ui::GateHistory::size);

    // Once the history holds nothing but the tone, nothing moves by a pixel.
    EXPECT_LE (countRepaints (60, 0.5f), 2);

    // The browser covers the panel: the moving traces under it stay unpainted.
    window->getPresetUi().toggleBrowser();
    countRepaints (1, 0.0f);
    EXPECT_EQ (countRepaints (60, 0.0f), 0);
}
} // namespace
