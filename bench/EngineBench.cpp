// Real-time factor of the engine (seconds of audio per CPU second of the
// processing thread) at 48 kHz in 128-sample blocks.

#include "dsp/CabinetStage.h"
#include "dsp/Engine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;
constexpr double warmUpSeconds = 1.0;
constexpr double measuredSeconds = 20.0;

double threadSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1.0e-9;
}

juce::AudioBuffer<float> decayingNoise (double seconds, double decaySeconds, juce::int64 seed)
{
    const int length = static_cast<int> (seconds * rate);
    juce::AudioBuffer<float> ir (2, length);
    juce::Random random (seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ir.setSample (c, i,
                          static_cast<float> ((random.nextDouble() * 2.0 - 1.0) *
                                              std::exp (-static_cast<double> (i) / (rate * decaySeconds)) * 0.05));
    return ir;
}

void fill (juce::AudioBuffer<float>& buffer, juce::int64 first)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = static_cast<double> (first + i) / rate;
            buffer.setSample (c, i,
                              static_cast<float> ((0.3 + 0.25 * std::sin (2.0 * 3.14159265 * 1.5 * t)) *
                                                  std::sin (2.0 * 3.14159265 * (196.0 + c) * t)));
        }
}

// Seconds of audio per CPU second for `process`, called once per block.
double realTimeFactor (const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto blocks = [] (double seconds) { return static_cast<int> (seconds * rate / blockSize); };
    juce::int64 position = 0;
    for (int b = 0; b < blocks (warmUpSeconds); ++b, position += blockSize)
    {
        fill (buffer, position);
        process (buffer);
    }
    double busy = 0.0;
    for (int b = 0; b < blocks (measuredSeconds); ++b, position += blockSize)
    {
        fill (buffer, position);
        const double start = threadSeconds();
        process (buffer);
        busy += threadSeconds() - start;
    }
    return static_cast<double> (blocks (measuredSeconds) * blockSize) / rate / busy;
}

cindral::EngineParams allStagesOn (int oversampling)
{
    cindral::EngineParams p;
    p.gateOn = p.gatePost = true;
    p.pickDynamics = 0.5f;
    p.driveOn = p.boostOn = p.tightOn = p.ampOn = p.cabOn = p.eqOn = true;
    p.morph = 0.5f;
    p.eqMidGain = 3.0f;
    p.eqMid2Gain = -2.0f;
    p.oversampling = oversampling;
    return p;
}

double engineFactor (const cindral::EngineParams& params, double responseSeconds)
{
    auto engine = std::make_unique<cindral::Engine>();
    if (responseSeconds > 0.0)
    {
        auto a = decayingNoise (responseSeconds, responseSeconds / 6.0, 1);
        auto b = decayingNoise (responseSeconds, responseSeconds / 6.0, 2);
        engine->irHandoff (0).write (a, rate);
        engine->irHandoff (1).write (b, rate);
    }
    engine->setParameters (params);
    engine->prepare (rate, blockSize);
    return realTimeFactor (
        [&] (juce::AudioBuffer<float>& buffer)
        {
            engine->setParameters (params);
            engine->process (buffer, false);
        });
}

double cabinetFactor (double responseSeconds)
{
    auto stage = std::make_unique<cindral::dsp::CabinetStage>();
    auto a = decayingNoise (responseSeconds, responseSeconds / 6.0, 1);
    auto b = decayingNoise (responseSeconds, responseSeconds / 6.0, 2);
    stage->handoff (0).write (a, rate);
    stage->handoff (1).write (b, rate);
    stage->prepare (rate, blockSize);
    const auto params = allStagesOn (1);
    return realTimeFactor (
        [&] (juce::AudioBuffer<float>& buffer)
        { stage->process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize, false, params); });
}
} // namespace

// With a number argument only that row of the table runs (for profiling).
int main (int argc, char** argv)
{
    const int only = argc > 1 ? std::atoi (argv[1]) : 0;
    int rowNumber = 0;
    constexpr double cabinetSeconds = 0.25;
    constexpr double longSeconds = 9.0;
    std::printf ("Engine real-time factor at 48 kHz, %d-sample blocks, one thread (x real time)\n", blockSize);
    std::printf ("Cabinet-length responses: 2 x stereo %.2f s; long responses: 2 x stereo %.1f s, morph 0.5\n\n",
                 cabinetSeconds, longSeconds);
    std::printf ("%-44s %10s %10s %10s\n", "configuration", "1x", "2x", "4x");

    const auto row = [&] (const char* name, const std::function<double (int)>& measure)
    {
        if (only != 0 && ++rowNumber != only)
            return;
        std::printf ("%-44s", name);
        for (int factor = 0; factor < 3; ++factor)
        {
            std::printf (" %10.1f", measure (factor));
            std::fflush (stdout);
        }
        std::printf ("\n");
    };

    row ("frame only (every stage off)",
         [&] (int factor)
         {
             auto p = allStagesOn (factor);
             p.gateOn = p.gatePost = false;
             p.pickDynamics = 0.0f;
             p.driveOn = p.boostOn = p.tightOn = p.ampOn = p.cabOn = p.eqOn = false;
             return engineFactor (p, 0.0);
         });
    row ("defaults, cabinet-length responses",
         [&] (int factor)
         {
             cindral::EngineParams p;
             p.oversampling = factor;
             return engineFactor (p, cabinetSeconds);
         });
    row ("all stages on, cabinet-length responses",
         [&] (int factor) { return engineFactor (allStagesOn (factor), cabinetSeconds); });
    row ("all stages on, cabinet off",
         [&] (int factor)
         {
             auto p = allStagesOn (factor);
             p.cabOn = false;
             return engineFactor (p, cabinetSeconds);
         });
    row ("all stages on, two long responses",
         [&] (int factor) { return engineFactor (allStagesOn (factor), longSeconds); });

    if (only == 6)
        std::printf ("cabinet alone, cabinet-length responses: %.1f\n", cabinetFactor (cabinetSeconds));
    if (only != 0)
        return 0;
    std::printf ("\nCabinet stage alone (both convolvers, cuts, width, mix)\n");
    std::printf ("%-44s %10.1f\n", "cabinet-length responses", cabinetFactor (cabinetSeconds));
    std::printf ("%-44s %10.1f\n", "two long responses", cabinetFactor (longSeconds));
    return 0;
}
