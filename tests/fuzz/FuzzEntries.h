#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace cindral::fuzz
{
// What one input did. `problem` is empty unless an invariant broke (a fuzzer aborts on it, the
// corpus replay fails the test); `result` names the outcome, usually the message the user would see.
struct Outcome
{
    juce::String problem;
    juce::String result;
};

// One entry point per kind of untrusted input. Each runs the product's own code on the bytes exactly
// as a host, a preset file or a user's audio file would hand them over.
using Entry = Outcome (*) (const std::uint8_t* data, std::size_t size);

Outcome runState (const std::uint8_t* data, std::size_t size);            // setStateInformation on a live processor
Outcome runPreset (const std::uint8_t* data, std::size_t size);           // a ".tlpreset" file read for loading
Outcome runIrWav (const std::uint8_t* data, std::size_t size);            // a user IR file named *.wav
Outcome runIrAiff (const std::uint8_t* data, std::size_t size);           // ... *.aiff
Outcome runIrFlac (const std::uint8_t* data, std::size_t size);           // ... *.flac
Outcome runEmbeddedIr (const std::uint8_t* data, std::size_t size);       // the embedded-FLAC text of a slot
Outcome runExtractResources (const std::uint8_t* data, std::size_t size); // an imported preset's resources
Outcome runCapture (const std::uint8_t* data, std::size_t size);          // a capture file (.nam) loaded to play

struct NamedEntry
{
    const char* name; // also the corpus folder name
    Entry entry;
};

// Every entry, in a fixed order.
const NamedEntry* allEntries (std::size_t& count);

// The entry for a corpus folder name, or null.
Entry entryNamed (const juce::String& name);

// Points HOME and the configuration folder at a scratch folder of this process, so that the
// processor's preset manager never sees the real user's presets. Safe to call more than once; the
// caller sets JUCE up.
void prepareProcess();

// Destroys the processor the entries share; call it while JUCE is still set up.
void finishProcess();

// A scratch folder of this process, removed when the process ends normally.
juce::File scratchFolder();
} // namespace cindral::fuzz
