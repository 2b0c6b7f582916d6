#pragma once

#include "dsp/PostEq.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace cindral::ui
{
// The post EQ's combined response with six draggable band handles: drag moves a
// band's frequency (and gain where it has one), the wheel changes the Q of the
// two peaking bands and a double-click resets a band. Every change is a complete
// host gesture. Repaints only when one of the EQ parameters has changed.
// Message thread.
class EqGraph : public juce::Component, private juce::Timer
{
public:
    static constexpr int numHandles = 6;
    static constexpr int curvePoints = 300;
    static constexpr double displayRate = 96000.0;

    explicit EqGraph (juce::AudioProcessorValueTreeState& state);
    ~EqGraph() override;

    // The twelve EQ values as the parameters hold them now.
    dsp::PostEqValues currentValues() const;

    // The drawn curve at f: the sum of the six sections' magnitudes in dB, designed at the display rate.
    static double responseDb (const dsp::PostEqValues& values, double frequency);

    // Geometry of the plot for the present size.
    float frequencyToX (double frequency) const noexcept;
    double xToFrequency (float x) const noexcept;
    float gainToY (double gainDb) const noexcept;
    double yToGain (float y) const noexcept;
    juce::Point<float> handlePosition (int index) const;

    // The nearest handle within 14 pixels, else -1.
    int handleAt (juce::Point<float> position) const;

    int hoveredHandle() const noexcept { return hover; }
    int draggedHandle() const noexcept { return drag; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // Runs the 33 ms poll once; public so that the poll can be driven without a message loop.
    void timerCallback() override;

private:
    struct Handle
    {
        const char* label;
        juce::RangedAudioParameter* frequency;
        juce::RangedAudioParameter* gain;
        juce::RangedAudioParameter* q;
    };

    float plainValue (const juce::RangedAudioParameter* parameter) const;
    juce::String signature() const;
    void endGestures();

    juce::AudioProcessorValueTreeState& state;
    juce::RangedAudioParameter* eqOn = nullptr;
    std::array<Handle, numHandles> handles{};
    int hover = -1;
    int drag = -1;
    juce::String lastSignature;
    // A smooth wheel's movement not yet turned into Q steps, and the handle it was for.
    float wheelRest = 0.0f;
    int wheelHandle = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqGraph)
};
} // namespace cindral::ui
