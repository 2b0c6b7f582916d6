#include "dsp/TunerEstimator.h"

#include "dsp/FftSetup.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
namespace
{
    constexpr int fftOrder = 13; // 2 * windowSize, so the correlation does not wrap
    constexpr int onsetBlock = 512;
    constexpr int onsetStep = 32;
    constexpr int changeBlock = 256;
    constexpr double changeShare = 0.35;       // of the energy that does not repeat at the held period
    constexpr double onsetRise = 4.0;          // energy ratio of one block to the one before: a pick
    constexpr double silenceMeanSquare = 1e-6; // -60 dBFS RMS
    constexpr double minimumClarity = 0.8;
    constexpr double firstPeakShare = 0.9;
    constexpr double heldOctaveShare = 0.75;
    constexpr int framesBeforeHolding = 3;          // an octave error in the attack is not held
    constexpr std::uint64_t newPickDistance = 1024; // where the same pick is found again, give or take

    double meanSquare (const float* x, int n) noexcept
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += static_cast<double> (x[i]) * static_cast<double> (x[i]);
        return n > 0 ? sum / n : 0.0;
    }

    // Vertex offset (-0.5..0.5) of the parabola through three samples around a peak.
    double vertexOffset (double left, double centre, double right) noexcept
    {
        const double curvature = left - 2.0 * centre + right;
        if (curvature >= 0.0)
            return 0.0;
        return std::clamp (0.5 * (left - right) / curvature, -0.5, 0.5);
    }

    // Height of that parabola's vertex.
    double vertexValue (double left, double centre, double right) noexcept
    {
        const double curvature = left - 2.0 * centre + right;
        if (curvature >= 0.0)
            return centre;
        return centre - 0.125 * (left - right) * (left - right) / curvature;
    }
} // namespace

void TunerEstimator::prepare (double sampleRate)
{
    rate = sampleRate;
    ensureFftThreadSafety();
    if (fft == nullptr)
        fft = std::make_unique<juce::dsp::FFT> (fftOrder);
    spectrum.assign (static_cast<size_t> (2 << fftOrder), 0.0f);
    nsdf.assign (static_cast<size_t> (windowSize), 0.0);
    squareSums.assign (static_cast<size_t> (windowSize) + 1, 0.0);
    differenceSums.assign (static_cast<size_t> (windowSize) + 1, 0.0);
    reset();
}

void TunerEstimator::reset() noexcept
{
    heldFrequency = 0.0;
    heldFrames = 0;
    noteStart = 0;
}

int TunerEstimator::segmentStart (const float* samples, int count) noexcept
{
    // A pick is a point where the level over the next block is well above
    // the level over the block before it. The newest such point wins; the
    // segment starts one step after it, clear of the silence before the pick.
    squareSums[0] = 0.0;
    for (int i = 0; i < count; ++i)
        squareSums[static_cast<size_t> (i) + 1] =
            squareSums[static_cast<size_t> (i)] + static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
    auto level = [this] (int from, int to)
    { return (squareSums[static_cast<size_t> (to)] - squareSums[static_cast<size_t> (from)]) / (to - from); };
    for (int at = count - onsetBlock; at >= onsetStep; at -= onsetStep)
    {
        const auto after = level (at, at + onsetBlock);
        if (after > silenceMeanSquare && after > onsetRise * level (std::max (0, at - onsetBlock), at))
            return at + onsetStep;
    }
    return 0;
}

int TunerEstimator::noteChange (const float* samples, int count) noexcept
{
    // A new note on the same string need not be louder than the one it cuts
    // off. It shows as a stretch where the signal stops repeating at the
    // period of the note held so far: when the stretch reaches the newest
    // samples, the new note starts at its beginning; when the newest samples
    // repeat again (the new note is an octave multiple of the old one, or the
    // held period is already the new note's), it starts at its end.
    if (heldFrequency <= 0.0)
        return 0;
    const double period = rate / heldFrequency;
    const int whole = static_cast<int> (period);
    const double fraction = period - whole;
    if (whole + 1 + changeBlock > count)
        return 0;
    squareSums[static_cast<size_t> (whole)] = 0.0;
    differenceSums[static_cast<size_t> (whole)] = 0.0;
    for (int t = whole + 1; t < count; ++t)
    {
        const auto now = static_cast<double> (samples[t]);
        const auto before = (1.0 - fraction) * static_cast<double> (samples[t - whole]) +
                            fraction * static_cast<double> (samples[t - whole - 1]);
        squareSums[static_cast<size_t> (t)] = squareSums[static_cast<size_t> (t - 1)] + now * now + before * before;
        differenceSums[static_cast<size_t> (t)] =
            differenceSums[static_cast<size_t> (t - 1)] + (now - before) * (now - before);
    }
    auto breaks = [&] (int at)
    {
        const auto last = static_cast<size_t> (at + changeBlock - 1);
        const auto first = static_cast<size_t> (at - 1);
        const auto energy = squareSums[last] - squareSums[first];
        return energy > 2.0 * silenceMeanSquare * changeBlock &&
               differenceSums[last] - differenceSums[first] > changeShare * energy;
    };
    const int earliest = whole + 2;
    const int newest = count - changeBlock;
    int at = newest;
    while (at >= earliest && !breaks (at))
        at -= onsetStep;
    if (at < earliest)
        return 0;
    const int runEnd = at;
    while (at >= earliest && breaks (at))
        at -= onsetStep;
    if (at < earliest)
        return runEnd == newest ? 0 : runEnd + onsetStep;
    return runEnd == newest ? at + onsetStep + changeBlock : runEnd + onsetStep;
}

void TunerEstimator::computeNsdf (const float* x, int n, int maxLag)
{
    std::fill (spectrum.begin(), spectrum.end(), 0.0f);
    std::copy (x, x + n, spectrum.begin());
    fft->performRealOnlyForwardTransform (spectrum.data());
    const int size = 1 << fftOrder;
    for (int bin = 0; bin <= size / 2; ++bin)
    {
        const auto re = spectrum[static_cast<size_t> (2 * bin)];
        const auto im = spectrum[static_cast<size_t> (2 * bin + 1)];
        spectrum[static_cast<size_t> (2 * bin)] = re * re + im * im;
        spectrum[static_cast<size_t> (2 * bin + 1)] = 0.0f;
    }
    for (int bin = size / 2 + 1; bin < size; ++bin)
    {
        spectrum[static_cast<size_t> (2 * bin)] = spectrum[static_cast<size_t> (2 * (size - bin))];
        spectrum[static_cast<size_t> (2 * bin + 1)] = 0.0f;
    }
    fft->performRealOnlyInverseTransform (spectrum.data());

    // The transform's scale is the library's business; lag 0 is the energy.
    double energy = 0.0;
    for (int i = 0; i < n; ++i)
        energy += static_cast<double> (x[i]) * static_cast<double> (x[i]);
    const double scale = spectrum[0] != 0.0f ? energy / static_cast<double> (spectrum[0]) : 0.0;

    double squares = 2.0 * energy; // sum of x[t]^2 + x[t + lag]^2 over the overlap
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        if (lag > 0)
        {
            const auto leaving = static_cast<double> (x[lag - 1]);
            const auto entering = static_cast<double> (x[n - lag]);
            squares -= leaving * leaving + entering * entering;
        }
        const double correlation = scale * static_cast<double> (spectrum[static_cast<size_t> (lag)]);
        nsdf[static_cast<size_t> (lag)] = squares > 1e-20 ? 2.0 * correlation / squares : 0.0;
    }
}

double TunerEstimator::nsdfAt (const float* x, int n, int lag) noexcept
{
    double correlation = 0.0, squares = 0.0;
    for (int t = 0; t + lag < n; ++t)
    {
        const double a = x[t], b = x[t + lag];
        correlation += a * b;
        squares += a * a + b * b;
    }
    return squares > 1e-20 ? 2.0 * correlation / squares : 0.0;
}

int TunerEstimator::peakIn (int from, int to) const noexcept
{
    int best = from;
    for (int lag = from + 1; lag <= to; ++lag)
        if (nsdf[static_cast<size_t> (lag)] > nsdf[static_cast<size_t> (best)])
            best = lag;
    return best;
}

double TunerEstimator::refinePeriod (const float* x, int n, double period) const noexcept
{
    // Walk out in multiples of the period; each step's error is small against
    // a quarter period at the next multiple, so the right peak is always found.
    const int reach = n / 2;
    int multiple = 1;
    int lag = static_cast<int> (std::lround (period));
    while (multiple * 4 * period + period * 0.5 < reach)
    {
        multiple *= 4;
        const auto expected = multiple * period;
        const auto half = std::max (1, static_cast<int> (period * 0.25));
        lag = peakIn (std::max (1, static_cast<int> (expected) - half),
                      std::min (reach, static_cast<int> (expected) + half));
        const auto offset = vertexOffset (nsdf[static_cast<size_t> (lag - 1)], nsdf[static_cast<size_t> (lag)],
                                          nsdf[static_cast<size_t> (lag + 1)]);
        period = (lag + offset) / multiple;
    }
    // The last vertex again from exact sums.
    const auto offset = vertexOffset (nsdfAt (x, n, lag - 1), nsdfAt (x, n, lag), nsdfAt (x, n, lag + 1));
    return (lag + offset) / multiple;
}

PitchReading TunerEstimator::estimate (const float* samples, int count, std::uint64_t newest)
{
    if (fft == nullptr)
        return {};
    count = static_cast<int> (
        std::min<std::uint64_t> (static_cast<std::uint64_t> (std::clamp (count, 0, windowSize)), newest));
    const auto first = newest - static_cast<std::uint64_t> (count);

    // The start of the note: the newest pick seen in this window, or the one
    // remembered from earlier windows, whichever is later.
    int start = std::max (segmentStart (samples, count), noteChange (samples, count));
    if (start > 0)
    {
        const auto detected = first + static_cast<std::uint64_t> (start);
        if (detected > noteStart + newPickDistance)
        {
            heldFrequency = 0.0;
            heldFrames = 0;
        }
        noteStart = std::max (noteStart, detected);
    }
    if (noteStart > first)
        start = static_cast<int> (std::min<std::uint64_t> (noteStart - first, static_cast<std::uint64_t> (count)));
    const float* x = samples + start;
    const int n = count - start;

    const int shortestLag = static_cast<int> (std::floor (rate / highestHz));
    const int longestLag = std::min (static_cast<int> (std::ceil (rate / lowestHz)) + 2, n / 2);
    if (longestLag <= shortestLag + 2 || meanSquare (x, n) < silenceMeanSquare)
    {
        heldFrequency = 0.0;
        heldFrames = 0;
        return {};
    }
    computeNsdf (x, n, n / 2 + 1);

    // The peak of each positive lobe after the first zero crossing.
    struct Peak
    {
        int lag;
        double value;
    };
    Peak peaks[64];
    int numPeaks = 0;
    double highest = 0.0;
    int lag = 1;
    while (lag < longestLag && nsdf[static_cast<size_t> (lag)] > 0.0)
        ++lag;
    while (lag < longestLag && numPeaks < 64)
    {
        while (lag < longestLag && nsdf[static_cast<size_t> (lag)] <= 0.0)
            ++lag;
        int best = lag;
        while (lag < longestLag && nsdf[static_cast<size_t> (lag)] > 0.0)
        {
            if (nsdf[static_cast<size_t> (lag)] > nsdf[static_cast<size_t> (best)])
                best = lag;
            ++lag;
        }
        // A lobe cut off by the search range counts only once it has turned down.
        if (best >= shortestLag && best < longestLag - 1 && nsdf[static_cast<size_t> (best)] > 0.0)
        {
            // Compared at the vertex: a sharp peak falls between lags.
            const auto value = vertexValue (nsdf[static_cast<size_t> (best - 1)], nsdf[static_cast<size_t> (best)],
                                            nsdf[static_cast<size_t> (best + 1)]);
            peaks[numPeaks++] = { best, value };
            highest = std::max (highest, value);
        }
    }
    if (highest < minimumClarity)
    {
        heldFrequency = 0.0;
        heldFrames = 0;
        return {};
    }
    const Peak* chosen = peaks;
    while (chosen->value < firstPeakShare * highest)
        ++chosen;

    auto vertexAt = [this] (int at)
    {
        return at + vertexOffset (nsdf[static_cast<size_t> (at - 1)], nsdf[static_cast<size_t> (at)],
                                  nsdf[static_cast<size_t> (at + 1)]);
    };
    double period = vertexAt (chosen->lag);
    double clarity = chosen->value;

    if (heldFrequency > 0.0 && heldFrames >= framesBeforeHolding)
    {
        const double heldPeriod = rate / heldFrequency;
        const double octaves = std::log2 (period / heldPeriod);
        const double nearest = std::round (octaves);
        if (nearest != 0.0 && std::abs (nearest) <= 2.0 && std::abs (octaves - nearest) < 0.05 &&
            heldPeriod + 2.0 < longestLag)
        {
            const int around = static_cast<int> (std::lround (heldPeriod));
            const int span = std::max (1, static_cast<int> (heldPeriod * 0.03));
            const int held = peakIn (std::max (2, around - span), around + span);
            if (vertexValue (nsdf[static_cast<size_t> (held - 1)], nsdf[static_cast<size_t> (held)],
                             nsdf[static_cast<size_t> (held + 1)]) >= heldOctaveShare * highest)
            {
                period = vertexAt (held);
                clarity = vertexValue (nsdf[static_cast<size_t> (held - 1)], nsdf[static_cast<size_t> (held)],
                                       nsdf[static_cast<size_t> (held + 1)]);
            }
        }
    }

    period = refinePeriod (x, n, period);
    const double frequency = rate / period;
    if (!(frequency >= lowestHz && frequency <= highestHz))
    {
        heldFrequency = 0.0;
        heldFrames = 0;
        return {};
    }
    const bool sameNote = heldFrequency > 0.0 && std::abs (std::log2 (frequency / heldFrequency)) < 1.0 / 24.0;
    heldFrames = sameNote ? heldFrames + 1 : 1;
    heldFrequency = frequency;
    return { true, frequency, std::clamp (clarity, 0.0, 1.0) };
}
} // namespace cindral::dsp
