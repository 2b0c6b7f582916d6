#pragma once

#include <algorithm>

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
} // namespace cindral::dsp
