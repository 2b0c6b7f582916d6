/*
 * Turns a preset file into PresetData, or into one error text fit to show the user. readPresetFile
 * loads the text under a size limit and parses it, then readPreset checks the header, the Info
 * element, the parameters and the extra sections in that order, stopping at the first failure.
 * Whether a preset belongs here is decided by the Expectation: its product ID, its processor's
 * parameters and its optional checks. The result is built in a local object and moved to the
 * caller at the end, so a refused preset leaves the caller's data unchanged.
 */
#include "presets/PresetFile.h"

#include "presets/SafeXml.h"
#include "presets/StateNames.h"

#include <cmath>

namespace qrl::presets
{
namespace
{
    // Searches direct children only and returns the first match, so a repeated section is ignored.
    // Text nodes have no tag name and are passed over.
    const juce::XmlElement* childNamed (const juce::XmlElement& parent, juce::StringRef name)
    {
        for (auto* child : parent.getChildIterator())
            if (!child->isTextElement() && child->getTagName().equalsIgnoreCase (name))
                return child;
        return nullptr;
    }

    // Leading white space and a sign allowed; reading stops at the first non-digit; no digits give 0.
    juce::int64 leadingInteger (const juce::String& text)
    {
        // Examples: " +1" and "1.5" both give 1, "-3" gives -3, and "abc" gives 0.
        auto p = text.getCharPointer();
        p.incrementToEndOfWhitespace();

        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');

        juce::int64 value = 0;
        constexpr juce::int64 ceiling = 1000000000000000000LL;
        while (*p >= '0' && *p <= '9')
        {
            value = std::min (ceiling, value * 10 + static_cast<juce::int64> (p.getAndAdvance() - '0'));
        }
        return negative ? -value : value;
    }

    // getDoubleValue returns 0 for text that isn't a number, so a digit is what tells a real "0"
    // from "abc".
    bool containsDigit (const juce::String& text) { return text.containsAnyOf ("0123456789"); }

    // Looks through the parameters one by one for an exact ID match and passes over those without
    // a range. Without a processor nothing matches, so readParameters skips each entry and ends
    // with its "no parameter" error.
    const juce::RangedAudioParameter* findParameter (const juce::AudioProcessor* processor, const juce::String& id)
    {
        if (processor == nullptr)
            return nullptr;

        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                if (ranged->getParameterID() == id)
                    return ranged;
        return nullptr;
    }

    juce::ValueTree sectionTree (const juce::XmlElement* element, const juce::Identifier& type)
    {
        // An absent element still gives a valid, empty tree of the right type, so later code can
        // walk or write the section without testing for it.
        juce::ValueTree section (type);
        if (element == nullptr)
            return section;

        // The element name matched ignoring case; the tree always carries the canonical type.
        const auto converted = treeFromXml (*element);
        section.copyPropertiesAndChildrenFrom (converted, nullptr);
        return section;
    }

    juce::String belongsTo (const juce::String& product, const juce::String& productName)
    {
        // Uses the display name first, then the ID, then a general phrase when the file gives
        // neither.
        const auto owner = productName.isNotEmpty() ? productName
                           : product.isNotEmpty()   ? product
                                                    : juce::String ("another product");
        return "This preset belongs to " + owner + ", not this plugin.";
    }
} // namespace

bool readPresetFile (const juce::File& file, const Expectation& expectation, PresetData& out, juce::String& error)
{
    std::string text;
    juce::String parserMessage;
    switch (readTextFile (file, maxPresetFileBytes, text, parserMessage))
    {
        case TextFileStatus::missing:
            error = "File not found: " + file.getFullPathName();
            return false;
        case TextFileStatus::tooLarge:
            error = "The file is too large to be a preset.";
            return false;
        // Both cases go on. If the read left a message, the parser is skipped, root stays null,
        // and the message ends up in the "damaged" error below.
        case TextFileStatus::unreadable:
        case TextFileStatus::ok:
            break;
    }

    std::unique_ptr<juce::XmlElement> root;
    if (parserMessage.isEmpty())
        root = parseXmlSafely (text, parserMessage);

    if (root == nullptr)
    {
        // Parser messages can run over several lines; only the first goes into the error, cut at
        // whichever line break comes first.
        const auto firstLine =
            parserMessage.upToFirstOccurrenceOf ("\n", false, false).upToFirstOccurrenceOf ("\r", false, false);
        error = firstLine.isEmpty() ? juce::String ("The file is empty or not a preset.")
                                    : "The file is damaged or not a preset (" + firstLine + ").";
        return false;
    }

    return readPreset (*root, expectation, out, error);
}

namespace
{
    // The root element, the format version and the owning product.
    bool readHeader (const juce::XmlElement& root, const Expectation& expectation, PresetData& data,
                     juce::String& error)
    {
        if (!root.getTagName().equalsIgnoreCase ("TarnlightPreset"))
        {
            error = "Not a Tarnlight preset.";
            return false;
        }

        // An absent attribute gives -1 and text without a number gives 0, so both fall under the
        // test for less than 1. Together with the next test, only format 1 gets through.
        const auto format = root.hasAttribute ("format") ? leadingInteger (root.getStringAttribute ("format")) : -1;
        if (format < 1)
        {
            error = "The preset has no valid format version.";
            return false;
        }
        if (format >= 2)
        {
            error = "The preset was saved by a newer version of the plugin (format " + juce::String (format) + ").";
            return false;
        }

        // Filled in before the product check, because the refusal message names the owner from
        // these fields.
        data.product = root.getStringAttribute ("product");
        data.productName = root.getStringAttribute ("productName");
        data.pluginVersion = root.getStringAttribute ("pluginVersion");
        data.format = 1;

        // An exact comparison, case included, unlike the element names. Each preset is tied to one
        // product.
        if (data.product != expectation.product)
        {
            error = belongsTo (data.product, data.productName);
            return false;
        }
        return true;
    }

    // Name, category and the other texts of the Info element.
    bool readInfo (const juce::XmlElement& root, PresetData& data, juce::String& error)
    {
        // Only a name is required here. The category may be empty, and importPreset then sets it
        // to "User".
        const auto* info = childNamed (root, "Info");
        if (info == nullptr)
        {
            error = "The preset has no name or category (Info missing).";
            return false;
        }

        data.name = sanitiseText (info->getStringAttribute ("name"));
        data.category = sanitiseText (info->getStringAttribute ("category"));
        // Cut first and trimmed afterwards, so that a cut just after a space leaves no space at
        // the end.
        data.description = info->getStringAttribute ("description").substring (0, maxDescriptionLength).trim();
        data.intendedUse = info->getStringAttribute ("intendedUse").substring (0, maxIntendedUseLength).trim();
        data.author = sanitiseText (info->getStringAttribute ("author"));

        if (data.name.isEmpty())
        {
            error = "The preset has no name.";
            return false;
        }
        return true;
    }

    // One Param element's value in real units, checked against the parameter's range.
    bool readValue (const juce::XmlElement& param, const juce::String& id, const juce::RangedAudioParameter& parameter,
                    float& value, juce::String& error)
    {
        const auto text = param.getStringAttribute ("value").trim();
        const auto parsed = text.getDoubleValue();
        // Refuses text without digits as well as values that overflow to infinity, which the range
        // test alone would report as merely out of range.
        if (!containsDigit (text) || !std::isfinite (parsed))
        {
            error = "Parameter '" + id + "' has an invalid value.";
            return false;
        }

        const auto& range = parameter.getNormalisableRange();
        const auto low = static_cast<double> (range.start);
        const auto high = static_cast<double> (range.end);
        // Allows for rounding when a value is written as text. For a range of 0 to 10 the
        // tolerance is 0.001: 10.0005 is accepted and clamped to 10, while 10.01 is refused.
        const auto tolerance = (high - low) * 0.0001;
        if (parsed < low - tolerance || parsed > high + tolerance)
        {
            error = "Parameter '" + id + "' is out of range (" + text + ").";
            return false;
        }

        value = static_cast<float> (juce::jlimit (low, high, parsed));
        return true;
    }

    // The values of the product's preset parameters; IDs it does not know or does not keep are skipped.
    bool readParameters (const juce::XmlElement& root, const Expectation& expectation, PresetData& data,
                         juce::String& error)
    {
        const auto* parameterList = childNamed (root, "Parameters");
        if (parameterList == nullptr)
        {
            error = "The preset contains no parameters.";
            return false;
        }

        for (auto* param : parameterList->getChildIterator())
        {
            if (param->isTextElement() || !param->getTagName().equalsIgnoreCase ("Param"))
                continue;

            const auto id = param->getStringAttribute ("id");
            // Tested before the ID is looked up, so an entry without a value spoils the preset
            // even if this plugin doesn't know the parameter.
            if (!param->hasAttribute ("value"))
            {
                error = "Parameter '" + id + "' has no value.";
                return false;
            }

            const auto* parameter = findParameter (expectation.processor, id);
            // Skipped entries never have their value checked. If acceptsParameter isn't set, each
            // parameter the processor knows is accepted.
            if (parameter == nullptr || (expectation.acceptsParameter && !expectation.acceptsParameter (id)))
                continue;

            float value = 0.0f;
            // One bad value refuses the whole preset; it isn't loaded in part.
            if (!readValue (*param, id, *parameter, value, error))
                return false;
            // If an ID occurs twice, the later value wins.
            data.values[id] = value;
        }

        // A single known parameter is enough. PresetManager::load gives the ones not listed their
        // default value.
        if (data.values.empty())
        {
            error = "The preset contains no parameter of this plugin.";
            return false;
        }
        return true;
    }

    // The product's extras and the embedded resources, the extras checked by the product.
    bool readSections (const juce::XmlElement& root, const Expectation& expectation, PresetData& data,
                       juce::String& error)
    {
        // Built before the check below, so validateExtras gets a valid tree even when the file has
        // no extras.
        data.extras = sectionTree (childNamed (root, state::presetFile::extras), state::presetFile::extras);
        data.resources = sectionTree (childNamed (root, state::presetFile::resources), state::presetFile::resources);

        if (!expectation.validateExtras)
            return true;

        juce::String extrasMessage;
        if (expectation.validateExtras (data.extras, extrasMessage))
            return true;

        error = extrasMessage.isNotEmpty() ? extrasMessage : juce::String ("The preset's module state is invalid.");
        return false;
    }
} // namespace

bool readPreset (const juce::XmlElement& root, const Expectation& expectation, PresetData& out, juce::String& error)
{
    PresetData data;
    // The order matters for the message: format and owner come first, so a preset of another
    // product is reported as such and not as one with unknown parameters.
    if (!readHeader (root, expectation, data, error) || !readInfo (root, data, error) ||
        !readParameters (root, expectation, data, error) || !readSections (root, expectation, data, error))
        return false;

    out = std::move (data);
    return true;
}
} // namespace qrl::presets
