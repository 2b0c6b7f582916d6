/*
 * Builds the texts that list presets and impulse responses and that describe one preset file. The
 * listings pad their fields to fixed widths, so heading and rows line up, and number the rows from
 * 0. The file description goes through the preset reader and shows the values the file holds in
 * the processor's parameter order.
 */
#include "tools/render/Listing.h"

#include "tools/render/ParameterText.h"

#include "ir/Catalogue.h"
#include "presets/PresetManager.h"
#include "presets/StateNames.h"

namespace cindral::render
{
namespace
{
    // Padding does not cut: a text longer than the width stays whole and pushes the rest of its
    // row to the right.
    juce::String column (const juce::String& text, int width) { return text.paddedRight (' ', width) + "  "; }

    juce::String indexColumn (const juce::String& index) { return index.paddedLeft (' ', 5) + "  "; }

    juce::String groupName (int choiceIndex)
    {
        // Checked first because the catalogue index is worked out only for factory choices; every
        // other choice counts as the user group.
        if (!ir::isFactoryChoice (choiceIndex))
            return ir::group::names[ir::group::user];
        const auto* entry = ir::catalogueEntry (ir::catalogueIndexForChoice (choiceIndex));
        return entry != nullptr ? ir::group::names[static_cast<size_t> (entry->group)] : "";
    }

    juce::String valueLine (juce::RangedAudioParameter& parameter, float value)
    {
        // The parameter makes its text from a 0 to 1 value, so the real value is converted first;
        // the row then shows both the real number and that text.
        const auto shown = parameter.getText (parameter.convertTo0to1 (value), 0);
        return "  " + column (parameter.getParameterID(), 14) + column (juce::String (value), 10) + shown;
    }

    void addField (juce::String& text, const char* label, const juce::String& value)
    {
        if (value.isNotEmpty())
            text << juce::String (label).paddedRight (' ', 14) << value << "\n";
    }
} // namespace

juce::String presetListing (CindralProcessor& processor)
{
    auto* manager = processor.presetManager();
    if (manager == nullptr)
        return {};

    manager->refresh();
    juce::String text;
    text << indexColumn ("#") << column ("Name", 32) << "Category\n";
    int index = 0;
    for (const auto& entry : manager->entries())
    {
        text << indexColumn (juce::String (index++)) << column (entry.name, 32) << entry.category;
        if (entry.kind == qrl::presets::PresetKind::user)
            text << "  (user)";
        text << "\n";
    }
    return text;
}

juce::String irListing (CindralProcessor& processor)
{
    const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (findParameter (processor, "irA"));
    if (choice == nullptr)
        return {};

    juce::String text;
    text << indexColumn ("#") << column ("Name", 24) << "Group\n";
    // The row number is the choice index itself, the same number irChoiceForName takes.
    for (int i = 0; i < choice->choices.size(); ++i)
        text << indexColumn (juce::String (i)) << column (choice->choices[i], 24) << groupName (i) << "\n";
    return text;
}

bool presetFileInfo (CindralProcessor& processor, const juce::File& file, juce::String& text, juce::String& error)
{
    auto* manager = processor.presetManager();
    if (manager == nullptr)
    {
        error = "The preset manager is not available";
        return false;
    }

    qrl::presets::PresetData data;
    // The reader fills error itself. The text is cleared only after a successful read, so a
    // failure leaves the caller's text as it was.
    if (!qrl::presets::readPresetFile (file, manager->expectation(), data, error))
        return false;

    text.clear();
    addField (text, "Name:", data.name);
    addField (text, "Category:", data.category);
    addField (text, "Author:", data.author);
    addField (text, "Description:", data.description);
    addField (text, "Intended use:", data.intendedUse);
    addField (text, "Saved by:", (data.productName + " " + data.pluginVersion).trim());

    text << "Values:\n";
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            // Looking up each parameter in the file's values, not the other way round, sets the
            // order and leaves out values whose ID the processor does not have.
            const auto found = data.values.find (ranged->getParameterID());
            if (found != data.values.end())
                text << valueLine (*ranged, found->second) << "\n";
        }

    namespace names = qrl::state::userIrs;
    for (const auto& slot : data.extras.getChildWithName (names::section))
    {
        // A slot without an index reads as -1 and is skipped, like any index other than 0 or 1.
        const int index = slot.getProperty (names::index, -1);
        if (index == 0 || index == 1)
            text << (index == 0 ? "User IR A:    " : "User IR B:    ") << slot[names::name].toString()
                 << (slot.hasProperty (names::data) ? " (embedded)" : " (" + slot[names::path].toString() + ")")
                 << "\n";
    }
    return true;
}
} // namespace cindral::render
