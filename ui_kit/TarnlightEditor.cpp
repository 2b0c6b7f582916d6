#include "ui_kit/TarnlightEditor.h"

#include <algorithm>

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

void TarnlightEditor::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    background.setBounds (0, 0, width, height);
    header.setBounds (0, 0, width, headerHeight);
    footer.setBounds (28, height - 29, std::max (0, width - 56), 22);
    layoutContent();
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
