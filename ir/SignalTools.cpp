/*
 * Designs minimum-phase FIR filters from a magnitude curve and convolves sample vectors. The
 * filter design goes through the cepstrum: log magnitude, inverse transform, folding, forward
 * transform, exponential and a last inverse transform. Convolution picks a direct or an FFT method
 * by the shorter input's length. Both paths pad to a power of two and keep no state between calls.
 */
#include "ir/SignalTools.h"

#include "dsp/DspMath.h"
#include "ir/Fft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace cindral::ir
{
namespace
{
    using dsp::pi;

    using Complex = std::complex<float>;

    // Both inputs must be non-empty, or the unsigned length could wrap around; convolve checks
    // this first.
    std::vector<float> convolveDirect (const std::vector<float>& a, const std::vector<float>& b)
    {
        std::vector<float> out (a.size() + b.size() - 1, 0.0f);
        for (size_t i = 0; i < a.size(); ++i)
            for (size_t j = 0; j < b.size(); ++j)
                out[i + j] += a[i] * b[j];
        return out;
    }

    std::vector<float> convolveFft (const std::vector<float>& a, const std::vector<float>& b)
    {
        const size_t outLength = a.size() + b.size() - 1;
        // The transform must hold the whole result, or its tail would wrap onto the start: lengths
        // 100 and 1000 give 1099 samples and a size of 2048.
        const int size = nextPowerOfTwo (static_cast<int> (outLength));
        const auto fft = makeFft (fftOrder (size));
        const auto usize = static_cast<size_t> (size);

        // Real-only transforms work in place on 2 * size floats.
        std::vector<float> fa (2 * usize, 0.0f), fb (2 * usize, 0.0f);
        std::copy (a.begin(), a.end(), fa.begin());
        std::copy (b.begin(), b.end(), fb.begin());
        fft->performRealOnlyForwardTransform (fa.data(), true);
        fft->performRealOnlyForwardTransform (fb.data(), true);

        auto* ca = reinterpret_cast<Complex*> (fa.data());
        const auto* cb = reinterpret_cast<const Complex*> (fb.data());
        // For real signals the bins from 0 to size / 2 determine the rest, so only these are
        // multiplied.
        for (size_t k = 0; k <= usize / 2; ++k)
            ca[k] *= cb[k];

        fft->performRealOnlyInverseTransform (fa.data());
        fa.resize (outLength);
        return fa;
    }
} // namespace

// Returns 1 for n of 1 or less. n must not exceed 2^30, the largest power of two an int holds.
int nextPowerOfTwo (int n) noexcept
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

std::vector<float> minimumPhaseFir (const MagnitudeFunction& magnitude, double sampleRate, int n)
{
    if (n <= 0)
        return {};

    // A grid at least eight times the filter length keeps time aliasing of the cepstrum small; n =
    // 500 gives 4096.
    const int m = nextPowerOfTwo (8 * n);
    const auto um = static_cast<size_t> (m);
    const auto fft = makeFft (fftOrder (m));

    // Log magnitude on the full, symmetric grid.
    std::vector<Complex> spectrum (um), cepstrum (um);
    for (int j = 0; j <= m / 2; ++j)
    {
        const double f = j * sampleRate / m;
        // The floor of 1e-6 keeps a zero magnitude from becoming minus infinity, which the
        // transform would spread to every bin.
        const auto logMagnitude = static_cast<float> (std::log (std::max (magnitude (f), 1.0e-6)));
        spectrum[static_cast<size_t> (j)] = logMagnitude;
        // Bins 0 and m / 2 have no mirror image; the symmetry of the others is what makes the
        // cepstrum real.
        if (j > 0 && j < m / 2)
            spectrum[static_cast<size_t> (m - j)] = logMagnitude;
    }

    fft->perform (spectrum.data(), cepstrum.data(), true);

    // Fold the real cepstrum onto positive quefrencies: the causal, minimum-phase part.
    for (int k = 1; k < m / 2; ++k)
        cepstrum[static_cast<size_t> (k)] *= 2.0f;
    for (int k = m / 2 + 1; k < m; ++k)
        cepstrum[static_cast<size_t> (k)] = 0.0f;

    fft->perform (cepstrum.data(), spectrum.data(), false);
    // The exponential turns log magnitude and phase back into a complex spectrum.
    for (auto& bin : spectrum)
        bin = std::exp (bin);

    std::vector<Complex> impulse (um);
    fft->perform (spectrum.data(), impulse.data(), true);

    std::vector<float> fir (static_cast<size_t> (n));
    for (size_t k = 0; k < fir.size(); ++k)
        fir[k] = impulse[k].real();

    // An eighth of the length, but at least 8 samples: n = 512 fades over 64, n = 40 over 8. The
    // max below covers filters shorter than the fade, which start partway down the curve.
    const int fade = n / 8 >= 9 ? n / 8 : 8;
    for (int k = std::max (0, n - fade); k < n; ++k)
        fir[static_cast<size_t> (k)] *= static_cast<float> ((std::cos ((k - (n - fade)) * pi / fade) + 1.0) / 2.0);

    return fir;
}

std::vector<float> convolve (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.empty() || b.empty())
        return {};
    // With 64 or fewer samples in the shorter input, the direct double loop is used and no
    // transform is set up.
    if (std::min (a.size(), b.size()) > 64)
        return convolveFft (a, b);
    return convolveDirect (a, b);
}
} // namespace cindral::ir
