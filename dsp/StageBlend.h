#pragma once

#include "dsp/Calibration.h"

#include <algorithm>
#include <cstddef>

namespace cindral::dsp
{
// The per-sample path of a stage with per-sample parameter interpolation:
// x += (stage(x) - x) * blend on every channel, then the stage advances.
template <typename Stage>
inline void blendPerSample (Stage& stage, float* const* data, int channels, int n, const float* blend) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            const float x = data[c][i];
            data[c][i] = x + (stage.process (c, x) - x) * blend[i];
        }
        stage.advance();
    }
}

// How the drive pedal and the amplifier change between their variants
// (modes, models): the new one starts from cleared state and the two outputs
// cross over by a smoothstep over 20 ms. A change asked for during a fade
// waits until it has ended.
class VariantFade
{
public:
    enum class Change
    {
        none,
        first,  // the first chunk after reset: the variant is taken at once
        started // a fade from previous to current begins: clear current's state
    };

    // Audio thread: the next update takes its variant without fading.
    void reset() noexcept
    {
        fade = 0.0f;
        firstBlock = true;
    }

    // Audio thread, once per chunk, with the variant asked for.
    Change update (int requested, double sampleRate) noexcept
    {
        if (firstBlock)
        {
            current = previous = requested;
            fade = 0.0f;
            firstBlock = false;
            return Change::first;
        }
        if (requested == current || fade > 0.0f)
            return Change::none;
        previous = current;
        current = requested;
        fade = 1.0f;
        fadeStep = static_cast<float> (1.0 / (sampleRate * 0.02));
        return Change::started;
    }

    // Audio thread, once per chunk: the switching steps the stages share.
    // Takes the variant asked for, has clear (v) empty the state of a
    // variant that starts fading in, then design (v) each variant that
    // sounds. Returns true on the first chunk after reset, whose ramps start
    // at their targets.
    template <typename Clear, typename Design>
    bool begin (int requested, double sampleRate, Clear&& clear, Design&& design) noexcept
    {
        const auto change = update (requested, sampleRate);
        if (change == Change::started)
            clear (current);
        design (current);
        if (fading())
            design (previous);
        return change == Change::first;
    }

    // Audio thread: one sample of the stage's output. render (v, true) is the
    // current variant's output, render (v, false) the previous one's, which
    // is blended in while a fade runs.
    template <typename Render>
    float render (Render&& output) const noexcept
    {
        const float y = output (current, true);
        return fading() ? mix (y, output (previous, false)) : y;
    }

    bool fading() const noexcept { return fade > 0.0f; }

    // Audio thread: this sample's blend of the current variant's output y and the previous one's.
    float mix (float y, float previousOutput) const noexcept
    {
        const float s = (3.0f - 2.0f * fade) * fade * fade;
        return previousOutput * s + (1.0f - s) * y;
    }

    // Audio thread, after each sample.
    void advance() noexcept { fade = std::max (fade - fadeStep, 0.0f); }

    int current = 0, previous = 0;

private:
    float fade = 0.0f, fadeStep = 0.0f;
    bool firstBlock = true;
};

// A variant's level compensation at amount (0..1) from its calibration row;
// 1 without a table (a calibrating instance).
template <typename Table>
float levelCompensation (const Table* table, int variant, float amount) noexcept
{
    return table == nullptr ? 1.0f : calibration::lookup ((*table)[static_cast<size_t> (variant)], amount);
}
} // namespace cindral::dsp
