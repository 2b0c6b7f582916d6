#include "core/StateChunk.h"

#include "presets/SafeXml.h"

#include <algorithm>
#include <cmath>

namespace qrl::state
{
void writeChunk (const juce::ValueTree& state, juce::MemoryBlock& dest)
{
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, dest);
}

std::unique_ptr<juce::XmlElement> readChunk (const void* data, int size)
{
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return nullptr;

    // The text ends at the length field, the data or a zero byte, whichever
    // comes first, and must be well-formed UTF-8: the framework's strings step
    // over a cut-off character and read on past their end.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto* end = std::find (text, text + juce::jmin (size - 8, length), '\0');
    const auto textBytes = static_cast<int> (end - text);
    if (!juce::CharPointer_UTF8::isValidString (text, textBytes))
        return nullptr;

    // The framework's parser recurses and would follow a document type
    // declaration; host data goes through the guarded one.
    juce::String error;
    return presets::parseXmlSafely (juce::String::fromUTF8 (text, textBytes), error);
}

namespace
{
    const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");

    bool holdsFiniteNumber (const juce::var& value)
    {
        const auto text = value.toString().trim();
        if (!text.containsAnyOf ("0123456789") || text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf"))
            return false;
        return std::isfinite (text.getDoubleValue());
    }
} // namespace

void completeParameterChildren (juce::ValueTree& state, const juce::AudioProcessor& processor)
{
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild (i);
        if (child.hasType (paramType) && child.hasProperty (valueKey) &&
            !holdsFiniteNumber (child.getProperty (valueKey)))
            state.removeChild (i, nullptr);
    }

    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || state.getChildWithProperty (idKey, ranged->paramID).isValid())
            continue;
        juce::ValueTree child (paramType);
        child.setProperty (idKey, ranged->paramID, nullptr);
        child.setProperty (valueKey, ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        state.appendChild (child, nullptr);
    }
}
} // namespace qrl::state
