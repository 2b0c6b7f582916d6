/*
 * Moves plug-in state between a tree and the framework's binary chunk, and repairs a tree after
 * loading. Writing is left to the framework, while readChunk takes the same layout apart itself: a
 * magic number, a length, then the XML text. completeParameterChildren then works on the parsed
 * tree, so that each ranged parameter ends up with a PARAM child of its own.
 */
#include "core/StateChunk.h"

#include "presets/SafeXml.h"
#include "presets/StateNames.h"
#include "presets/XmlText.h"

#include <algorithm>
#include <cmath>

namespace qrl::state
{
void writeChunk (const juce::ValueTree& state, juce::MemoryBlock& dest)
{
    // An invalid tree yields no XML, and dest is then left as it was.
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
}

std::unique_ptr<juce::XmlElement> readChunk (const void* data, int size)
{
    constexpr juce::uint32 magic = 0x21324356;
    // The size is tested before the number is read, so the eight header bytes are known to be
    // there.
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    // A stored length of 2^31 or more turns negative in the cast and is refused with zero.
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return nullptr;

    // The text ends at the length field, the data or a zero byte, whichever
    // comes first; bytes that are not UTF-8 are repaired rather than refused.
    const auto* text = static_cast<const char*> (data) + 8;
    // With a size of 100 and a stored length of 500, at most 92 bytes are searched.
    const auto* end = std::find (text, text + juce::jmin (size - 8, length), '\0');

    juce::String error;
    return presets::parseXmlSafely (presets::repairUtf8 (text, static_cast<size_t> (end - text)), error);
}

namespace
{
    bool holdsFiniteNumber (const juce::var& value)
    {
        // Text without a number converts to 0, so "abc" would pass as a valid value if digits were
        // not required first.
        const auto text = value.toString().trim();
        if (!text.containsAnyOf ("0123456789") || text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf"))
            return false;
        return std::isfinite (text.getDoubleValue());
    }
} // namespace

void completeParameterChildren (juce::ValueTree& state, const juce::AudioProcessor& processor)
{
    juce::StringArray parameterIds;
    for (auto* parameter : processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            parameterIds.add (ranged->paramID);

    // The framework takes a parameter's value from any child carrying its id, whatever the
    // element's name; only "PARAM" children speak for parameters here.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        // Going from the last child to the first keeps the indexes still to come valid after a
        // removal.
        auto child = state.getChild (i);
        if (!child.hasType (param::type))
        {
            // Only the id goes; the child and its other properties stay in the state.
            if (parameterIds.contains (child.getProperty (param::id).toString()))
                child.removeProperty (param::id, nullptr);
        }
        else if (child.hasProperty (param::value) && !holdsFiniteNumber (child.getProperty (param::value)))
        {
            // Once removed, the parameter counts as missing and the loop below gives it its
            // default, unless another child carries its id.
            state.removeChild (i, nullptr);
        }
    }

    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || state.getChildWithProperty (param::id, ranged->paramID).isValid())
            continue;
        juce::ValueTree child (param::type);
        child.setProperty (param::id, ranged->paramID, nullptr);
        // PARAM children hold real units while getDefaultValue is normalised: on a linear range of
        // 0 to 10, 0.5 is stored as 5.
        child.setProperty (param::value, ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        state.appendChild (child, nullptr);
    }
}
} // namespace qrl::state
