/*
 * Resamples a stream by weighting 32 neighbouring inputs for each output with a windowed sinc read
 * from a precomputed table. prepare builds the table and a ring of recent inputs; process appends
 * its input to the ring, then produces outputs until the next one would need an input that has not
 * arrived. The running counts of inputs and outputs carry the timing from call to call.
 */
#include "dsp/capture/RateConverter.h"
#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp::capture
{
namespace
{
    constexpr int phases = 256;
    constexpr double kaiserBeta = 8.0;

    double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;
        // Sums the power series of the modified Bessel function, each term made from the one
        // before.
        for (int k = 1; k < 40; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    }
} // namespace

void RateConverter::prepare (double fromRate, double toRate, int maximumInput)
{
    step = fromRate / toRate;
    // Going from 96000 to 48000 Hz gives 0.5 * 0.5 * 0.95 = 0.2375, which is 22800 Hz.
    const double cutoff = 0.5 * std::min (1.0, toRate / fromRate) * 0.95; // cycles per input sample
    const int taps = 2 * halfTaps;
    // The extra row gives the last phase a following row to interpolate towards.
    table.assign (static_cast<size_t> ((phases + 1) * taps), 0.0f);
    const double norm = besselI0 (kaiserBeta);
    for (int p = 0; p <= phases; ++p)
        for (int k = 0; k < taps; ++k)
        {
            // The tap's distance from the output time, in input samples.
            const double d = static_cast<double> (p) / phases + (halfTaps - 1 - k);
            const double x = 2.0 * cutoff * d;
            const double sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
            const double r = d / halfTaps;
            const double window = std::abs (r) >= 1.0 ? 0.0 : besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / norm;
            table[static_cast<size_t> (p * taps + k)] = static_cast<float> (2.0 * cutoff * sinc * window);
        }
    std::int64_t size = 1;
    // The ring has to keep the taps' past as well as a whole new block; a power of two allows
    // masking.
    while (size < 2 * taps + maximumInput + 8)
        size *= 2;
    history.assign (static_cast<size_t> (size), 0.0f);
    mask = size - 1;
    reset();
}

void RateConverter::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    written = 0;
    produced = 0;
}

int RateConverter::maximumOutputFor (int inputs) const noexcept
{
    return static_cast<int> (std::ceil (inputs / step)) + 2;
}

int RateConverter::process (const float* in, int n, float* out, int maximumOutput) noexcept
{
    for (int i = 0; i < n; ++i)
        history[static_cast<size_t> ((written + i) & mask)] = in[i];
    written += n;

    constexpr int taps = 2 * halfTaps;
    int count = 0;
    while (count < maximumOutput)
    {
        // Multiplying the count, rather than adding step repeatedly, keeps rounding errors from
        // piling up.
        const double t = static_cast<double> (produced) * step;
        const auto whole = static_cast<std::int64_t> (std::floor (t));
        // The newest tap sits at whole + 16, so the first output needs 17 inputs.
        if (whole + halfTaps > written - 1)
            break;
        const double position = (t - static_cast<double> (whole)) * phases;
        const int p = std::min (static_cast<int> (position), phases - 1);
        // For t = 10.3 the position is 76.8: row 76, blended 0.8 of the way to row 77.
        const auto between = static_cast<float> (position - p);
        const float* a = table.data() + p * taps;
        const float* b = a + taps;
        // Negative for the earliest outputs; the mask then wraps to slots still holding the
        // silence from reset.
        const std::int64_t first = whole - halfTaps + 1;
        float sum = 0.0f;
        for (int k = 0; k < taps; ++k)
            sum += (a[k] + between * (b[k] - a[k])) * history[static_cast<size_t> ((first + k) & mask)];
        out[count++] = sum;
        ++produced;
    }
    return count;
}
} // namespace cindral::dsp::capture
