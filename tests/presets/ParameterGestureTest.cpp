/*
 * Checks that the two gesture helpers reach a host as begin, value, end, and that the plain-value
 * one snaps to the parameter's step. HostLog turns each callback into text in one list, so a
 * single comparison covers both order and values.
 */
#include "presets/ParameterGesture.h"

#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// What a host sees of a parameter, in order.
struct HostLog : juce::AudioProcessorListener
{
    std::vector<juce::String> events;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float value) override
    {
        // The host receives the normalised 0 to 1 value; four decimals make it a stable text.
        events.push_back ("value " + juce::String (value, 4));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { events.push_back ("begin"); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { events.push_back ("end"); }
};

// A plain value is snapped to the parameter's step and arrives inside one gesture.
TEST (ParameterGesture, PlainValueSnapsAndArrivesAsOneGesture)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("gain", 1), "Gain",
                                                             juce::NormalisableRange<float> (0.0f, 10.0f, 0.5f), 0.0f));
    cindraltest::LayoutProcessor processor (std::move (layout));
    HostLog log;
    processor.addListener (&log);

    auto& gain = processor.get ("gain");
    // With a step of 0.5, 7.3 is 14.6 steps and rounds to 15, which is 7.5 plain and 0.75
    // normalised.
    qrl::setPlainAsGesture (gain, 7.3f);
    EXPECT_FLOAT_EQ (gain.convertFrom0to1 (gain.getValue()), 7.5f);
    // Takes the normalised value directly: 0.1 is 1.0 plain, already on a step.
    qrl::setAsGesture (gain, 0.1f);
    EXPECT_FLOAT_EQ (gain.getValue(), 0.1f);
    EXPECT_EQ (log.events,
               (std::vector<juce::String>{ "begin", "value 0.7500", "end", "begin", "value 0.1000", "end" }));
    // The log is destroyed before the processor, which would otherwise keep a dangling listener.
    processor.removeListener (&log);
}
} // namespace
