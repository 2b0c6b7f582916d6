#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The host tests link their own JUCE (with plug-in hosting), so they cannot use
// the shared test main. The main thread becomes the host's message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
