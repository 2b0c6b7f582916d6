#pragma once

#include "dsp/EngineParams.h"
#include "dsp/OversampledSection.h"
#include "dsp/Smoothers.h"

#include <array>

namespace cindral::dsp
{
// The section's continuous settings, each gliding to its snapshot value over
// rampSeconds instead of jumping. One table (in the .cpp) pairs each
// snapshot field with the slot of OversampledSection::Settings it feeds.
class SectionSmoothers
{
public:
    static constexpr double rampSeconds = 0.03;
    static constexpr int count = 15; // the table's rows

    // Preparation thread.
    void prepare (double sampleRate) noexcept;

    // Audio thread: every ramp heads for its field of params.
    void setTargets (const EngineParams& params) noexcept;

    // Audio thread: every ramp ends where it is heading.
    void jumpToTargets() noexcept;

    // Audio thread: once per chunk of n samples.
    void skip (int n) noexcept;

    // Audio thread: the settings for this chunk: the ramps' values, and the
    // drive mode and amp model (which switch by their own fades) from params.
    OversampledSection::Settings settings (const EngineParams& params) const noexcept;

private:
    // The ramps' values written into their slots of `values`.
    void refresh() noexcept;

    std::array<LinearRamp, count> ramps;
    OversampledSection::Settings values; // as the ramps stand; rewritten only when one moves
};
} // namespace cindral::dsp
