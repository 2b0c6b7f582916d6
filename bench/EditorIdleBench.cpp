// Prints the CPU time the message thread spends with the editor open and
// nothing happening: each panel, and the preset browser, for ten seconds each.
// The editor sits in a real window, so repaints are painted; run it under a
// display (xvfb-run -a). A thread feeds silent blocks at the pace of a 256-sample
// device at 48000 Hz, as a host with a running device would.
#include "core/CindralProcessor.h"
#include "editor/CindralEditor.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1e-9;
}

// Steps run one after another inside a single message loop, each after its delay.
struct Step
{
    int delayMs;
    std::function<void()> action;
};

void runSteps (std::vector<Step> steps)
{
    auto* messages = juce::MessageManager::getInstance();
    steps.push_back ({ 0, [messages] { messages->stopDispatchLoop(); } });
    auto shared = std::make_shared<std::vector<Step>> (std::move (steps));
    auto next = std::make_shared<std::function<void (size_t)>>();
    *next = [shared, next] (size_t index)
    {
        if (index >= shared->size())
            return;
        juce::Timer::callAfterDelay ((*shared)[index].delayMs,
                                     [shared, next, index]
                                     {
                                         (*shared)[index].action();
                                         (*next) (index + 1);
                                     });
    };
    (*next) (0);
    messages->runDispatchLoop();
    *next = nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    const int seconds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 10;
    juce::ScopedJuceInitialiser_GUI gui;

    cindral::CindralProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running{ true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;
            while (running)
            {
                block.clear();
                processor.processBlock (block, midi);
                std::this_thread::sleep_for (std::chrono::microseconds (5333));
            }
        });

    {
        cindral::CindralEditor editor (processor);
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor.setVisible (true);

        const char* names[] = { "INPUT", "DRIVE", "AMP", "IR", "EQ", "OUTPUT", "BROWSER" };
        const auto measureMs = seconds * 1000;
        double started = 0.0;
        std::vector<Step> steps;
        std::printf ("Message-thread CPU, editor open, silent input, %d s each\n", seconds);
        for (int panel = 0; panel <= cindral::CindralEditor::numPanels; ++panel)
        {
            // The browser is measured over the INPUT panel.
            steps.push_back ({ panel == 0 ? 1500 : 0, [&editor, panel]
                               {
                                   if (panel < cindral::CindralEditor::numPanels)
                                       editor.showPanel (panel);
                                   else
                                   {
                                       editor.showPanel (0);
                                       editor.getPresetUi().toggleBrowser();
                                   }
                               } });
            steps.push_back ({ 500, [&started] { started = threadCpuSeconds(); } });
            steps.push_back ({ measureMs, [&started, &names, panel, measureMs]
                               {
                                   const auto share = (threadCpuSeconds() - started) / (measureMs / 1000.0);
                                   std::printf ("  %-8s %6.2f %% of a core\n", names[panel], 100.0 * share);
                                   std::fflush (stdout);
                               } });
        }
        runSteps (std::move (steps));
    }

    running = false;
    audio.join();
    return 0;
}
