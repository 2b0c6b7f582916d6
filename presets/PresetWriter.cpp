/*
 * Turns a PresetData into the text of a preset file. presetToXml builds one element tree: identity
 * attributes on the root, then Info, Parameters and, where they hold something, the extras and
 * resources sections. presetToText serialises that tree; nothing here writes to disk or checks the
 * data.
 */
#include "presets/PresetFile.h"
#include "presets/StateNames.h"

namespace qrl::presets
{
namespace
{
    std::unique_ptr<juce::XmlElement> sectionXml (const juce::ValueTree& tree, const juce::Identifier& tag)
    {
        // createXml names the element after the tree's own type, so the tag is overwritten to make
        // the section findable whatever that type was.
        auto xml = tree.createXml();
        if (xml != nullptr)
            xml->setTagName (tag);
        return xml;
    }
} // namespace

std::unique_ptr<juce::XmlElement> presetToXml (const PresetData& data)
{
    auto root = std::make_unique<juce::XmlElement> ("TarnlightPreset");
    root->setAttribute ("format", data.format);
    root->setAttribute ("product", data.product);
    root->setAttribute ("productName", data.productName);
    root->setAttribute ("pluginVersion", data.pluginVersion);

    auto* info = root->createNewChildElement ("Info");
    info->setAttribute ("name", data.name);
    info->setAttribute ("category", data.category);
    if (data.description.isNotEmpty())
        info->setAttribute ("description", data.description);
    if (data.intendedUse.isNotEmpty())
        info->setAttribute ("intendedUse", data.intendedUse);
    if (data.author.isNotEmpty())
        info->setAttribute ("author", data.author);

    // The map orders IDs by plain string comparison already.
    auto* parameterList = root->createNewChildElement ("Parameters");
    for (const auto& [id, value] : data.values)
    {
        auto* param = parameterList->createNewChildElement ("Param");
        param->setAttribute ("id", id);
        // Widening a float to double is exact, so no precision is lost before the value becomes
        // text.
        param->setAttribute ("value", static_cast<double> (value));
    }

    // A section without children is left out altogether, even if its tree carries properties of
    // its own.
    if (data.extras.isValid() && data.extras.getNumChildren() > 0)
        if (auto extras = sectionXml (data.extras, state::presetFile::extras))
            root->addChildElement (extras.release());

    if (data.resources.isValid() && data.resources.getNumChildren() > 0)
        if (auto resources = sectionXml (data.resources, state::presetFile::resources))
            root->addChildElement (resources.release());

    return root;
}

// JUCE ends lines with CR LF by default; removing the CRs leaves plain LF line ends.
juce::String presetToText (const PresetData& data) { return presetToXml (data)->toString().removeCharacters ("\r"); }
} // namespace qrl::presets
