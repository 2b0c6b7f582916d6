#include "ui_kit/TarnlightEditor.h"

#include <algorithm>
#include <cmath>

namespace qrl::tarn
{
TarnlightEditor::TarnlightEditor (juce::AudioProcessor& owner, const juce::String& productName,
                                  const juce::String& tagline, const juce::String& version)
    : juce::AudioProcessorEditor (owner)
    , background (backgroundVariant)
    , header (productName, tagline)
    , footer (version)
{
    setLookAndFeel (&lookAndFeel);

    header.setDividers ({ 659.0f });
    header.textWidth = 433.0f;
    header.repaint();

    addAndMakeVisible (background);
    addAndMakeVisible (header);
    addAndMakeVisible (footer);
}

TarnlightEditor::~TarnlightEditor()
{
    // No child may still refer to the look-and-feel when it is destroyed.
    setLookAndFeel (nullptr);
}

void TarnlightEditor::setDesignSize (int width, int height)
{
    designWidth = std::max (0, width);
    designHeight = std::max (0, height);
    resized();
}

void TarnlightEditor::resized()
{
    auto width = getWidth();
    auto height = getHeight();
    contentScale = 1.0f;
    if (designWidth > 0 && designHeight > 0 && width > 0 && height > 0)
    {
        contentScale = std::min (static_cast<float> (width) / static_cast<float> (designWidth),
                                 static_cast<float> (height) / static_cast<float> (designHeight));
        // The logical size that covers the editor: the design size, give or take a pixel of rounding.
        width = static_cast<int> (std::ceil (static_cast<float> (width) / contentScale - 0.01f));
        height = static_cast<int> (std::ceil (static_cast<float> (height) / contentScale - 0.01f));
    }

    background.setBounds (0, 0, width, height);
    header.setBounds (0, 0, width, headerHeight);
    footer.setBounds (28, height - 29, std::max (0, width - 56), 22);
    layoutContent();
    scaleChildren();
}

void TarnlightEditor::scaleChildren()
{
    // Each child carries the scale rather than one wrapper, so the layers stay
    // the editor's own children; the corner resizer keeps its physical size.
    const auto transform = juce::approximatelyEqual (contentScale, 1.0f) ? juce::AffineTransform()
                                                                         : juce::AffineTransform::scale (contentScale);
    for (auto* child : getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
            child->setTransform (transform);
}

void TarnlightEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (newScale);

    if (auto* parent = getParentComponent())
    {
        const auto scaled = getBoundsInParent();
        parent->setSize (scaled.getRight(), scaled.getBottom());
    }
}
} // namespace qrl::tarn
