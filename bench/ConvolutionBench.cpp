// The convolver beside a peer LV2 impulse-response loader, in one run: each
// response is played by our partitioned convolver and by the peer's mono and
// stereo plug-ins (loaded through bench/peer, a small lilv host), on the same
// input at 48 kHz in 128-sample blocks, one thread. Figures: real-time factor
// (audio seconds per CPU second of the process calls), mean and worst CPU
// microseconds of one block (worst: the slowest position in the schedule
// once interruptions are left out; raw max: the slowest block as measured). Factory responses are written by
// cindral-render
// --export-ir, so the peer reads exactly what our convolver plays.
//
//   cindral_bench_convolution [--seconds S] [--render PATH] [--only TEXT] [--peer 0]
//
// --only keeps the responses whose label contains TEXT; --peer 0 leaves out
// the peer's rows (both for a profiler).

#include "bench/peer/PeerHost.h"
#include "bench/product/BenchSettings.h"
#include "dsp/DspMath.h"
#include "dsp/PartitionedConvolver.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace cindral::bench;
using cindral::dsp::ConvolutionKernel;

constexpr const char* peerStereo = "http://lsp-plug.in/plugins/lv2/impulse_responses_stereo";
constexpr const char* peerMono = "http://lsp-plug.in/plugins/lv2/impulse_responses_mono";

struct Figures
{
    double factor = 0.0, meanMicros = 0.0, worstMicros = 0.0, rawWorstMicros = 0.0, rmsDb = -200.0;
};

struct Response
{
    juce::String label;
    juce::File file;
    juce::AudioBuffer<float> audio;
};

// A guitar-like test input: decaying plucks of a few partials, one every half second.
juce::AudioBuffer<float> makeInput (double seconds)
{
    const int length = static_cast<int> (seconds * benchRate);
    juce::AudioBuffer<float> input (2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            const double t = static_cast<double> (i % 24000) / benchRate;
            const double f = 110.0 * (1 + (i / 24000) % 4) + c;
            input.setSample (c, i,
                             static_cast<float> (0.3 * std::exp (-4.0 * t) *
                                                 (std::sin (cindral::dsp::twoPi * f * t) +
                                                  0.4 * std::sin (2.0 * cindral::dsp::twoPi * f * t))));
        }
    return input;
}

double rmsDb (const std::vector<double>& sumSquares, long samples)
{
    double total = 0.0;
    for (double s : sumSquares)
        total += s;
    const double rms = std::sqrt (total / static_cast<double> (std::max (1L, samples)) /
                                  static_cast<double> (std::max<size_t> (1, sumSquares.size())));
    return rms > 0.0 ? 20.0 * std::log10 (rms) : -200.0;
}

// Untimed lead-in of every row: longer than the longest response, so that all
// of a convolver's state has been written once (first writes fault pages in).
constexpr double warmUpSeconds = 10.0;

// The timed input runs in this many passes of whole convolver schedules (16384
// samples, the period of its largest partition): block i of every pass does
// the same work, so the fastest of the passes at each position is that
// position's cost without the machine's interruptions.
constexpr int passes = 5;
constexpr int scheduleBlocks = 16384 / benchBlock;

// Reading the thread's CPU clock is a system call that costs a good part of a
// microsecond here; a timed interval holds one of them. Its median cost is
// taken off every block.
double clockCost()
{
    std::vector<double> spans (2001);
    for (auto& span : spans)
    {
        const double start = threadSeconds();
        span = threadSeconds() - start;
    }
    std::nth_element (spans.begin(), spans.begin() + 1000, spans.end());
    return spans[1000];
}

// Times `process` (inputs, outputs, n) over the input in blocks, after the warm-up.
Figures timeBlocks (const juce::AudioBuffer<float>& input, int inputs, int outputs,
                    const std::function<void (const float* const*, float* const*, int)>& process,
                    const std::function<void()>& between = {})
{
    std::vector<std::vector<float>> out (static_cast<size_t> (outputs), std::vector<float> (benchBlock));
    std::vector<float*> outPointers;
    for (auto& o : out)
        outPointers.push_back (o.data());
    std::vector<double> squares (static_cast<size_t> (outputs), 0.0);

    const int warmUp = static_cast<int> (warmUpSeconds * benchRate) / benchBlock;
    const int passBlocks =
        std::max (1, (input.getNumSamples() / benchBlock - warmUp) / passes / scheduleBlocks) * scheduleBlocks;
    const int blocks = warmUp + passes * passBlocks;
    std::vector<double> fastest (static_cast<size_t> (passBlocks), 1.0e9);
    const double overhead = clockCost();
    double busy = 0.0, worst = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        const float* in[] = { input.getReadPointer (0, b * benchBlock),
                              input.getReadPointer (inputs > 1 ? 1 : 0, b * benchBlock) };
        const double start = threadSeconds();
        process (in, outPointers.data(), benchBlock);
        const double spent = std::max (0.0, threadSeconds() - start - overhead);
        if (between)
            between();
        if (b < warmUp)
            continue;
        busy += spent;
        worst = std::max (worst, spent);
        auto& atPosition = fastest[static_cast<size_t> ((b - warmUp) % passBlocks)];
        atPosition = std::min (atPosition, spent);
        for (size_t c = 0; c < out.size(); ++c)
            for (float v : out[c])
                squares[c] += static_cast<double> (v) * static_cast<double> (v);
    }
    const int measured = std::max (1, blocks - warmUp);
    Figures f;
    f.factor = static_cast<double> (measured * benchBlock) / benchRate / std::max (busy, 1.0e-9);
    f.meanMicros = busy * 1.0e6 / measured;
    f.worstMicros = *std::max_element (fastest.begin(), fastest.end()) * 1.0e6;
    f.rawWorstMicros = worst * 1.0e6;
    f.rmsDb = rmsDb (squares, static_cast<long> (measured) * benchBlock);
    return f;
}

Figures ours (const juce::AudioBuffer<float>& response, const juce::AudioBuffer<float>& input, int inputs)
{
    const auto kernel = ConvolutionKernel::build (response, benchRate);
    cindral::dsp::PartitionedConvolver convolver;
    convolver.prepare (kernel->length());
    cindral::dsp::ConvolutionVoice voice;
    voice.prepare (benchBlock);
    voice.start (kernel.get());
    cindral::dsp::ConvolutionVoice* voices[] = { &voice };
    const int outputs = inputs == 1 && kernel->numChannels() == 1 ? 1 : 2;
    return timeBlocks (input, inputs, outputs,
                       [&] (const float* const* in, float* const* out, int n)
                       {
                           convolver.process (in, inputs, n, voices, 1);
                           for (int c = 0; c < outputs; ++c)
                               std::memcpy (out[c], voice.output (c), static_cast<size_t> (n) * sizeof (float));
                       });
}

// The peer with the file as its only response, wet only. Empty figures and a
// reason when it cannot run.
Figures peer (const char* uri, const Response& response, const juce::AudioBuffer<float>& input, bool stereo,
              std::string& failure)
{
    PeerHost host;
    if (!host.load (uri, benchRate, benchBlock, failure))
        return {};
    host.setControl ("dry", 0.0f);
    host.setControl ("wet", 1.0f);
    if (stereo)
    {
        host.setControl ("cs_l", 1.0f);                                              // file 1, left
        host.setControl ("cs_r", response.audio.getNumChannels() > 1 ? 2.0f : 1.0f); // file 1, right
    }
    else
        host.setControl ("cs", 1.0f);
    // This build's Turtle names the file parameter without the plug-in's own
    // path ("http://lsp-plug.in//ports#ifn"); the plug-in answers to this one.
    const std::string parameter = std::string (uri) + (stereo ? "/ports#ifn0" : "/ports#ifn");
    if (!host.sendFile (parameter, response.file.getFullPathName().toStdString(), failure))
        return {};

    const int ins = host.numAudioInputs(), outs = host.numAudioOutputs();
    std::vector<std::vector<float>> silence (static_cast<size_t> (std::max (ins, outs)),
                                             std::vector<float> (benchBlock));
    std::vector<const float*> in;
    std::vector<float*> out;
    for (auto& s : silence)
        in.push_back (s.data()), out.push_back (s.data());
    const char* status = stereo ? "ifs0" : "ifs";
    for (int b = 0; b < 4000 && host.control (status) != 0.0f; ++b)
    {
        host.run (in.data(), out.data(), benchBlock);
        host.serviceWorker();
    }
    if (host.control (status) != 0.0f)
    {
        failure = "the file did not load (status " + std::to_string (host.control (status)) + ")";
        return {};
    }
    auto figures = timeBlocks (
        input, ins, outs, [&] (const float* const* i, float* const* o, int n) { host.run (i, o, n); },
        [&] { host.serviceWorker(); });
    if (host.control ("out_latency") > 0.0f)
        failure = "reports " + std::to_string (static_cast<int> (host.control ("out_latency"))) + " samples of latency";
    return figures;
}

bool exportFactory (const juce::File& render, const juce::String& name, const juce::File& target)
{
    juce::ChildProcess child;
    if (!child.start (
            juce::StringArray{ render.getFullPathName(), "--quiet", "--export-ir", name, target.getFullPathName() }))
        return false;
    child.waitForProcessToFinish (120000);
    return child.getExitCode() == 0 && target.existsAsFile();
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return false;
    audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        file.createOutputStream().release(), benchRate, static_cast<unsigned> (audio.getNumChannels()), 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// The engine bench's synthetic cabinet: 0.25 s of stereo noise decaying over a sixth of it.
juce::AudioBuffer<float> syntheticCabinet()
{
    const int length = static_cast<int> (0.25 * benchRate);
    juce::AudioBuffer<float> ir (2, length);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ir.setSample (c, i,
                          static_cast<float> ((random.nextDouble() * 2.0 - 1.0) *
                                              std::exp (-static_cast<double> (i) / (benchRate * 0.25 / 6.0)) * 0.05));
    return ir;
}

void printRow (const char* host, const juce::String& subject, const char* channels, const Figures& f,
               const std::string& note)
{
    if (f.factor <= 0.0)
    {
        std::printf ("%-6s %-50s %-7s %s\n", host, subject.toRawUTF8(), channels, note.c_str());
        return;
    }
    std::printf ("%-6s %-50s %-7s %9.1fx %9.2f %9.1f %9.1f %8.1f dB%s%s\n", host, subject.toRawUTF8(), channels,
                 f.factor, f.meanMicros, f.worstMicros, f.rawWorstMicros, f.rmsDb, note.empty() ? "" : "  ",
                 note.c_str());
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 20.0;
    juce::File render (CINDRAL_RENDER_BINARY);
    juce::String only;
    bool withPeer = true;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp (argv[i], "--seconds") == 0)
            seconds = std::max (2.0, std::atof (argv[i + 1]));
        else if (std::strcmp (argv[i], "--render") == 0)
            render = juce::File (argv[i + 1]);
        else if (std::strcmp (argv[i], "--only") == 0)
            only = argv[i + 1];
        else if (std::strcmp (argv[i], "--peer") == 0)
            withPeer = std::atoi (argv[i + 1]) != 0;
    }

    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();
    std::vector<Response> responses;
    for (const auto& [label, name] :
         { std::pair{ "\"Black Star\" (factory)", "Black Star" }, { "\"4x12 Modern\" (factory)", "4x12 Modern" } })
    {
        Response r{ label, folder.getChildFile (juce::String (name).replace (" ", "_") + ".wav"), {} };
        if (!exportFactory (render, name, r.file) || !readWav (r.file, r.audio))
        {
            std::printf ("could not export %s with %s\n", name, render.getFullPathName().toRawUTF8());
            return 1;
        }
        responses.push_back (std::move (r));
    }
    Response cabinet{ "synthetic 0.25 s cabinet", folder.getChildFile ("cabinet.wav"), syntheticCabinet() };
    writeWav (cabinet.file, cabinet.audio);
    responses.push_back (std::move (cabinet));

    const auto input = makeInput (warmUpSeconds + seconds);
    std::printf ("Convolution beside the peer: %.0f Hz, %d-sample blocks, one thread, %.0f s of input per row\n"
                 "timed after %.0f s of untimed input\n",
                 benchRate, benchBlock, seconds, warmUpSeconds);
    std::printf ("CPU time (CLOCK_THREAD_CPUTIME_ID) of the process calls only, less the clock's own %.2f us; the "
                 "peer's worker runs between blocks, untimed\n"
                 "worst us: the slowest block position, each the fastest of %d passes over whole schedules; raw max: "
                 "the slowest block\n\n",
                 clockCost() * 1.0e6, passes);
    std::printf ("%-6s %-50s %-7s %10s %9s %9s %9s %11s\n", "host", "response", "in->out", "x realtime", "mean us",
                 "worst us", "raw max", "output RMS");
    for (const auto& r : responses)
    {
        if (!r.label.contains (only))
            continue;
        const bool stereoFile = r.audio.getNumChannels() > 1;
        const auto subject = r.label + juce::String::formatted (", %.2f s %s", r.audio.getNumSamples() / benchRate,
                                                                stereoFile ? "stereo" : "mono");
        printRow ("ours", subject, "2->2", ours (r.audio, input, 2), "");
        printRow ("ours", subject, "1->2", ours (r.audio, input, 1), "");
        juce::AudioBuffer<float> first (1, r.audio.getNumSamples());
        first.copyFrom (0, 0, r.audio, 0, 0, r.audio.getNumSamples());
        printRow ("ours", subject + ", first channel", "1->1", ours (first, input, 1), "");
        if (!withPeer)
            continue;
        std::string note;
        const auto stereoFigures = peer (peerStereo, r, input, true, note);
        printRow ("peer", subject, "2->2", stereoFigures, note);
        note.clear();
        const auto monoFigures = peer (peerMono, r, input, false, note);
        printRow ("peer", subject + ", first channel", "1->1", monoFigures, note);
    }
    std::printf (
        "\npeer: Debian's lsp-plugins-lv2 \"Impulse Responses Stereo\" / \"Mono\", default FFT size, wet only\n");
    folder.deleteRecursively();
    return 0;
}
