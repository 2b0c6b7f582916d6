/*
 * Runs whole networks built from fixture files and compares their output with something known
 * independently: the input itself, the loudness a file states, or a plain double-precision model.
 * Further tests check that block size does not change the output and that reset() restores the
 * starting state. In each case a file is read into a spec, buildNetwork turns the spec into a
 * network, and run() feeds it a signal in blocks.
 */
#include "CaptureTestSupport.h"
#include "ReferenceWaveNet.h"
#include "dsp/capture/CaptureKernels.h"

#include <gtest/gtest.h>

using namespace capture_test;
using cindral::dsp::capture::buildNetwork;

namespace
{
struct IdentityCase
{
    const char* file;
    // -1 leaves the test signal untouched, as its peak is about 0.8; a limit above about -0.8
    // would start to clamp it.
    float lowest; // inputs below this leave the model's identity range
};

class IdentityModels : public ::testing::TestWithParam<IdentityCase>
{
};

TEST_P (IdentityModels, GiveTheInputBack)
{
    const auto read = readFixture (GetParam().file);
    ASSERT_TRUE (read.ok()) << read.error;
    auto network = buildNetwork (*read.spec);
    auto in = pluckedSignal (4800);
    for (auto& v : in)
        v = std::max (v, GetParam().lowest);
    const auto out = run (*network, in, 128);
    // Compares equal indices, so the network may add no delay, even the one with ten taps.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out[i], in[i], 1e-6) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P (Capture, IdentityModels,
                          ::testing::Values (IdentityCase{ "identity_linear_1.nam", -1.0f },
                                             IdentityCase{ "identity_linear_10.nam", -1.0f },
                                             IdentityCase{ "identity_wavenet_minimal.nam", -1.0f },
                                             IdentityCase{ "identity_wavenet_standard.nam", -1.0f },
                                             IdentityCase{ "identity_convnet.nam", -1.0f }));

struct LoudnessCase
{
    const char* file;
    double tolerance;
};

class MetadataLoudness : public ::testing::TestWithParam<LoudnessCase>
{
};

// The loudness a capture file states is its output's RMS for the format's test signal.
TEST_P (MetadataLoudness, MatchesTheOutputForTheTestSignal)
{
    const auto read = readFixture (GetParam().file);
    ASSERT_TRUE (read.ok()) << read.error;
    ASSERT_TRUE (read.metadata.loudness.has_value());
    const auto in = loudnessInput();
    // loudnessInput() returns an empty vector when the file cannot be opened, and this stops the
    // test before a mean over no samples.
    ASSERT_EQ (in.size(), 48000u);
    auto network = buildNetwork (*read.spec);
    EXPECT_NEAR (rmsDecibels (run (*network, in, 256)), *read.metadata.loudness, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P (Capture, MetadataLoudness,
                          ::testing::Values (LoudnessCase{ "wavenet.nam", 0.01 },
                                             LoudnessCase{ "identity_wavenet_minimal.nam", 0.01 },
                                             LoudnessCase{ "lstm.nam", 0.3 }));

// Both builds of the kernels, each forced in turn.
TEST (CaptureNetwork, StandardWaveNetEqualsThePlainReference)
{
    namespace simd = cindral::dsp::simd;
    const auto read = readFixture ("wavenet_a1_standard.nam");
    ASSERT_TRUE (read.ok()) << read.error;
    const auto in = pluckedSignal (12000);
    // Depends on the spec and input alone, so one result serves both kernel sets.
    const auto reference = referenceWaveNet (*read.spec, in);
    const auto active = simd::active();
    for (auto set : { simd::Level::baseline, simd::Level::avx2 })
    {
        // force() returns the level now in effect, so a machine without AVX2 skips that round.
        if (simd::force (set) != set)
            continue;
        // Built after force(), so building and running both happen under the forced set.
        auto network = buildNetwork (*read.spec);
        // -100 dB means an error RMS of 1e-5 of the reference's. EXPECT rather than ASSERT,
        // because an early return would skip restoring the active set below.
        EXPECT_LT (errorDecibels (run (*network, in, 128), reference), -100.0) << static_cast<int> (set);
    }
    simd::force (active);
}

TEST (CaptureNetwork, OutputDoesNotDependOnTheBlockSize)
{
    for (const auto* file : { "wavenet_a1_standard.nam", "wavenet.nam", "lstm.nam", "identity_linear_10.nam" })
    {
        const auto read = readFixture (file);
        ASSERT_TRUE (read.ok()) << read.error;
        const auto in = pluckedSignal (9000);
        auto network = buildNetwork (*read.spec);
        const auto whole = run (*network, in, 4096);
        // 9000 frames in blocks of 7 end with a call of 5, so short last blocks are covered too.
        // Equality is exact: a frame must come out the same wherever it falls in a block.
        for (int block : { 1, 7, 128, 1000 })
        {
            network->reset();
            const auto split = run (*network, in, block);
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ (split[i], whole[i]) << file << ", block " << block << ", frame " << i;
        }
    }
}

// The state after reset is the network's answer to silence: silence in gives its steady output at once.
TEST (CaptureNetwork, ResetReturnsToTheSettledState)
{
    const auto read = readFixture ("wavenet.nam");
    ASSERT_TRUE (read.ok()) << read.error;
    auto network = buildNetwork (*read.spec);
    const std::vector<float> silence (8192, 0.0f);
    // No reset() comes first, so a freshly built network must already be settled.
    const auto settled = run (*network, silence, 128);
    for (auto v : settled)
        ASSERT_FLOAT_EQ (v, settled.front());
    // Fills the history with signal, so that reset() has something to clear.
    run (*network, pluckedSignal (3000), 128);
    network->reset();
    EXPECT_FLOAT_EQ (run (*network, silence, 64).front(), settled.front());
}
} // namespace
