/*
 * Holds the one capture that is playing and moves it between files, saved states and the audio
 * engine. Loading a file, reading a state and changing the playback format all send capture text
 * through readCaptureText into play(), which builds the networks, offers them to the stage and
 * only then updates the fields. The text is kept raw, to rebuild for a new format, and packed, to
 * embed in states. A slot is loaded, missing (a path and name with nothing playable) or empty.
 */
#include "capture/CaptureSlot.h"

#include "dsp/capture/CaptureNetwork.h"

#include <sys/stat.h>

namespace cindral::capture
{
const juce::Identifier CaptureSlot::sectionType ("Capture");

namespace
{
    // These names are part of saved states, so renaming one makes readState miss that value in
    // states already written.
    const juce::Identifier pathProperty ("path");
    const juce::Identifier nameProperty ("name");
    const juce::Identifier dataProperty ("data");

    juce::String packed (const juce::MemoryBlock& text)
    {
        juce::MemoryOutputStream compressed;
        {
            // The inner block destroys the compressor before the size is read, because its
            // destructor flushes the last bytes. A result over the cap becomes an empty string,
            // which writeState does not embed.
            juce::GZIPCompressorOutputStream zip (compressed, 9);
            zip.write (text.getData(), text.getSize());
        }
        return compressed.getDataSize() <= CaptureSlot::maximumEmbeddedBytes
                   ? juce::Base64::toBase64 (compressed.getData(), compressed.getDataSize())
                   : juce::String();
    }

    bool unpacked (const juce::String& data, juce::MemoryBlock& text)
    {
        // Bounds the text before decoding it. A full 8388608 bytes encode to 2796203 groups of
        // four, 11184812 characters, just inside the limit of 11184814.
        if (data.isEmpty() || static_cast<size_t> (data.length()) > CaptureSlot::maximumEmbeddedBytes * 4 / 3 + 4)
            return false;
        juce::MemoryOutputStream compressed;
        if (!juce::Base64::convertFromBase64 (compressed, data))
            return false;
        juce::MemoryInputStream source (compressed.getData(), compressed.getDataSize(), false);
        juce::GZIPDecompressorInputStream unzip (source);
        text.reset();
        // One byte past the cap tells an oversized text from one that fits.
        juce::MemoryOutputStream out (text, false);
        out.writeFromInputStream (unzip, maximumCaptureFileBytes + 1);
        return text.getSize() > 0 && text.getSize() <= static_cast<size_t> (maximumCaptureFileBytes);
    }
} // namespace

juce::String CaptureSlot::displayName() const
{
    if (info.name.isNotEmpty())
        return info.name;
    return juce::File::createFileWithoutCheckingPath (sourcePath).getFileNameWithoutExtension();
}

bool CaptureSlot::loadFile (const juce::File& file, juce::String& error)
{
    struct stat status;
    // Folders, pipes and devices are refused before a read that could block; stat follows links,
    // so a link to a regular file passes.
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0 || !S_ISREG (status.st_mode))
    {
        error = "File not found";
        return false;
    }
    juce::MemoryBlock bytes;
    if (file.getSize() > maximumCaptureFileBytes)
    {
        error = "The capture file is too large (over 32 MB)";
        return false;
    }
    if (!file.loadFileAsData (bytes))
    {
        error = "File not found";
        return false;
    }
    const auto read = readCaptureText (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return play (read, bytes, file.getFullPathName(), error);
}

bool CaptureSlot::play (const CaptureReadResult& read, const juce::MemoryBlock& bytes, const juce::String& from,
                        juce::String& error)
{
    // Returns before any field or the stage is touched, so a failed load leaves the current
    // capture playing.
    if (!read.ok())
    {
        error = read.error;
        return false;
    }
    auto model = std::make_unique<dsp::CaptureModel>();
    for (auto& network : model->channels)
        network = dsp::capture::buildNetwork (*read.spec);
    model->loudnessDb =
        read.metadata.loudness ? static_cast<float> (*read.metadata.loudness) : std::numeric_limits<float>::quiet_NaN();
    model->sampleRate = read.spec->sampleRate;
    // Preparation has to precede offer, which takes the model away and leaves the pointer null.
    model->prepareFor (playbackRate, playbackBlock);
    stage.offer (std::move (model));
    captureRate = read.spec->sampleRate;

    loaded = true;
    missing = false;
    info = read.metadata;
    sourcePath = from;
    text = bytes;
    packedText = packed (text);
    if (onChange)
        onChange();
    return true;
}

void CaptureSlot::setPlaybackFormat (double hostRate, int maximumBlock)
{
    if (hostRate == playbackRate && maximumBlock == playbackBlock)
        return;
    playbackRate = hostRate;
    playbackBlock = maximumBlock;
    if (!loaded)
        return;
    // Copies, because play() takes its arguments by reference and assigns to text and sourcePath
    // while still reading them.
    const auto keptText = text;
    const auto keptPath = sourcePath;
    juce::String ignored;
    play (readCaptureText (static_cast<const char*> (keptText.getData()), keptText.getSize()), keptText, keptPath,
          ignored);
}

int CaptureSlot::latencySamples() const noexcept
{
    return loaded ? dsp::capture::RateBridge::latencyFor (playbackRate, captureRate) : 0;
}

void CaptureSlot::clear()
{
    if (!loaded && !missing)
        return;
    stage.offer (std::make_unique<dsp::CaptureModel>());
    loaded = missing = false;
    info = {};
    sourcePath.clear();
    text.reset();
    packedText.clear();
    if (onChange)
        onChange();
}

void CaptureSlot::writeState (juce::ValueTree& parent) const
{
    // Runs even for an empty slot, so that a state written earlier does not keep a capture since
    // cleared.
    for (auto stale = parent.getChildWithName (sectionType); stale.isValid();
         stale = parent.getChildWithName (sectionType))
        parent.removeChild (stale, nullptr);
    if (!loaded && !missing)
        return;

    juce::ValueTree section (sectionType);
    section.setProperty (pathProperty, sourcePath, nullptr);
    section.setProperty (nameProperty, displayName(), nullptr);
    // A missing capture saves its path and name alone, as does one whose packed text was over the
    // cap.
    if (loaded && packedText.isNotEmpty())
        section.setProperty (dataProperty, packedText, nullptr);
    parent.appendChild (section, nullptr);
}

void CaptureSlot::readState (const juce::ValueTree& parent)
{
    const auto section = parent.getChildWithName (sectionType);
    if (!section.isValid())
    {
        clear();
        return;
    }
    const auto savedPath = section.getProperty (pathProperty).toString();
    juce::String ignored;
    juce::MemoryBlock embedded;
    if (unpacked (section.getProperty (dataProperty).toString(), embedded) &&
        play (readCaptureText (static_cast<const char*> (embedded.getData()), embedded.getSize()), embedded, savedPath,
              ignored))
        return;
    if (savedPath.isNotEmpty() && juce::File::isAbsolutePath (savedPath) && loadFile (juce::File (savedPath), ignored))
        return;

    // Keep the reference, so that saving again does not lose which capture it was.
    clear();
    // Set after clear(), which would reset them. A listener may be called twice here, first by
    // clear() if it had something to drop.
    missing = true;
    sourcePath = savedPath;
    info.name = section.getProperty (nameProperty).toString();
    if (onChange)
        onChange();
}
} // namespace cindral::capture
