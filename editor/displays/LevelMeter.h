#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace cindral::ui
{
// A vertical bar meter, one or two channels side by side, with falling bars and
// peak-hold markers. The editor feeds it once per 33 ms tick; it repaints only
// when a bar or marker moves by a pixel. Message thread.
class LevelMeter : public juce::Component
{
public:
    static constexpr float floorDb = -60.0f;
    static constexpr float fallPerUpdateDb = 1.2f;
    static constexpr int holdUpdates = 45;
    static constexpr float holdFallPerUpdateDb = 1.0f;

    // numChannels is 1 or 2.
    explicit LevelMeter (int numChannels);

    // One tick's linear peak for channel 0 or 1.
    void setLevel (int channel, float peak);

    int numChannels() const noexcept { return channels; }
    float barLevelDb (int channel) const noexcept;
    float holdLevelDb (int channel) const noexcept;

    void paint (juce::Graphics& g) override;

private:
    struct Channel
    {
        float level = floorDb;
        float hold = floorDb;
        int holdCounter = 0;
    };

    float yOf (float db) const noexcept;
    std::array<int, 3> drawnState (const Channel& meter) const noexcept;

    int channels;
    std::array<Channel, 2> meters{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
} // namespace cindral::ui
