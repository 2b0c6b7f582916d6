/*
 * Polls the content on a timer and repaints when it changes, drawing static content through a
 * cached image and animated content directly. The timer only asks for a repaint; paint decides
 * whether the cache still holds. Both run on the message thread, so the cache needs no lock.
 */
#include "ui_kit/TarnlightVisualiser.h"

#include "ui_kit/TarnlightRenderScale.h"

namespace qrl::tarn
{
TarnlightVisualiser::TarnlightVisualiser()
{
    setInterceptsMouseClicks (false, false);
    startTimer (tickIntervalMs);
}

namespace
{
    // Visible up to the top of its hierarchy, whether or not that is on screen
    // yet (isShowing also needs a window).
    bool visibleToTheTop (const juce::Component& component)
    {
        for (auto* level = &component; level != nullptr; level = level->getParentComponent())
            if (!level->isVisible())
                return false;
        return true;
    }
} // namespace

void TarnlightVisualiser::timerCallback()
{
    const auto* peer = getPeer();
    // Hidden or minimised displays skip the key check as well as the repaint.
    if (!visibleToTheTop (*this) || (peer != nullptr && peer->isMinimised()))
        return;
    if (isAnimated() || !cache.isValid() || contentKey() != cachedKey)
        repaint();
}

void TarnlightVisualiser::paint (juce::Graphics& g)
{
    const auto now = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    const auto bounds = getLocalBounds();

    if (isAnimated())
    {
        render (g, bounds.toFloat(), now);
        return;
    }

    const auto scale = renderScale (g);
    const auto key = contentKey();
    // Checked again here because a resize or a move to a screen of another density also triggers
    // painting, with the key unchanged.
    if (!cache.isValid() || key != cachedKey || !juce::approximatelyEqual (scale, cachedScale) ||
        bounds != cachedBounds)
    {
        cache = makeScaledImage (
            bounds, scale, [&] (juce::Graphics& imageGraphics) { render (imageGraphics, bounds.toFloat(), now); });
        cachedKey = key;
        cachedScale = scale;
        cachedBounds = bounds;
    }
    g.drawImage (cache, bounds.toFloat());
}
} // namespace qrl::tarn
