#pragma once

#include "capture/CaptureFile.h"
#include "dsp/CaptureStage.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace cindral::capture
{
// The capture a processor plays in place of its amp model: the file it came
// from, its text (kept so that states and presets carry it), what it says
// of itself, and the hand-over of each built network to the engine.
//
// Message thread only.
class CaptureSlot
{
public:
    static const juce::Identifier sectionType; // "Capture", a child of the state tree when a capture is loaded

    // Text larger than this (compressed) is not embedded; the path alone is saved.
    static constexpr size_t maximumEmbeddedBytes = 8 * 1024 * 1024;

    explicit CaptureSlot (dsp::CaptureStage& stageToFeed)
        : stage (stageToFeed)
    {
    }

    // On failure returns false with the reason and keeps what plays.
    bool loadFile (const juce::File& file, juce::String& error);

    // Stops playing any capture.
    void clear();

    // The host's rate and largest block (preparation, audio stopped): a loaded
    // capture is set up again for them. Until called: 48000 Hz, 512 samples.
    void setPlaybackFormat (double hostRate, int maximumBlock);

    // The delay the loaded capture adds at the host's rate (0 at its own rate).
    int latencySamples() const noexcept;

    bool isLoaded() const noexcept { return loaded; }
    const CaptureMetadata& metadata() const noexcept { return info; }
    const juce::String& path() const noexcept { return sourcePath; }
    // The capture's own name, else its file's name without the extension.
    juce::String displayName() const;
    // A capture saved with a state or preset whose file and text are both gone.
    bool isMissing() const noexcept { return missing; }

    // The state section (removing any earlier ones from `parent`) and its reading:
    // the embedded text first, then the file at the saved path. No section: nothing plays.
    void writeState (juce::ValueTree& parent) const;
    void readState (const juce::ValueTree& parent);

    // Releases networks the audio thread has finished with; call now and then.
    void collect() { stage.collectRetired(); }

    // Called after every change of what is loaded.
    std::function<void()> onChange;

private:
    bool play (const CaptureReadResult& read, const juce::MemoryBlock& text, const juce::String& from,
               juce::String& error);

    dsp::CaptureStage& stage;
    double playbackRate = 48000.0;
    int playbackBlock = 512;
    double captureRate = 48000.0;
    bool loaded = false;
    bool missing = false;
    CaptureMetadata info;
    juce::String sourcePath;
    juce::MemoryBlock text;
    juce::String packedText; // the text as the state embeds it, made once per load
};
} // namespace cindral::capture
