// Real-time factor of the engine at 48 kHz in 128-sample blocks: seconds of
// audio per second of CPU time spent inside the process calls (the thread's
// CPU clock, read around each call only; filling the input is not counted).
//
//   cindral_bench_engine                      the whole table
//   cindral_bench_engine --row 2 --factor 1   one cell (for profiling)
//   cindral_bench_engine --seconds 2          shorter measurement
//   cindral_bench_engine --mono 1             mono input (the left channel fed to both)
//
// Under callgrind, count the process calls only (one line):
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='cindral::Engine::process(*'
//            cindral_bench_engine --row 2 --factor 1 --seconds 2

#include "content/Choices.h"
#include "dsp/AmpModel.h"
#include "dsp/CabinetStage.h"
#include "dsp/DrivePedal.h"
#include "dsp/DspMath.h"
#include "dsp/Engine.h"
#include "dsp/EngineTiming.h"
#include "dsp/PartitionedConvolver.h"
#include "dsp/SimdDispatch.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Builds an engine, or one of its parts, with fixed settings and noise responses, and times it on
// a synthetic input. Each of the Timing functions sets up its subject and hands a per-block
// callback to measure, which owns the input, the warm-up and the clock. main passes these
// functions to two small printers, row for configurations run at three oversampling factors and
// single for work at the host rate. Both share one row counter, so the order of the calls in main
// decides the number that --row selects.
constexpr double rate = 48000.0;
constexpr int blockSize = 128;
constexpr double cabinetSeconds = 0.25;
constexpr double longSeconds = 9.0;

// What the command line can change. factor is an index and not a multiplier: 0, 1 and 2 stand for
// 1x, 2x and 4x, so --factor 1 selects the 2x column.
struct Options
{
    int row = 0;     // 0: every row
    int factor = -1; // -1: every oversampling factor
    double seconds = 20.0;
    // Seconds of audio processed before the clock counts, set by --warmup.
    double warmUp = 1.0;
    bool monoInput = false;
};

// CPU time of the calling thread alone, so time spent preempted does not count. Work a subject
// handed to another thread would not show up here either.
double threadSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1.0e-9;
}

// Stereo noise under an exponential decay, where decaySeconds is the time to fall to 1/e. The
// fixed seed gives the same response in each run, which keeps figures comparable.
juce::AudioBuffer<float> decayingNoise (double seconds, double decaySeconds, juce::int64 seed)
{
    const int length = static_cast<int> (seconds * rate);
    juce::AudioBuffer<float> ir (2, length);
    juce::Random random (seed);
    // The right channel continues the random sequence where the left one stopped, so the two
    // channels differ and the response is truly stereo.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ir.setSample (c, i,
                          static_cast<float> ((random.nextDouble() * 2.0 - 1.0) *
                                              std::exp (-static_cast<double> (i) / (rate * decaySeconds)) * 0.05));
    return ir;
}

// The decay constant is a sixth of the length, so the envelope ends at e^-6, about 52 dB down,
// whatever the length. A 0.25 s response has 12000 samples.
std::shared_ptr<const cindral::dsp::ConvolutionKernel> kernel (double seconds, juce::int64 seed)
{
    return cindral::dsp::ConvolutionKernel::build (decayingNoise (seconds, seconds / 6.0, seed), rate);
}

// Fills one block from the absolute sample position first, so consecutive blocks join without a
// jump. The buffer must hold two channels of blockSize samples.
void fill (juce::AudioBuffer<float>& buffer, juce::int64 first)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            // A tone of 196 Hz on the left and 197 Hz on the right, so the channels are not copies
            // of each other. Its level swings between 0.05 and 0.55 at 1.5 Hz, which keeps
            // level-dependent stages moving.
            const double t = static_cast<double> (first + i) / rate;
            buffer.setSample (c, i,
                              static_cast<float> ((0.3 + 0.25 * std::sin (cindral::dsp::twoPi * 1.5 * t)) *
                                                  std::sin (cindral::dsp::twoPi * (196.0 + c) * t)));
        }
}

struct Timing
{
    double factor = 0.0;         // seconds of audio per CPU second
    double microsPerBlock = 0.0; // CPU time of one process call
};

// Times `process`, called once per block, by the thread's CPU clock around the call only.
Timing measure (const Options& options, const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Rounds down to whole blocks but gives at least one, so a setting of 0 seconds still runs: 1
    // s is 375 blocks and 20 s is 7500.
    const auto blocks = [] (double seconds) { return std::max (1, static_cast<int> (seconds * rate / blockSize)); };
    juce::int64 position = 0;
    // position carries on into the timed loop, so the signal does not restart when the timing
    // begins.
    for (int b = 0; b < blocks (options.warmUp); ++b, position += blockSize)
    {
        fill (buffer, position);
        process (buffer);
    }
    double busy = 0.0;
    const int measured = blocks (options.seconds);
    for (int b = 0; b < measured; ++b, position += blockSize)
    {
        // Refilled for each block because a subject may write its output over the input.
        fill (buffer, position);
        const double start = threadSeconds();
        process (buffer);
        busy += threadSeconds() - start;
    }
    // Keeps the division below defined if the clock did not advance.
    busy = std::max (busy, 1.0e-9);
    // With 7500 blocks and 0.5 s of CPU time, 20 s of audio gives a factor of 40 and 66.7
    // microseconds per block.
    return { static_cast<double> (measured * blockSize) / rate / busy, busy * 1.0e6 / measured };
}

// Switches the stages off and sets the pick dynamics to zero, which leaves the engine's own
// handling of a block at the given oversampling index. The other rows can be read against this
// floor.
cindral::EngineParams everyStageOff (int oversampling)
{
    cindral::EngineParams p;
    p.gateOn = p.gatePost = false;
    p.pickDynamics = 0.0f;
    p.driveOn = p.boostOn = p.tightOn = p.ampOn = p.cabOn = p.eqOn = false;
    p.oversampling = oversampling;
    return p;
}

// The parameter defaults: drive "Tube" and amp "Glass" on, cabinet on with
// morph 0 (slot B at zero weight), EQ on.
cindral::EngineParams defaults (int oversampling)
{
    cindral::EngineParams p;
    p.oversampling = oversampling;
    return p;
}

cindral::EngineParams allStagesOn (int oversampling)
{
    cindral::EngineParams p;
    p.gateOn = p.gatePost = true;
    p.pickDynamics = 0.5f;
    p.driveOn = p.boostOn = p.tightOn = p.ampOn = p.cabOn = p.eqOn = true;
    // Halfway, so that both cabinet slots take part in the sound; the two equaliser gains are
    // likewise moved away from zero.
    p.morph = 0.5f;
    p.eqMidGain = 3.0f;
    p.eqMid2Gain = -2.0f;
    p.oversampling = oversampling;
    return p;
}

// The factory high-gain rhythm sound: drive "Crunch" into amp "Titan", the
// tight filter on, one cabinet response.
cindral::EngineParams highGain (int oversampling)
{
    cindral::EngineParams p;
    p.tightOn = true;
    p.tightFreq = 130.0f;
    p.driveMode = cindral::dsp::DrivePedal::crunch;
    p.drive = 0.40f;
    p.texture = 0.45f;
    p.tone = 0.65f;
    p.bias = 0.15f;
    p.ampModel = cindral::dsp::AmpModel::titan;
    p.ampGain = 0.60f;
    p.bass = 1.0f;
    p.mid = -3.0f;
    p.treble = 2.0f;
    p.presence = 0.55f;
    p.master = 0.50f;
    // engineTiming still loads a response into slot B for the high-gain rows; this switch is what
    // makes them one-cabinet rows.
    p.irBOn = false;
    p.oversampling = oversampling;
    return p;
}

// Slot responses in seconds; 0 leaves the slot empty.
Timing engineTiming (const Options& options, const cindral::EngineParams& params, double secondsA, double secondsB)
{
    auto engine = std::make_unique<cindral::Engine>();
    // The responses and the parameters are handed over before prepare, so the engine has them from
    // its first block. Seeds 1 and 2 give the slots different noise.
    if (secondsA > 0.0)
    {
        engine->irHandoff (0).write (kernel (secondsA, 1));
    }
    if (secondsB > 0.0)
    {
        engine->irHandoff (1).write (kernel (secondsB, 2));
    }
    engine->setParameters (params);
    engine->prepare (rate, blockSize);
    return measure (options,
                    [&] (juce::AudioBuffer<float>& buffer)
                    {
                        // The parameters are set again for each block, inside the timed call, so
                        // this cost is part of the figure.
                        engine->setParameters (params);
                        engine->process (buffer, options.monoInput);
                    });
}

// The cabinet stage without the engine around it. Unlike engineTiming it writes both slots without
// a test for 0, so both lengths must be above zero. Of params, the callers vary the settings
// between the default morph and a morph of 0.5.
Timing cabinetTiming (const Options& options, const cindral::EngineParams& params, double secondsA, double secondsB)
{
    auto stage = std::make_unique<cindral::dsp::CabinetStage>();
    stage->handoff (0).write (kernel (secondsA, 1));
    stage->handoff (1).write (kernel (secondsB, 2));
    stage->prepare (rate, blockSize);
    return measure (
        options, [&] (juce::AudioBuffer<float>& buffer)
        { stage->process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize, false, params); });
}

// One stereo response on its own, fed with one input channel (mono-in) or two.
Timing convolverTiming (const Options& options, double seconds, int inputs)
{
    // The voice is started with a raw pointer, so k has to stay in scope until measure returns.
    const auto k = kernel (seconds, 1);
    auto convolver = std::make_unique<cindral::dsp::PartitionedConvolver>();
    // The convolver is sized by the length of the kernel it will play, so this has to follow the
    // building of k.
    convolver->prepare (k->length());
    cindral::dsp::ConvolutionVoice voice;
    voice.prepare (blockSize);
    voice.start (k.get());
    cindral::dsp::ConvolutionVoice* voices[] = { &voice };
    return measure (options,
                    [&] (juce::AudioBuffer<float>& buffer)
                    {
                        // Both pointers are filled in even for one input; the count in inputs
                        // tells the convolver how many channels it is given.
                        const float* in[] = { buffer.getReadPointer (0), buffer.getReadPointer (1) };
                        convolver->process (in, inputs, blockSize, voices, 1);
                        // The response is stereo, so there are two outputs even with one input.
                        // The copy into the buffer falls inside the timed call.
                        for (int c = 0; c < 2; ++c)
                            std::copy_n (voice.output (c), blockSize, buffer.getWritePointer (c));
                    });
}

// A drive pedal or an amplifier alone at the section rate of oversampling
// `factor` (0, 1, 2: 1x, 2x, 4x) with the settings p, in the engine's chunks,
// fully blended in; the input channels (one or two) are the host block's,
// each sample held for the factor's length.
template <typename Stage>
Timing stageTiming (const Options& options, const typename Stage::Parameters& p, int factor)
{
    // Index 2 gives 4 samples per host sample: the stage runs at 192 kHz and a 128-sample block
    // becomes 512 samples.
    const int up = 1 << factor;
    const int chunk = cindral::dsp::chunkLength * up;
    auto stage = std::make_unique<Stage>();
    stage->prepare (rate * up);
    // A weight of 1 for each sample of a chunk, which is the full blend; the stage receives the
    // same array for each chunk.
    std::vector<float> blend (static_cast<size_t> (chunk), 1.0f);
    // Both channels are allocated even for mono input, since the pointers taken below refer to
    // both.
    std::vector<float> held[2];
    for (auto& h : held)
        h.resize (static_cast<size_t> (blockSize * up));
    const int channels = options.monoInput ? 1 : 2;
    return measure (options,
                    [&] (juce::AudioBuffer<float>& buffer)
                    {
                        // The stage works in place on held, so it is filled anew from the host
                        // block each time. This repetition is timed along with the stage.
                        for (int c = 0; c < channels; ++c)
                        {
                            const float* in = buffer.getReadPointer (c);
                            float* out = held[c].data();
                            for (int i = 0; i < blockSize; ++i)
                                std::fill_n (out + i * up, up, in[i]);
                        }
                        // Steps in whole chunks, so blockSize has to be a multiple of chunkLength
                        // for the last one to end within held. The stage is updated before each
                        // chunk, with the chunk's length at the raised rate.
                        for (int start = 0; start < blockSize * up; start += chunk)
                        {
                            float* data[] = { held[0].data() + start, held[1].data() + start };
                            stage->update (p, chunk);
                            stage->processBlock (data, channels, chunk, blend.data());
                        }
                    });
}

// Reads name and value pairs. An unknown name is skipped together with its value, and a last name
// without a value is ignored. Text that is not a number reads as 0, which for --row means the
// whole table.
Options parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const char* name = argv[i];
        const char* value = argv[i + 1];
        if (std::strcmp (name, "--row") == 0)
            options.row = std::atoi (value);
        else if (std::strcmp (name, "--factor") == 0)
            options.factor = std::atoi (value);
        else if (std::strcmp (name, "--seconds") == 0)
            options.seconds = std::atof (value);
        else if (std::strcmp (name, "--warmup") == 0)
            options.warmUp = std::atof (value);
        else if (std::strcmp (name, "--mono") == 0)
            options.monoInput = std::atoi (value) != 0;
    }
    return options;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    int rowNumber = 0;

    std::printf ("Engine at 48 kHz, %d-sample blocks, one thread; CPU time of the process calls only\n", blockSize);
    std::printf ("Cabinet responses: stereo %.2f s; long responses: stereo %.1f s\n", cabinetSeconds, longSeconds);
    std::printf ("Input: %s; shapers: %s\n", options.monoInput ? "mono" : "stereo",
                 cindral::dsp::simd::name (cindral::dsp::simd::active()));
    std::printf ("Each cell: x real time (CPU microseconds per block)\n\n");
    std::printf ("%-3s %-50s %20s %20s %20s\n", "row", "configuration", "1x", "2x", "4x");

    // Prints one configuration at the three factors. The callback gets the factor's index and runs
    // before row returns, so it may refer to the caller's locals.
    const auto row = [&] (const char* name, const std::function<Timing (int)>& timing)
    {
        // The counter goes up before the test, so a row has the same number whether or not the
        // others are run.
        if (++rowNumber != options.row && options.row != 0)
            return;
        std::printf ("%-3d %-50s", rowNumber, name);
        for (int factor = 0; factor < 3; ++factor)
        {
            // A dash fills the cell of a factor that was not asked for, which keeps the columns in
            // place.
            if (options.factor >= 0 && factor != options.factor)
            {
                std::printf (" %20s", "-");
                continue;
            }
            const auto t = timing (factor);
            // The two figures are joined first, so that the pair can be aligned as one cell.
            char cell[64];
            std::snprintf (cell, sizeof (cell), "%.1f (%.2f)", t.factor, t.microsPerBlock);
            std::printf (" %20s", cell);
            // A cell can take many seconds, so it is shown as soon as it is done.
            std::fflush (stdout);
        }
        std::printf ("\n");
    };

    row ("frame only (every stage off)", [&] (int f) { return engineTiming (options, everyStageOff (f), 0, 0); });
    row ("defaults: A cabinet, B cabinet at morph 0",
         [&] (int f) { return engineTiming (options, defaults (f), cabinetSeconds, cabinetSeconds); });
    row ("defaults, cabinet off",
         [&] (int f)
         {
             // The responses stay loaded and only the switch differs from the row above, so the
             // difference between the two rows is the cost of the cabinet.
             auto p = defaults (f);
             p.cabOn = false;
             return engineTiming (options, p, cabinetSeconds, cabinetSeconds);
         });
    row ("all stages on, two cabinet responses, morph 0.5",
         [&] (int f) { return engineTiming (options, allStagesOn (f), cabinetSeconds, cabinetSeconds); });
    row ("all stages on, cabinet off",
         [&] (int f)
         {
             auto p = allStagesOn (f);
             p.cabOn = false;
             return engineTiming (options, p, cabinetSeconds, cabinetSeconds);
         });
    row ("all stages on, two long responses, morph 0.5",
         [&] (int f) { return engineTiming (options, allStagesOn (f), longSeconds, longSeconds); });
    row ("high gain: drive Crunch into amp Titan, one cabinet",
         [&] (int f) { return engineTiming (options, highGain (f), cabinetSeconds, cabinetSeconds); });
    row ("high gain: drive Crunch into amp Iron, one cabinet",
         [&] (int f)
         {
             // The other settings match the row before, which leaves the amplifier model as the
             // only difference.
             auto p = highGain (f);
             p.ampModel = 2;
             return engineTiming (options, p, cabinetSeconds, cabinetSeconds);
         });

    // The host-rate stages after the oversampled section do not depend on the factor.
    const bool hostRate = options.factor < 0 || options.factor == 1;
    // Set once the heading has been printed, so it appears before the first row that runs and not
    // at all if none does.
    bool headed = false;
    // Prints a row with one figure, for work that has no oversampling. It runs when no factor was
    // chosen or when the index is 1, so --factor 0 or 2 leaves these rows out.
    const auto single = [&] (const char* name, const std::function<Timing()>& timing)
    {
        // The counter is raised in the first operand, so the rows left out for the factor still
        // use up their numbers and the later ones do not shift.
        if ((++rowNumber != options.row && options.row != 0) || !hostRate)
            return;
        if (!headed)
            std::printf ("\nConvolution at the host rate\n");
        headed = true;
        const auto t = timing();
        std::printf ("%-3d %-50s %13.1f (%.2f)\n", rowNumber, name, t.factor, t.microsPerBlock);
    };
    single ("one stereo convolver, cabinet response", [&] { return convolverTiming (options, cabinetSeconds, 2); });
    single ("one stereo convolver, cabinet response, mono in",
            [&] { return convolverTiming (options, cabinetSeconds, 1); });
    single ("one stereo convolver, long response", [&] { return convolverTiming (options, longSeconds, 2); });
    single ("one stereo convolver, long response, mono in", [&] { return convolverTiming (options, longSeconds, 1); });
    // The factor handed to the settings only fills in the oversampling field; this row calls the
    // cabinet stage directly and has one figure.
    single ("cabinet stage, defaults (slot A only)",
            [&] { return cabinetTiming (options, defaults (1), cabinetSeconds, cabinetSeconds); });
    single ("cabinet stage, two cabinet responses, morph 0.5",
            [&] { return cabinetTiming (options, allStagesOn (1), cabinetSeconds, cabinetSeconds); });
    single ("cabinet stage, two long responses, morph 0.5",
            [&] { return cabinetTiming (options, allStagesOn (1), longSeconds, longSeconds); });

    // The drive pedal's modes on their own, numbered after the rows above.
    if (options.row == 0 || (options.row > rowNumber && options.row <= rowNumber + cindral::dsp::DrivePedal::numModes))
        std::printf ("\nThe drive pedal alone at the section rate (each host sample held for the factor)\n");
    // Eight engine rows and seven host-rate rows come first, so mode 0 is row 16. Adding a row
    // above moves these numbers.
    for (int mode = 0; mode < cindral::dsp::DrivePedal::numModes; ++mode)
    {
        char name[64];
        std::snprintf (name, sizeof (name), "drive %s", cindral::drive::modes.name (mode));
        row (name,
             [&] (int f)
             {
                 // Only the mode is changed from the pedal's default parameters, so the rows
                 // compare modes under the same settings.
                 cindral::dsp::DrivePedal::Parameters p;
                 p.mode = mode;
                 return stageTiming<cindral::dsp::DrivePedal> (options, p, f);
             });
    }

    // The amplifier's models on their own, numbered after the rows above.
    if (options.row == 0 || (options.row > rowNumber && options.row <= rowNumber + cindral::dsp::AmpModel::numModels))
        std::printf ("\nThe amplifier alone at the section rate (each host sample held for the factor)\n");
    // Model 0 takes the number after the last drive mode, so adding a mode moves the amplifier
    // rows.
    for (int model = 0; model < cindral::dsp::AmpModel::numModels; ++model)
    {
        char name[64];
        std::snprintf (name, sizeof (name), "amp %s", cindral::amp::models.name (model));
        row (name,
             [&] (int f)
             {
                 // As with the pedal, the model is the one value that differs between these rows.
                 cindral::dsp::AmpModel::Parameters p;
                 p.model = model;
                 return stageTiming<cindral::dsp::AmpModel> (options, p, f);
             });
    }
    return 0;
}
