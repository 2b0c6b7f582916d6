#pragma once

#include "dsp/DelayRing.h"

#include <array>
#include <vector>

namespace cindral::dsp
{
// The end of the chain: output gain, a safety clamp and the bypass crossfade
// with the dry input, delayed to line up with the processed signal. A block
// that would carry a non-finite sample comes out silent.
class OutputStage
{
public:
    static constexpr double gainSeconds = 0.02;   // the output gain follows its setting this fast
    static constexpr double bypassSeconds = 0.02; // bypass crossfades over this long
    static constexpr float limit = 4.0f;          // no sample leaves louder (+12 dBFS)

    // What a block left behind for the engine's meters.
    struct Outcome
    {
        bool muted = false; // a non-finite sample came up: the block is silence
        std::array<float, 2> peaks{};
    };

    // Preparation thread: blocks of up to maximumBlock samples, dry delays up to maximumDelay.
    void prepare (double sampleRate, int maximumBlock, int maximumDelay);

    // Audio thread: no dry history; gain and bypass jump to their settings.
    void reset (float gain, bool bypassed) noexcept;

    // Audio thread, at the start of a block: keeps the input (right is left for
    // a mono input) and fetches the dry signal of delayLength samples ago.
    void takeDry (const float* left, const float* right, int n, int delayLength) noexcept;

    // Audio thread: the processed block in place, blended with the dry signal taken for it.
    Outcome process (float* left, float* right, int n, float gain, bool bypassed) noexcept;

private:
    // The block with gain and bypass held where they are; true when a sample was not finite.
    bool processSettled (float* const* out, int n, float gain, float bypass, Outcome& outcome) const noexcept;

    std::array<DelayRing, 2> dryRings;
    std::array<std::vector<float>, 2> dry;
    float gainCoefficient = 0.0f, bypassStep = 0.0f;
    float currentGain = 1.0f, bypassRamp = 0.0f;
};
} // namespace cindral::dsp
