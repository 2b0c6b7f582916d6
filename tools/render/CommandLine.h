#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace cindral::render
{
enum class Mode
{
    help,
    render,
    batch, // several inputs into --out-dir
    demo,
    listPresets,
    listIrs,
    exportIr,
    info
};

struct Options
{
    Mode mode = Mode::render;
    juce::String input;
    juce::String output;

    // At most one of these three.
    juce::String presetName;
    juce::String presetFile;
    juce::String stateFile;

    std::vector<std::pair<juce::String, juce::String>> assignments; // --set id=value, in order
    juce::String irFileA;
    juce::String irFileB;
    juce::String captureFile; // a .nam capture played in place of the amp model

    juce::StringArray inputs; // batch
    juce::String outDir;
    int jobs = 0; // 0: one per core

    bool tailAutomatic = false;
    double tailSeconds = 0.0;
    bool loudness = false;

    int blockSize = 512;
    double sampleRate = 48000.0;
    bool sampleRateGiven = false;

    juce::String exportIrName;
    juce::String infoFile;
    bool quiet = false;
    bool progressAllowed = true; // false when the bar could not redraw in place
};

constexpr int maximumBlockSize = 65536;
constexpr int maximumJobs = 256;

// Reads the arguments after the program name. False with a message for
// anything that does not make a complete command.
bool parseCommandLine (const juce::StringArray& arguments, Options& options, juce::String& error);

// The text of --help.
juce::String helpText();
} // namespace cindral::render
