#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qrl::state
{
// The binary wrapper around the state XML: magic, length, single-line UTF-8
// text with the XML declaration, and a zero byte.
void writeChunk (const juce::ValueTree& state, juce::MemoryBlock& dest);

// The XML of a chunk, or null for anything short, mislabelled, nested too
// deeply or not XML. A length field larger than the data reads only the data
// that is there; bytes that are not UTF-8 read as U+FFFD.
std::unique_ptr<juce::XmlElement> readChunk (const void* data, int size);

// Makes every parameter of the processor appear as a "PARAM" child with a
// finite value: other children lose an "id" naming a parameter, "PARAM"
// children whose value is not a finite number are dropped, and parameters
// without a child get their default, so a stored state never leaves a
// parameter at whatever value it held before.
void completeParameterChildren (juce::ValueTree& state, const juce::AudioProcessor& processor);
} // namespace qrl::state
