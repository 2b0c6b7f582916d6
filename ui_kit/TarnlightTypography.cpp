#include "ui_kit/TarnlightTypography.h"

#include <cmath>

namespace qrl::tarn
{
namespace
{
    const juce::String lastResortSerif{ "Times New Roman" };
}

const juce::StringArray& preferredSerifFamilies()
{
    static const juce::StringArray families{ "Palatino Linotype", "Book Antiqua", "Georgia", "Constantia", "P052",
                                             "TeX Gyre Pagella",  "DejaVu Serif" };
    return families;
}

juce::String chooseSerifFamily (const juce::StringArray& installedNames)
{
    for (const auto& family : preferredSerifFamilies())
        if (installedNames.contains (family, true))
            return family;
    return lastResortSerif;
}

const juce::String& serifFamily()
{
    // A function-local static: initialised exactly once even when two editors race.
    static const juce::String family = chooseSerifFamily (juce::Font::findAllTypefaceNames());
    return family;
}

juce::Font serifFont (float height, int styleFlags) { return juce::Font (serifFamily(), height, styleFlags); }

juce::Font withTracking (juce::Font font, float kerning)
{
    font.setExtraKerningFactor (kerning);
    return font;
}

float trackedTextWidth (const juce::String& text, const juce::Font& font)
{
    if (text.isEmpty())
        return 0.0f;
    return font.getStringWidthFloat (text) - font.getExtraKerningFactor() * font.getHeight();
}

juce::Font fitTrackedFont (const juce::String& text, float maxWidth, const juce::Font& font)
{
    const auto width = trackedTextWidth (text, font);
    if (!(width > maxWidth && width > 0.0f))
        return font;

    const auto height = juce::jlimit (0.1f, 10000.0f, maxWidth * font.getHeight() / width);
    if (juce::approximatelyEqual (height, font.getHeight()))
        return font;

    auto fitted = font;
    fitted.setHeight (height);
    return fitted;
}

void drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                      juce::Justification justification)
{
    if (text.isEmpty())
        return;

    const auto fitted = fitTrackedFont (text, area.getWidth(), font);
    const auto width = trackedTextWidth (text, fitted);

    auto x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - width / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - width;

    const auto baseline = area.getCentreY() + (fitted.getAscent() - fitted.getDescent()) / 2.0f;

    g.setFont (fitted);
    g.drawSingleLineText (text, juce::roundToInt (x), juce::roundToInt (baseline), juce::Justification::left);
}
} // namespace qrl::tarn
