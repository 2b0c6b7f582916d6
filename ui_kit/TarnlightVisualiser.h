#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace qrl::tarn
{
// Base of the analysis displays. A static display is rendered at the screen's
// physical pixel density into a cached image and re-rendered only when its
// content key changes; an animated one is redrawn on every tick. Message thread.
class TarnlightVisualiser : public juce::Component, public juce::Timer
{
public:
    TarnlightVisualiser();

    // Changes whenever the picture must change.
    virtual std::uint64_t contentKey() = 0;
    // An animated display is redrawn on every tick and never cached.
    virtual bool isAnimated() { return false; }
    // Draws the content into bounds (0, 0, width, height); timeSeconds is the high-resolution clock.
    virtual void render (juce::Graphics& g, juce::Rectangle<float> bounds, double timeSeconds) = 0;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    static constexpr int tickIntervalMs = 33;

private:
    juce::Image cache;
    std::uint64_t cachedKey = 0;
    float cachedScale = 0.0f;
    juce::Rectangle<int> cachedBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightVisualiser)
};
} // namespace qrl::tarn
