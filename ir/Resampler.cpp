/*
 * Converts a buffer between sample rates by computing each output sample as a weighted sum of the
 * input samples around its position. The weights are a sinc shaped by a Kaiser window, which is
 * read from a table built once and shared by later calls. For each output position one set of
 * weights is worked out and then applied to every channel. Input beyond either end counts as
 * silence.
 */
#include "ir/Resampler.h"

#include "dsp/DspMath.h"

#include <array>
#include <cmath>
#include <vector>

namespace cindral::ir
{
namespace
{
    using dsp::pi;
    constexpr int windowResolution = 4096;

    // Sums the power series of the modified Bessel function I0, deriving each term from the one
    // before. It stops once a term no longer matters at 1e-12 of the sum, or after 40 terms.
    double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;
        const double halfSquared = (x / 2.0) * (x / 2.0);
        for (int k = 1; k < 41; ++k)
        {
            term *= halfSquared / (static_cast<double> (k) * static_cast<double> (k));
            sum += term;
            if (term < sum * 1.0e-12)
                break;
        }
        return sum;
    }

    // Kaiser window (beta 9) over |d| in [0, 1], two guard entries at the end.
    const std::array<double, windowResolution + 2>& kaiserTable()
    {
        // Initialisation of a function-local static is thread-safe, so concurrent first calls
        // build the table once.
        static const auto table = []
        {
            std::array<double, windowResolution + 2> w{};
            const double norm = besselI0 (9.0);
            for (size_t i = 0; i < w.size(); ++i)
            {
                // The limit keeps the guard entries at d = 1; beyond that the square root would
                // get a negative argument.
                const double d = std::min (static_cast<double> (i) / windowResolution, 1.0);
                w[i] = besselI0 (9.0 * std::sqrt (1.0 - d * d)) / norm;
            }
            return w;
        }();
        return table;
    }
} // namespace

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& input, double fromRate, double toRate)
{
    const int n = input.getNumSamples();
    if (std::abs (fromRate - toRate) < 1.0e-6 || n == 0 || input.getNumChannels() == 0)
        return input;

    const double ratio = toRate / fromRate;
    // Going down, the kernel widens and its cutoff drops: 96000 to 48000 Hz gives cutoff 0.5, a
    // half width of 64 input samples and a kernel cutoff of 0.475. Going up, they stay at 1, 32
    // and 0.95.
    const double cutoff = std::min (ratio, 1.0);
    const double halfWidth = 32.0 / cutoff;
    const double kernelCutoff = 0.95 * cutoff;
    const double step = pi * kernelCutoff;
    const auto& w = kaiserTable();

    // N * to / from rather than N * ratio: exact whenever the result is a whole number.
    const int outLength = std::max (1, static_cast<int> (std::ceil (n * toRate / fromRate)));
    juce::AudioBuffer<float> output (input.getNumChannels(), outLength);

    const double stepSin = std::sin (step), stepCos = std::cos (step);
    // Sized for the widest span from floor(m - halfWidth) to ceil(m + halfWidth), both ends
    // included, and reused for every output sample.
    std::vector<double> weights (static_cast<size_t> (2.0 * halfWidth) + 3);

    for (int outIndex = 0; outIndex < outLength; ++outIndex)
    {
        const double m = outIndex / ratio;
        // Clamping both ends keeps the reads inside the input near its edges; the remaining
        // weights are not rescaled.
        const int first = std::max (0, static_cast<int> (std::floor (m - halfWidth)));
        const int last = std::min (static_cast<int> (std::ceil (m + halfWidth)), n - 1);

        // The kernel is the same for every channel. sin(step * (k - m)) advances
        // by a fixed angle per tap: rotate instead of calling sin for every tap.
        const double startAngle = step * (first - m);
        // Starting afresh for each output sample stops the rotation's rounding error from building
        // up beyond one kernel.
        double s = std::sin (startAngle), c = std::cos (startAngle);
        for (int k = first; k <= last; ++k)
        {
            const double offset = k - m;
            const double d = std::abs (offset) / halfWidth;
            double weight = 0.0;
            // Besides ending the window, this bounds the table index at 4095, so reading index + 1
            // stays in range.
            if (d < 1.0)
            {
                const double angle = step * offset;
                // s holds sin(angle). At the kernel's centre the quotient would be 0 / 0, so its
                // limit 1 is used.
                const double sinc = std::abs (angle) < 1.0e-9 ? 1.0 : s / angle;
                const double position = d * windowResolution;
                const auto index = static_cast<size_t> (position);
                const double frac = position - static_cast<double> (index);
                // The window is interpolated linearly between table entries, and the factor
                // kernelCutoff keeps the gain at low frequencies close to 1.
                weight = kernelCutoff * sinc * (w[index] + frac * (w[index + 1] - w[index]));
            }
            weights[static_cast<size_t> (k - first)] = weight;
            // The angle-sum formulas need the old s for both results, so the new sine waits in
            // nextS until c is updated.
            const double nextS = s * stepCos + c * stepSin;
            c = c * stepCos - s * stepSin;
            s = nextS;
        }

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
        {
            const auto* x = input.getReadPointer (ch) + first;
            double sum = 0.0;
            for (int k = 0; k <= last - first; ++k)
                sum += static_cast<double> (x[k]) * weights[static_cast<size_t> (k)];
            output.setSample (ch, outIndex, static_cast<float> (sum));
        }
    }
    return output;
}
} // namespace cindral::ir
