/*
 * Drives the whole engine through parameter changes, impulse response handovers and bad input, and
 * checks that processing leaves the heap alone, that output stays finite and that unusable buffers
 * come back unchanged. A typical run hands over the responses, sets the parameters, prepares the
 * engine and then processes block after block on the same instance, so state from one block meets
 * the next. Allocation counters live just around the engine calls, while the engine's own count of
 * invalid blocks accumulates over its lifetime.
 */
#include "AllocationCounter.h"
#include "EngineTestSupport.h"
#include "dsp/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace cindral;
using namespace cindral::enginetest;

constexpr double rate = 48000.0;

// One starting configuration: apply edits the full-chain parameters in place, and mono makes the
// right channel a copy of the left and tells process so.
struct Setup
{
    std::string name;
    std::function<void (EngineParams&)> apply;
    bool mono = false;
};

std::vector<Setup> setups()
{
    return {
        { "full chain", [] (EngineParams&) {} },
        { "defaults", [] (EngineParams& p) { p = EngineParams(); } },
        { "cabinet off", [] (EngineParams& p) { p.cabOn = false; } },
        { "eq off", [] (EngineParams& p) { p.eqOn = false; } },
        { "stages off", [] (EngineParams& p) { p.driveOn = p.boostOn = p.tightOn = p.ampOn = false; } },
        { "bypass", [] (EngineParams& p) { p.bypass = true; } },
        { "only slot B", [] (EngineParams& p) { p.irAOn = false; } },
        { "mono input", [] (EngineParams&) {}, true },
    };
}

// Runs blocks with everything the audio thread may meet switched on and off
// under way: oversampling changes, stages fading in and out, new and empty
// impulse responses, a muted block. Only the process calls are counted. The
// FFT library's own scratch buffers inside the convolvers' transforms are
// tallied apart and reported; nothing else may touch the heap.
TEST (EngineRealTime, ProcessNeverAllocatesOrFrees)
{
    long totalFftScratch = 0;
    for (int factor : { 0, 1, 2 })
        for (const auto& setup : setups())
        {
            auto params = fullChainParams();
            params.oversampling = factor;
            setup.apply (params);
            // Set again because the "defaults" setup replaces the whole parameter object; without
            // this line its three passes would all run at the default oversampling.
            params.oversampling = factor;

            Engine engine;
            handOver (engine.irHandoff (0), decayingNoise (2, 4000, rate, 0.02, 1), rate);
            handOver (engine.irHandoff (1), decayingNoise (1, 3000, rate, 0.02, 2), rate);
            engine.setParameters (params);
            engine.prepare (rate, 256);

            juce::AudioBuffer<float> buffer (2, 256);
            long allocations = 0, releases = 0, fftScratch = 0;
            // 48 blocks of 256 samples are 256 ms of audio, with the events spread over blocks 6
            // to 34.
            for (int block = 0; block < 48; ++block)
            {
                fillTestSignal (buffer, rate, block * 256);
                if (setup.mono)
                    buffer.copyFrom (1, 0, buffer, 0, 0, 256);

                // Starts from the parameters now in force, so changes add up: a stage switched at
                // block 10 stays switched for the rest of the run.
                auto next = params;
                switch (block)
                {
                    case 6:
                        // Goes 0 to 1, 1 to 2 and 2 to 0, so over the three passes each factor is
                        // both started in and switched to.
                        next.oversampling = (factor + 1) % 3;
                        break;
                    case 10:
                        next.driveOn = next.ampOn = !params.driveOn;
                        break;
                    case 12:
                        next.boostOn = next.tightOn = !params.boostOn;
                        break;
                    case 14:
                        next.eqOn = !params.eqOn;
                        break;
                    case 16:
                        next.cabOn = !params.cabOn;
                        break;
                    case 18:
                        next.irBOn = !params.irBOn;
                        break;
                    case 20:
                        next.eqMid2Gain = 4.0f;
                        break;
                    case 22:
                        // No later case switches this back. The "bypass" setup therefore meets the
                        // new responses and the infinity with bypass off, while setups that began
                        // without bypass meet them in it.
                        next.bypass = !params.bypass;
                        break;
                    case 26:
                        // The slots swap channel counts, and the second response comes at a rate
                        // other than the engine's. Building and handing over happen before the
                        // counter starts, so just what the engine calls do with the responses is
                        // counted.
                        handOver (engine.irHandoff (0), decayingNoise (1, 5000, rate, 0.02, 3), rate);
                        handOver (engine.irHandoff (1), decayingNoise (2, 2000, 44100.0, 0.02, 4), 44100.0);
                        break;
                    case 30:
                        // One infinite sample in the left channel is enough to spoil the block. It
                        // is written after the mono copy, so the right channel stays finite even
                        // then.
                        buffer.setSample (0, 17, std::numeric_limits<float>::infinity());
                        break;
                    case 34:
                        // An empty buffer takes the place of a response that was in use.
                        handOver (engine.irHandoff (1), juce::AudioBuffer<float>(), rate);
                        break;
                    default:
                        break;
                }
                if (block >= 6 && block < 40)
                    params = next;

                // Must be created after the signal and the handovers, which may use the heap
                // themselves. setParameters falls inside the counted span too.
                ScopedAllocationCount count;
                engine.setParameters (params);
                engine.process (buffer, setup.mono);
                allocations += count.allocations();
                releases += count.releases();
                fftScratch += count.fftScratchAllocations();
            }
            totalFftScratch += fftScratch;
            EXPECT_EQ (allocations, 0) << setup.name << " at factor " << factor;
            EXPECT_EQ (releases, 0) << setup.name << " at factor " << factor;
            // Exactly one: the block with the infinity is counted, and the 17 blocks after it must
            // be valid again.
            EXPECT_EQ (engine.invalidBlockCount(), 1) << setup.name;
        }
    RecordProperty ("fftScratchAllocations", static_cast<int> (totalFftScratch));
}

// With the cabinet off the exception for FFT scratch memory no longer applies, so all three counts
// are added up and must come to zero.
TEST (EngineRealTime, WithoutConvolutionNothingAllocatesAtAll)
{
    for (int factor : { 0, 1, 2 })
    {
        auto params = fullChainParams();
        params.cabOn = false;
        params.oversampling = factor;
        Engine engine;
        handOver (engine.irHandoff (0), decayingNoise (2, 4000, rate, 0.02, 1), rate);
        engine.setParameters (params);
        engine.prepare (rate, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        long allocations = 0;
        for (int block = 0; block < 20; ++block)
        {
            fillTestSignal (buffer, rate, block * 256);
            // A response arriving while the cabinet is off must not cost the following process
            // call any heap work either.
            if (block == 10)
                handOver (engine.irHandoff (1), decayingNoise (1, 3000, rate, 0.02, 2), rate);
            ScopedAllocationCount count;
            engine.process (buffer, false);
            allocations += count.allocations() + count.releases() + count.fftScratchAllocations();
        }
        EXPECT_EQ (allocations, 0) << factor;
    }
}

// Guards the tests above, which would pass trivially if the counter saw nothing. The vector object
// and its 100 floats are two allocations, and reset frees both; a library may add more, hence "at
// least".
TEST (EngineRealTime, TheCounterSeesAllocations)
{
    ScopedAllocationCount count;
    auto p = std::make_unique<std::vector<float>> (100);
    p.reset();
    EXPECT_GE (count.allocations(), 2);
    EXPECT_GE (count.releases(), 2);
}

// Failure messages print the kind as a number, from nan = 0 to music = 5, so reordering changes
// what they mean.
enum class Input
{
    nan,
    positiveInfinity,
    negativeInfinity,
    huge,
    denormal,
    music
};

// The index i runs on across blocks, so music continues without a jump where a bad block has not
// come between.
float badSample (Input kind, int i)
{
    switch (kind)
    {
        case Input::nan:
            return std::numeric_limits<float>::quiet_NaN();
        case Input::positiveInfinity:
            return std::numeric_limits<float>::infinity();
        case Input::negativeInfinity:
            return -std::numeric_limits<float>::infinity();
        case Input::huge:
            return (i % 2 == 0) ? 1.0e30f : -1.0e30f;
        case Input::denormal:
            return (i % 3 == 0 ? 1.0f : -1.0f) * 1.0e-40f;
        case Input::music:
            return testSignal (rate, i);
    }
    return 0.0f;
}

// Whatever the input, a block leaves the engine finite; a block that could not be is silent and counted.
TEST (EngineRobustness, BadInputGivesFiniteOutputOrAMutedBlock)
{
    for (double sampleRate : { 22050.0, 44100.0, 96000.0, 192000.0, 384000.0 })
        for (bool mono : { false, true })
        {
            auto params = fullChainParams();
            params.oversampling = 2;
            Engine engine;
            handOver (engine.irHandoff (0), decayingNoise (2, 3000, 48000.0, 0.01, 5), 48000.0);
            handOver (engine.irHandoff (1), decayingNoise (1, 3000, 48000.0, 0.01, 6), 48000.0);
            engine.setParameters (params);
            engine.prepare (sampleRate, 512);

            // One engine takes all block sizes and input kinds in turn. 8192 is sixteen times the
            // prepared 512, and music follows each run of bad blocks to test recovery.
            int sampleIndex = 0;
            for (int blockSize : { 1, 7, 512, 8192 })
                for (Input kind :
                     { Input::music, Input::nan, Input::music, Input::positiveInfinity, Input::negativeInfinity,
                       Input::music, Input::huge, Input::music, Input::denormal, Input::music })
                {
                    juce::AudioBuffer<float> buffer (2, blockSize);
                    for (int i = 0; i < blockSize; ++i)
                    {
                        buffer.setSample (0, i, badSample (kind, sampleIndex + i));
                        // The offset of 5 makes the channels differ; for huge input, being odd, it
                        // gives them opposite signs. The mono copy below undoes this.
                        buffer.setSample (1, i, badSample (kind, sampleIndex + i + 5));
                    }
                    if (mono)
                        buffer.copyFrom (1, 0, buffer, 0, 0, blockSize);
                    sampleIndex += blockSize;

                    // The engine's count is cumulative, so the difference tells whether this call
                    // muted anything.
                    const int mutedBefore = engine.invalidBlockCount();
                    engine.process (buffer, mono);
                    const int muted = engine.invalidBlockCount() - mutedBefore;
                    ASSERT_TRUE (allFinite (buffer))
                        << sampleRate << " Hz, block " << blockSize << ", input " << static_cast<int> (kind);
                    // Total silence is demanded up to the prepared size; for 8192 samples the test
                    // asks no more than finite output.
                    if (muted > 0 && blockSize <= 512)
                    {
                        ASSERT_TRUE (allZero (buffer)) << sampleRate << " " << blockSize;
                    }
                    if (kind == Input::music && blockSize >= 512)
                    {
                        EXPECT_EQ (muted, 0) << "clean input after bad input, " << sampleRate << " " << blockSize;
                    }
                }
            // Keeps the test from passing without any block having been muted.
            EXPECT_GT (engine.invalidBlockCount(), 0) << sampleRate;
        }
}

TEST (EngineRobustness, BuffersTheEngineCannotUseAreLeftAlone)
{
    Engine unprepared;
    juce::AudioBuffer<float> stereo (2, 64);
    fillTestSignal (stereo, rate, 0);
    // A deep copy, since process works in place on stereo and would otherwise change the reference
    // as well.
    const juce::AudioBuffer<float> original (stereo);
    unprepared.process (stereo, false);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (stereo.getSample (0, i), original.getSample (0, i));

    Engine engine;
    engine.setParameters (fullChainParams());
    engine.prepare (rate, 512);
    // The mono flag stands for two equal channels, not for a one-channel buffer, which must come
    // back as it went in. Comparing with original relies on the same signal start and rate.
    juce::AudioBuffer<float> mono (1, 64);
    fillTestSignal (mono, rate, 0);
    engine.process (mono, true);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (mono.getSample (0, i), original.getSample (0, i));

    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty, false);
    // Being refused is not the same as being invalid: neither the one-channel nor the empty buffer
    // may raise the count.
    EXPECT_EQ (engine.invalidBlockCount(), 0);
}
} // namespace
