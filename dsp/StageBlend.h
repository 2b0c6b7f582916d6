#pragma once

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
} // namespace cindral::dsp
