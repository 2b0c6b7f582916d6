/*
 * Checks when a TarnlightVisualiser draws its picture anew and when it reuses the last one.
 * CountingDisplay builds its key from one value and counts the calls it gets; paintOnce paints it
 * through a snapshot, without a window. Comparing the counters between paints shows that a changed
 * key, size or pixel density causes a render, and that animated displays render each time.
 */
#include "KitTestSupport.h"

#include "ui_kit/DisplayContentKey.h"
#include "ui_kit/TarnlightVisualiser.h"

namespace
{
using namespace qrl::tarn;

// A display whose picture depends on one value; it counts key computations and renders.
struct CountingDisplay : TarnlightVisualiser
{
    std::uint64_t contentKey() override
    {
        ++keyCalls;
        return displayContentKey ({ value });
    }
    bool isAnimated() override { return animated; }
    void render (juce::Graphics& g, juce::Rectangle<float> bounds, double timeSeconds) override
    {
        ++renders;
        // Read from the context inside render, so it tells the density of the surface the picture
        // is really drawn at.
        lastScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        lastTime = timeSeconds;
        g.setColour (juce::Colours::white);
        // The white part ends at value times width: at 0.5 and width 100 pixel 25 is white and
        // pixel 75 stays transparent, while at 0.9 the edge moves to 90 and pixel 75 turns white.
        g.fillRect (bounds.withWidth (bounds.getWidth() * static_cast<float> (value)));
    }

    double value = 0.5;
    bool animated = false;
    int keyCalls = 0;
    int renders = 0;
    float lastScale = 0.0f;
    double lastTime = 0.0;
};

juce::Image paintOnce (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

TEST (Visualiser, RendersOnlyWhenItsKeyChanges)
{
    CountingDisplay display;
    display.setSize (100, 40);
    EXPECT_TRUE (display.isTimerRunning());
    EXPECT_EQ (display.getTimerInterval(), 33);
    bool clicksSelf = true, clicksChildren = true;
    display.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_FALSE (clicksSelf);

    auto image = paintOnce (display);
    EXPECT_EQ (display.renders, 1);
    EXPECT_EQ (image.getPixelAt (25, 20), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (75, 20).getAlpha(), 0);

    paintOnce (display);
    paintOnce (display);
    EXPECT_EQ (display.renders, 1);

    display.value = 0.5004; // the same key at a resolution of 1/1000
    paintOnce (display);
    EXPECT_EQ (display.renders, 1);

    display.value = 0.9;
    image = paintOnce (display);
    EXPECT_EQ (display.renders, 2);
    EXPECT_EQ (image.getPixelAt (75, 20), juce::Colours::white);

    // The value, and with it the key, stays as it was, so only the new size can explain the third
    // render.
    display.setSize (120, 40);
    paintOnce (display);
    EXPECT_EQ (display.renders, 3);
}

TEST (Visualiser, RendersAtThePhysicalPixelDensity)
{
    CountingDisplay display;
    display.setSize (100, 40);
    paintOnce (display);
    EXPECT_FLOAT_EQ (display.lastScale, 1.0f);

    const auto dense = paintOnce (display, 2.0f);
    EXPECT_EQ (display.renders, 2);
    EXPECT_FLOAT_EQ (display.lastScale, 2.0f);
    EXPECT_EQ (dense.getBounds(), juce::Rectangle<int> (0, 0, 200, 80));
    // A sharp edge at the density: the boundary at x = 50 logical falls between pixels 99 and 100.
    EXPECT_EQ (dense.getPixelAt (99, 40), juce::Colours::white);
    EXPECT_EQ (dense.getPixelAt (100, 40).getAlpha(), 0);

    paintOnce (display, 2.0f);
    EXPECT_EQ (display.renders, 2);
    paintOnce (display, 8.0f); // densities above 4 render at 4
    EXPECT_FLOAT_EQ (display.lastScale, 4.0f);
}

TEST (Visualiser, AnimatedDisplaysRenderOnEveryPaint)
{
    CountingDisplay display;
    display.animated = true;
    display.setSize (100, 40);
    // The value is the same for both paints; being animated is the only reason for the second
    // render.
    paintOnce (display);
    paintOnce (display);
    EXPECT_EQ (display.renders, 2);
    EXPECT_GT (display.lastTime, 0.0);
}

TEST (Visualiser, HiddenDisplayTickCostsNothing)
{
    CountingDisplay display;
    display.setSize (100, 40);
    // The display was never put on screen, which is the state under test. Calling timerCallback
    // directly then avoids any need for a running message loop.
    ASSERT_FALSE (display.isShowing());
    for (int tick = 0; tick < 5; ++tick)
        display.timerCallback();
    EXPECT_EQ (display.keyCalls, 0);
}
} // namespace
