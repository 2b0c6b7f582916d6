/*
 * Runs one linear ramp per table row and keeps a settings struct filled with the ramps' present
 * values. setTargets aims the ramps, skip moves them on by a chunk, and settings hands out a copy
 * with the mode and model added. The struct is rewritten only when a ramp's value may have
 * changed, so each method that moves ramps must end in refresh.
 */
#include "dsp/SectionSmoothers.h"

#include <cmath>
#include <iterator>

namespace cindral::dsp
{
namespace
{
    using Settings = OversampledSection::Settings;

    // Ties a parameter to its slot by a member pointer and a captureless function, since a slot
    // lies inside nested structs.
    struct Row
    {
        float EngineParams::*source;
        float& (*slot) (Settings&) noexcept;
    };

    // Row i belongs to ramps[i] in both setTargets and refresh, so a new row also needs a larger
    // count.
    constexpr Row rows[] = {
        { &EngineParams::drive, [] (Settings& s) noexcept -> float& { return s.drive.drive; } },
        { &EngineParams::texture, [] (Settings& s) noexcept -> float& { return s.drive.texture; } },
        { &EngineParams::tone, [] (Settings& s) noexcept -> float& { return s.drive.tone; } },
        { &EngineParams::bias, [] (Settings& s) noexcept -> float& { return s.drive.bias; } },
        { &EngineParams::driveMix, [] (Settings& s) noexcept -> float& { return s.drive.mix; } },
        { &EngineParams::driveTrim, [] (Settings& s) noexcept -> float& { return s.drive.trim; } },
        { &EngineParams::ampGain, [] (Settings& s) noexcept -> float& { return s.amp.gain; } },
        { &EngineParams::bass, [] (Settings& s) noexcept -> float& { return s.amp.bass; } },
        { &EngineParams::mid, [] (Settings& s) noexcept -> float& { return s.amp.mid; } },
        { &EngineParams::treble, [] (Settings& s) noexcept -> float& { return s.amp.treble; } },
        { &EngineParams::presence, [] (Settings& s) noexcept -> float& { return s.amp.presence; } },
        { &EngineParams::master, [] (Settings& s) noexcept -> float& { return s.amp.master; } },
        { &EngineParams::boostDrive, [] (Settings& s) noexcept -> float& { return s.boostDrive; } },
        { &EngineParams::boostLevel, [] (Settings& s) noexcept -> float& { return s.boostLevel; } },
        { &EngineParams::tightFreq, [] (Settings& s) noexcept -> float& { return s.tightFreq; } },
    };
    static_assert (std::size (rows) == SectionSmoothers::count);
} // namespace

void SectionSmoothers::prepare (double sampleRate) noexcept
{
    // Length in samples, to match skip: 1440 at 48 kHz.
    const auto rampLength = static_cast<int> (std::floor (sampleRate * rampSeconds));
    for (auto& ramp : ramps)
        ramp.setRampLength (rampLength);
    refresh();
}

void SectionSmoothers::setTargets (const EngineParams& params) noexcept
{
    bool moved = false;
    for (size_t i = 0; i < ramps.size(); ++i)
    {
        const float before = ramps[i].getCurrent();
        ramps[i].setTarget (params.*rows[i].source);
        // A new target moves the present value at once only when the ramp length is 0; otherwise
        // the change shows up in skip.
        moved = moved || ramps[i].getCurrent() != before;
    }
    if (moved)
        refresh();
}

void SectionSmoothers::jumpToTargets() noexcept
{
    for (auto& ramp : ramps)
        ramp.jumpTo (ramp.getTarget());
    refresh();
}

void SectionSmoothers::skip (int n) noexcept
{
    bool moved = false;
    for (auto& ramp : ramps)
    {
        // Asked before skipping: a ramp that finishes within this chunk no longer reports
        // smoothing afterwards, yet its final value must still reach the slots.
        moved = moved || ramp.isSmoothing();
        ramp.skip (n);
    }
    if (moved)
        refresh();
}

void SectionSmoothers::refresh() noexcept
{
    for (size_t i = 0; i < ramps.size(); ++i)
        rows[i].slot (values) = ramps[i].getCurrent();
}

Settings SectionSmoothers::settings (const EngineParams& params) const noexcept
{
    Settings s = values;
    s.drive.mode = params.driveMode;
    s.amp.model = params.ampModel;
    return s;
}
} // namespace cindral::dsp
