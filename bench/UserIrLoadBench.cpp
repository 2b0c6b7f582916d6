// Prints how long loading a user impulse response takes on the thread that
// asks for it: the largest file accepted (10 s, 384000 Hz, stereo, 24-bit WAV),
// read and checked, encoded for embedding, the whole direct load (library load,
// state write, parameter change), and what is left on the message thread when
// the editor loads in the background (the prepared file installed, the state
// written).
#include "core/CindralProcessor.h"
#include "ir/EmbeddedIr.h"
#include "ir/IrFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

juce::File writeLargestFile()
{
    constexpr double rate = 384000.0;
    constexpr int samples = 3840000;
    juce::AudioBuffer<float> audio (2, samples);
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-static_cast<float> (i) / 400000.0f));

    auto file = juce::File::createTempFile (".wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, samples);
    return file;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto file = writeLargestFile();
    std::printf ("User IR load, 10 s 384 kHz stereo 24-bit WAV (%.1f MB), best of 3\n",
                 static_cast<double> (file.getSize()) / 1.0e6);

    double readMs = 1e9, encodeMs = 1e9, loadMs = 1e9, installMs = 1e9;
    cindral::CindralProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    for (int run = 0; run < 3; ++run)
    {
        juce::AudioBuffer<float> audio;
        double rate = 0.0;
        juce::String error;
        auto start = Clock::now();
        cindral::ir::readIrFile (file, audio, rate, error);
        readMs = std::min (readMs, millisecondsSince (start));

        start = Clock::now();
        const auto embedded = cindral::ir::encodeEmbeddedIr (audio, rate);
        encodeMs = std::min (encodeMs, millisecondsSince (start));

        start = Clock::now();
        processor.loadUserIr (run % 2, file, error);
        loadMs = std::min (loadMs, millisecondsSince (start));
        processor.getLibrary().waitUntilIdle();

        cindral::IrLibrary::PreparedUserIr prepared;
        cindral::IrLibrary::prepareUserFile (file, prepared, error);
        start = Clock::now();
        processor.getLibrary().installUserFile (run % 2, std::move (prepared));
        processor.getLibrary().writeState (processor.parameters.state);
        installMs = std::min (installMs, millisecondsSince (start));
        processor.getLibrary().waitUntilIdle();
    }
    std::printf ("  read and check     %8.1f ms\n", readMs);
    std::printf ("  encode for state   %8.1f ms\n", encodeMs);
    std::printf ("  whole direct load  %8.1f ms\n", loadMs);
    std::printf ("  background load, message-thread part %8.1f ms\n", installMs);
    file.deleteFile();
    return 0;
}
