#include "ir/IrFile.h"

#include "ir/AudioFileReader.h"
#include "presets/RegularFile.h"

#include <cmath>
#include <optional>
#include <sstream>

namespace cindral::ir
{
namespace
{
    juce::String unsupportedRateMessage (double rate)
    {
        std::ostringstream text;
        text << rate;
        return "Unsupported sample rate (" + juce::String (text.str()) + " Hz)";
    }

    bool fail (juce::String& error, const juce::String& message)
    {
        error = message;
        return false;
    }

    // The name decides which family the file must be; its bytes must then be of that family.
    std::optional<AudioFamily> familyNamedBy (const juce::File& file)
    {
        if (file.hasFileExtension ("wav;bwf"))
            return AudioFamily::wav;
        if (file.hasFileExtension ("aiff;aif"))
            return AudioFamily::aiff;
        if (file.hasFileExtension ("flac"))
            return AudioFamily::flac;
        return std::nullopt;
    }
} // namespace

bool readIrFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
{
    // A pipe or a device named like an audio file is no file to read: it would block or never end.
    const qrl::presets::RegularFile opened (file);
    if (!opened.isRegular())
        return fail (error, "File not found");

    const auto family = familyNamedBy (file);
    if (!family || !opened.isOpen())
        return fail (error, "Not a supported audio file (use WAV, AIFF or FLAC)");

    AudioFileReader::Refusal refusal;
    const auto reader = AudioFileReader::openDescriptor (opened.fileDescriptor(), *family, refusal);
    if (reader == nullptr)
        return fail (error, refusal == AudioFileReader::Refusal::unreadable
                                ? "The file could not be read"
                                : "Not a supported audio file (use WAV, AIFF or FLAC)");

    // libsndfile reports an AIFF rate of 0 or below as 1 Hz: there is no rate at all.
    if (*family == AudioFamily::aiff && reader->sampleRate() <= 1)
        return fail (error, "Not a supported audio file (use WAV, AIFF or FLAC)");

    const auto rate = static_cast<double> (reader->sampleRate());
    if (!(rate >= minUserSampleRate && rate <= maxUserSampleRate))
        return fail (error, unsupportedRateMessage (rate));

    if (reader->numChannels() <= 0 || reader->numFrames() <= 0)
        return fail (error, "The file contains no audio");

    // The frames the header claims, the first 10 s of them, and no more than the file holds.
    const auto wanted = std::min (static_cast<juce::int64> (rate * maxUserSeconds), reader->numFrames());
    juce::AudioBuffer<float> buffer;
    if (reader->readFromStart (buffer, std::min (reader->numChannels(), 2), wanted) <= 0)
        return fail (error, "The file could not be read");

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (data[i]))
                return fail (error, "The file contains invalid samples");
    }
    if (buffer.getMagnitude (0, buffer.getNumSamples()) < 1.0e-6f)
        return fail (error, "The file is silent");

    audio = std::move (buffer);
    sampleRate = rate;
    return true;
}

juce::String userIrDisplayName (const juce::String& path)
{
    const int lastSeparator = std::max (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    const auto fileName = path.substring (lastSeparator + 1);
    const int lastDot = fileName.lastIndexOfChar ('.');
    return lastDot >= 0 ? fileName.substring (0, lastDot) : fileName;
}
} // namespace cindral::ir
