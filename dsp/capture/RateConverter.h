#pragma once

#include <cstdint>
#include <vector>

namespace cindral::dsp::capture
{
// Streaming conversion from one sample rate to another by Kaiser-windowed
// sinc interpolation (32 taps, a table of 256 phases with linear steps
// between them). Output m lies at input time m * from / to: the conversion
// adds no delay of its own, it only has to wait for `halfTaps` inputs past
// each output. Downsampling band-limits to 95 % of the new Nyquist.
class RateConverter
{
public:
    static constexpr int halfTaps = 16;

    // Builder thread: fromRate -> toRate, at most maximumInput samples a call.
    void prepare (double fromRate, double toRate, int maximumInput);

    // Audio thread: takes n inputs and writes every output they complete
    // (at most maximumOutput); returns how many it wrote.
    int process (const float* in, int n, float* out, int maximumOutput) noexcept;

    // Audio thread: back to silence before the first sample.
    void reset() noexcept;

    // The most outputs one call of maximumInput samples can give.
    int maximumOutputFor (int inputs) const noexcept;

private:
    std::vector<float> table; // (phases + 1) rows of 2 * halfTaps taps
    std::vector<float> history;
    std::int64_t mask = 0;
    std::int64_t written = 0;
    std::int64_t produced = 0;
    double step = 1.0; // input samples per output
};
} // namespace cindral::dsp::capture
