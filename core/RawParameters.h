#pragma once

#include "core/ParameterTable.h"
#include "dsp/EngineParams.h"
#include "ir/IrDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace cindral
{
// Conversions from the parameter tree's real units into the engine's.
namespace convert
{
    // 10^(dB / 20), and exactly 0 at -100 dB or below.
    float decibelsToGain (float dB) noexcept;
    float percentToUnit (float percent) noexcept;
    bool isOn (float value) noexcept;
    int choiceIndex (float value, int maxIndex) noexcept;
} // namespace convert

// The parameter tree's raw values (real units) in host order, read without
// locks: the tree keeps them as atomics.
class RawParameters
{
public:
    static_assert (std::atomic<float>::is_always_lock_free);

    void lookUp (juce::AudioProcessorValueTreeState& tree);

    // Audio thread (or the preparation thread while no block runs; one
    // thread at a time): the snapshot for the next block. A missing
    // parameter leaves the snapshot's default.
    EngineParams snapshot() const noexcept;

    // Builder thread: what slot 0 (IR A) or 1 (IR B) should play. Both slots
    // share the length and normalisation.
    IrRequest irRequest (int slot) const noexcept;

private:
    // The value in real units; the row's default for a missing parameter.
    float read (std::size_t index) const noexcept;

    std::array<std::atomic<float>*, numParameters> values{};

    // The last snapshot and the raw values it was made from: a row whose
    // value kept its bits is not converted again (a gain's power, for one).
    mutable EngineParams last;
    mutable std::array<std::uint32_t, numParameters> lastBits{};
    mutable bool lastValid = false;
};
} // namespace cindral
