/*
 * Builds the details text as a series of runs, each appended with its own font and colour, and
 * leaves out the parts the entry lacks.
 */
#include "ui_kit/presets/PresetDetailsText.h"

#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

namespace qrl::tarn
{
juce::AttributedString presetDetailsText (const presets::PresetEntry& entry)
{
    const auto isUser = entry.kind == presets::PresetKind::user;
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);

    // An author alone does not count: such a user preset still gets the short line.
    if (entry.description.isEmpty() && entry.intendedUse.isEmpty())
    {
        text.append (isUser ? "Your preset." : "Starting point with the default settings.", serifFont (13.0f),
                     palette::textMuted);
        return text;
    }

    if (entry.description.isNotEmpty())
        text.append (entry.description + "\n", serifFont (13.0f), palette::textSecondary);
    // The extra line break leaves a blank line after the description; without a description the
    // text starts with "Use: ".
    if (entry.intendedUse.isNotEmpty())
        text.append ((entry.description.isNotEmpty() ? "\n" : "") + juce::String ("Use: ") + entry.intendedUse + "\n",
                     serifFont (12.5f, juce::Font::italic), palette::textMuted);
    if (isUser && entry.author.isNotEmpty())
        text.append ("\nBy " + entry.author, serifFont (12.0f), palette::textMuted);
    return text;
}
} // namespace qrl::tarn
