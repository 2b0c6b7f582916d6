// Real-time factor of capture networks at 48 kHz in 128-sample blocks, with
// each build of the kernels: seconds of audio per second of the thread's CPU
// time inside the process calls.
//
//   cindral_bench_capture [FILE.nam ...]   default: the test fixtures

#include "capture/CaptureFile.h"
#include "dsp/capture/CaptureKernels.h"
#include "dsp/capture/CaptureNetwork.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
// Reads the calling thread's CPU clock, which stands still while the thread is waiting or
// preempted. realTimeFactor takes the difference of two readings around each process call, and
// main calls it for each capture file with each kernel level that can be forced. A row therefore
// depends on the level set just before its network was built and run.
double threadSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1.0e-9;
}

// The network keeps its state between calls, so one call can warm it up for the next. At 5 s the
// loop runs exactly 1875 blocks, which is why the requested seconds can stand for the audio
// processed.
double realTimeFactor (cindral::dsp::capture::CaptureNetwork& network, double seconds)
{
    constexpr int block = 128;
    std::vector<float> in (block), out (block);
    const auto blocks = static_cast<int> (seconds * 48000.0 / block);
    double spent = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        // The sample index runs on across blocks, so the sine of about 76 Hz has no jump at a
        // block edge. Filling stays outside the timed span.
        for (int i = 0; i < block; ++i)
            in[static_cast<size_t> (i)] = 0.3f * std::sin (0.01f * static_cast<float> (b * block + i));
        const auto start = threadSeconds();
        network.process (in.data(), out.data(), block);
        spent += threadSeconds() - start;
    }
    return seconds / spent;
}
} // namespace

int main (int argc, char** argv)
{
    using namespace cindral;
    std::vector<juce::File> files;
    for (int i = 1; i < argc; ++i)
        files.emplace_back (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
    if (files.empty())
        for (const auto* name : { "wavenet_a1_standard.nam", "wavenet.nam", "lstm.nam" })
            files.push_back (
                juce::File (CINDRAL_SOURCE_DIR).getChildFile ("tests/capture/fixtures").getChildFile (name));

    std::printf ("Capture networks, 48000 Hz, 128-sample blocks, one thread\n");
    std::printf ("%-28s %-10s %10s\n", "capture", "kernels", "RTF");
    for (const auto& file : files)
    {
        // An unreadable capture gets a row with its error, and the remaining files still run.
        const auto read = capture::readCaptureFile (file);
        if (!read.ok())
        {
            std::printf ("%-28s %s\n", file.getFileName().toRawUTF8(), read.error.toRawUTF8());
            continue;
        }
        for (auto set : { dsp::simd::Level::baseline, dsp::simd::Level::avx2 })
        {
            // A level that was not granted is skipped, or its row would show another level's speed
            // under this name.
            if (dsp::simd::force (set) != set)
                continue;
            auto network = dsp::capture::buildNetwork (*read.spec);
            // Half a second of warm-up whose result is dropped.
            realTimeFactor (*network, 0.5);
            std::printf ("%-28s %-10s %9.1fx\n", file.getFileName().toRawUTF8(), dsp::simd::name (set),
                         realTimeFactor (*network, 5.0));
        }
    }
    return 0;
}
