/*
 * Pins down which capture files the reader accepts and which message each refused one gets.
 * Fixtures on disk go through readCaptureFile and inline JSON through readCaptureText, so broken
 * input needs no file of its own. An accepted read is checked through its version, spec and
 * metadata, a refused one through ok() and its error text. Most refusals are rows of one table run
 * by a single parameterised test, so a new case is one more row.
 */
#include "CaptureTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace capture_test;

namespace
{
// Pastes `config` and `weights` in as raw JSON, unquoted and unescaped, so a caller can pass
// malformed or wrongly typed values such as [NaN] or ["1"]. Only `version` gets quotes.
std::string linear (const std::string& version, const std::string& config, const std::string& weights)
{
    return R"({"version": ")" + version + R"(", "architecture": "Linear", "config": )" + config + R"(, "weights": )" +
           weights + "}";
}

TEST (CaptureFile, ReadsShapeWeightsAndMetadata)
{
    const auto read = readFixture ("wavenet.nam");
    ASSERT_TRUE (read.ok()) << read.error;
    EXPECT_EQ (read.version, "0.5.4");
    EXPECT_EQ (read.spec->architecture, cindral::dsp::capture::Architecture::waveNet);
    ASSERT_EQ (read.spec->waveNetArrays.size(), 2u);
    EXPECT_EQ (read.spec->waveNetArrays[0].dilations, (std::vector<int>{ 1, 2 }));
    EXPECT_EQ (read.spec->weights.size(), 131u);
    EXPECT_EQ (read.spec->sampleRate, 48000.0);
    EXPECT_EQ (read.metadata.name, "Test Model");
    EXPECT_EQ (read.metadata.gearType, "amp");
    EXPECT_EQ (read.metadata.toneType, "clean");
    EXPECT_NEAR (*read.metadata.loudness, -20.0207, 1e-4);
    EXPECT_NEAR (*read.metadata.inputLevelDbu, 18.3, 1e-9);
}

TEST (CaptureFile, PlaysNewerFilesThatUseOnlyTheOlderShape)
{
    // The version alone does not decide: 0.7.0 plays here, while the table below refuses the same
    // version once its config has a "groups" key.
    const auto read = readFixture ("identity_wavenet_standard.nam");
    ASSERT_TRUE (read.ok()) << read.error;
    EXPECT_EQ (read.version, "0.7.0");
}

struct Refusal
{
    const char* what;
    // Owns its characters, because several rows build their text at run time with linear().
    std::string text;
    // Only the start of the expected error, so a row can leave out what follows, such as the
    // parser's detail after "parse error".
    const char* message;
};

class CaptureFileRefusals : public ::testing::TestWithParam<Refusal>
{
};

TEST_P (CaptureFileRefusals, GiveTheirMessage)
{
    const auto read = readText (GetParam().text);
    EXPECT_FALSE (read.ok());
    EXPECT_TRUE (read.error.startsWith (GetParam().message)) << GetParam().what << ": " << read.error;
}

// The brackets balance, 100000 of each, so the text is well-formed JSON and only its depth can get
// it refused.
const std::string deepArrays = std::string (100000, '[') + std::string (100000, ']');

// Some rows also fix the order of the checks: 2000000000 taps with a single weight must be
// reported as too large, not as a weight mismatch. The cost row adds up as 64 * 64 * 3 for the
// convolution, 64 * 64 for the 1x1 and 64 for the condition, so 16448 a layer; 40 layers make
// 657920, and 64 on the way in plus 64 in the head give 658048. The field row looks back 2 * 15 *
// 32768 = 983040 frames. 1e39 fits a double but not a float, which ends near 3.4e38.
INSTANTIATE_TEST_SUITE_P (
    Capture, CaptureFileRefusals,
    ::testing::Values (
        Refusal{ "empty", " \n\t ", "The capture file is empty" },
        Refusal{ "damaged", R"({"version": "0.5.4", "weights": [1, 2)",
                 "The capture file could not be read (parse error" },
        Refusal{ "not json", "RIFF....WAVEfmt ", "The capture file could not be read (parse error" },
        Refusal{ "deep", deepArrays, "The capture file could not be read (it is nested too deeply)" },
        Refusal{ "array root", "[1, 2, 3]", "Not a capture file (it is not a JSON object)" },
        Refusal{ "no version", R"({"architecture": "Linear"})", "Not a capture file (it has no version)" },
        Refusal{ "old", linear ("0.4.0", R"({"receptive_field": 1})", "[1]"),
                 "This capture uses an old format (0.4.0) that is not supported." },
        Refusal{ "newer feature", linear ("0.7.0", R"({"receptive_field": 1, "groups": 2})", "[1]"),
                 "This capture uses a newer format (0.7.0) that is not supported yet." },
        Refusal{ "newer architecture",
                 R"({"version": "0.6.1", "architecture": "SlimmableWaveNet", "config": {}, "weights": []})",
                 "This capture uses a newer format (0.6.1) that is not supported yet." },
        Refusal{ "unknown architecture",
                 R"({"version": "0.5.2", "architecture": "Transformer", "config": {}, "weights": []})",
                 "The capture's architecture (Transformer) is not supported" },
        Refusal{ "too few weights", linear ("0.5.4", R"({"receptive_field": 3, "bias": true})", "[1, 0, 0]"),
                 "The capture's weights do not match its configuration (4 expected, 3 in the file)" },
        Refusal{ "too many weights", linear ("0.5.4", R"({"receptive_field": 1})", "[1, 0]"),
                 "The capture's weights do not match its configuration (1 expected, 2 in the file)" },
        Refusal{ "overflowing weight", linear ("0.5.4", R"({"receptive_field": 2})", "[1, 1e39]"),
                 "The capture holds a weight that is not a finite number" },
        Refusal{ "NaN literal", linear ("0.5.4", R"({"receptive_field": 1})", "[NaN]"),
                 "The capture file could not be read (parse error" },
        Refusal{ "text weight", linear ("0.5.4", R"({"receptive_field": 1})", R"(["1"])"),
                 "The capture's weights must all be numbers" },
        Refusal{ "huge taps", linear ("0.5.4", R"({"receptive_field": 2000000000})", "[1]"),
                 "The capture's network is too large to play (receptive_field 2000000000)" },
        Refusal{
            "negative size",
            R"({"version": "0.5.4", "architecture": "LSTM", "config": {"input_size": 1, "hidden_size": -3, "num_layers": 1}, "weights": []})",
            "The capture's configuration has an impossible \"hidden_size\" (-3)" },
        Refusal{
            "huge channels",
            R"({"version": "0.5.4", "architecture": "WaveNet", "config": {"layers": [{"input_size": 1, "condition_size": 1, "head_size": 1, "channels": 100000, "kernel_size": 3, "dilations": [1], "activation": "Tanh", "gated": false, "head_bias": false}], "head": null, "head_scale": 1}, "weights": []})",
            "The capture's network is too large to play (channels 100000)" },
        Refusal{
            "huge field",
            R"({"version": "0.5.4", "architecture": "WaveNet", "config": {"layers": [{"input_size": 1, "condition_size": 1, "head_size": 1, "channels": 1, "kernel_size": 16, "dilations": [32768, 32768], "activation": "Tanh", "gated": false, "head_bias": false}], "head": null, "head_scale": 1}, "weights": []})",
            "The capture's network is too large to play (it looks back" },
        Refusal{
            "too costly to play",
            R"({"version": "0.5.4", "architecture": "WaveNet", "config": {"layers": [{"input_size": 1, "condition_size": 1, "head_size": 1, "channels": 64, "kernel_size": 3, "dilations": [1,2,4,8,16,32,64,128,256,512,1,2,4,8,16,32,64,128,256,512,1,2,4,8,16,32,64,128,256,512,1,2,4,8,16,32,64,128,256,512], "activation": "Tanh", "gated": false, "head_bias": false}], "head": null, "head_scale": 1}, "weights": []})",
            "The capture's network is too large to play (658048 multiply-adds a sample)" },
        Refusal{
            "bad rate",
            R"({"version": "0.5.4", "architecture": "Linear", "config": {"receptive_field": 1}, "weights": [1], "sample_rate": 1})",
            "The capture's sample rate is not supported" }));

TEST (CaptureFile, RefusesTheExtendedWaveNetWithItsVersion)
{
    const auto read = readFixture ("wavenet_condition_dsp.nam");
    EXPECT_FALSE (read.ok());
    // Compares the whole message, where the table compares only its start.
    EXPECT_EQ (read.error, "This capture uses a newer format (0.6.0) that is not supported yet.");
}

// The device and the pipe must be turned away before any read: /dev/zero never ends, and opening a
// pipe that has no writer blocks, so a regression here may hang instead of failing.
TEST (CaptureFile, ReadsOnlyRegularFiles)
{
    EXPECT_EQ (cindral::capture::readCaptureFile (juce::File ("/dev/zero")).error, "File not found");
    EXPECT_EQ (cindral::capture::readCaptureFile (fixture ("missing.nam")).error, "File not found");
    const auto pipe = juce::File::createTempFile ("pipe.nam");
    // createTempFile only picks an unused path and creates nothing, which mkfifo needs, as it
    // fails on a path that exists.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (cindral::capture::readCaptureFile (pipe).error, "File not found");
    // juce::File is just a path, so the pipe would stay on disk without this.
    pipe.deleteFile();
}
} // namespace
