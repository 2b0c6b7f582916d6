#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qrl::tarn
{
// The top band of an editor: the maker's wordmark, the product name, the tagline
// and thin vertical dividers. Clicks pass through.
class TarnlightHeader : public juce::Component
{
public:
    TarnlightHeader (const juce::String& productName, const juce::String& tagline);

    // Width of the product-name and tagline boxes; repaint after changing it.
    float textWidth = 380.0f;

    void setDividers (std::vector<float> xPositions);
    const std::vector<float>& getDividers() const noexcept { return dividers; }

    void paint (juce::Graphics& g) override;

private:
    juce::String productName;
    juce::String tagline;
    std::vector<float> dividers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightHeader)
};

// The bottom rule of an editor with the brand line and the version. Clicks pass through.
class TarnlightFooter : public juce::Component
{
public:
    explicit TarnlightFooter (const juce::String& version);

    void paint (juce::Graphics& g) override;

private:
    juce::String version;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightFooter)
};
} // namespace qrl::tarn
