/*
 * Scalar loops that merge or split half-length spectra and convert between a P-point complex
 * spectrum and the packed spectrum of 2P real samples. The two passes turn a flat butterfly index
 * into a block and an offset, then hand each run inside one block to joinRange or splitRange.
 * Distinct ranges of one step write distinct outputs, so its pieces can run in any order, but they
 * read beyond their own range, so the whole source must be ready first.
 */
#include "dsp/SpectrumPasses.h"

#include "dsp/SpectrumMath.h"

#include <algorithm>

namespace cindral::dsp::passes
{
namespace
{
    // X[k] = E[k] + w[k] O[k] and X[k + half] = E[k] - w[k] O[k].
    void joinRange (const float* __restrict er, const float* __restrict ei, const float* __restrict orr,
                    const float* __restrict oi, float* __restrict lowRe, float* __restrict lowIm,
                    float* __restrict highRe, float* __restrict highIm, const float* __restrict wRe,
                    const float* __restrict wIm, int k0, int k1) noexcept
    {
        // Source and destination must not overlap, as __restrict promises. k indexes the twiddles
        // directly, so they must be those of length 2 * half.
        for (int k = k0; k < k1; ++k)
        {
            const float tr = wRe[k] * orr[k] - wIm[k] * oi[k];
            const float ti = wRe[k] * oi[k] + wIm[k] * orr[k];
            lowRe[k] = er[k] + tr;
            lowIm[k] = ei[k] + ti;
            highRe[k] = er[k] - tr;
            highIm[k] = ei[k] - ti;
        }
    }

    // E'[k] = X[k] + X[k + half] and O'[k] = (X[k] - X[k + half]) conj (w[k]).
    void splitRange (const float* __restrict lowRe, const float* __restrict lowIm, const float* __restrict highRe,
                     const float* __restrict highIm, float* __restrict er, float* __restrict ei, float* __restrict orr,
                     float* __restrict oi, const float* __restrict wRe, const float* __restrict wIm, int k0,
                     int k1) noexcept
    {
        for (int k = k0; k < k1; ++k)
        {
            er[k] = lowRe[k] + highRe[k];
            ei[k] = lowIm[k] + highIm[k];
            // Nothing is halved here, so a join followed by a split with the same twiddles returns
            // the input doubled.
            const float dr = lowRe[k] - highRe[k], di = lowIm[k] - highIm[k];
            orr[k] = dr * wRe[k] + di * wIm[k];
            oi[k] = di * wRe[k] - dr * wIm[k];
        }
    }
} // namespace

void joinPass (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int count, int half,
               const float* wRe, const float* wIm, int first, int last) noexcept
{
    const int pairs = count / 2;
    for (int u = first; u < last;)
    {
        const int g = u / half, k0 = u % half;
        // A run stops at its block's end. With half = 4 and the range [6, 12), the first run is
        // block 1, k 2..3, and the next is block 2, k 0..3.
        const int k1 = std::min (half, k0 + (last - u));
        float* lowRe = dstRe + g * 2 * half;
        float* lowIm = dstIm + g * 2 * half;
        joinRange (srcRe + g * half, srcIm + g * half, srcRe + (g + pairs) * half, srcIm + (g + pairs) * half, lowRe,
                   lowIm, lowRe + half, lowIm + half, wRe, wIm, k0, k1);
        u += k1 - k0;
    }
}

void splitPass (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int count, int half,
                const float* wRe, const float* wIm, int first, int last) noexcept
{
    for (int u = first; u < last;)
    {
        const int i = u / half, k0 = u % half;
        const int k1 = std::min (half, k0 + (last - u));
        const float* lowRe = srcRe + i * 2 * half;
        const float* lowIm = srcIm + i * 2 * half;
        splitRange (lowRe, lowIm, lowRe + half, lowIm + half, dstRe + i * half, dstIm + i * half,
                    dstRe + (i + count) * half, dstIm + (i + count) * half, wRe, wIm, k0, k1);
        u += k1 - k0;
    }
}

void unpackSingle (const float* __restrict zRe, const float* __restrict zIm, int p, const float* __restrict cosines,
                   const float* __restrict sines, float* __restrict x, int stride, int first, int last) noexcept
{
    constexpr int im = spectrum::tileBins;
    if (first == 0)
    {
        // Bin 0 has no mirror at p - k, which would read past the array. Its even and odd sums are
        // zRe[0] and zIm[0]: z = 2 + i gives DC 3 and Nyquist 1.
        x[0] = zRe[0] + zIm[0];
        x[im] = zRe[0] - zIm[0];
        first = 1;
    }
    for (int k = first; k < last;)
    {
        const int tile = k / spectrum::tileBins, end = std::min (last, (tile + 1) * spectrum::tileBins);
        // Takes off the bins of earlier tiles so that k can index directly: with stride 128, bin
        // 40 is in tile 1, and 96 + 40 = 136 is 128 + 8.
        float* __restrict xRe = x + tile * (stride - spectrum::tileBins);
        for (; k < end; ++k)
        {
            const float zr = zRe[k], zi = zIm[k], mr = zRe[p - k], mi = zIm[p - k];
            // Splits z into the spectra E of the even samples and O of the odd ones, by z[k] and
            // the conjugate of z[p - k]. The bin is then E + O (c - i s).
            const float er = 0.5f * (zr + mr), ei = 0.5f * (zi - mi);
            const float orr = 0.5f * (zi + mi), oi = 0.5f * (mr - zr);
            const float c = cosines[k], s = sines[k];
            xRe[k] = er + orr * c + oi * s;
            xRe[k + im] = ei + oi * c - orr * s;
        }
    }
}

void packSingle (const float* __restrict y, int p, const float* __restrict cosines, const float* __restrict sines,
                 float* __restrict zRe, float* __restrict zIm, int first, int last) noexcept
{
    if (first == 0)
    {
        // Unhalved, like the loop below: DC 3 and Nyquist 1 give 4 + 2i, twice what unpackSingle
        // started from. This 2 and the P of the unscaled inverse make the factor 2P.
        zRe[0] = y[0] + y[p];
        zIm[0] = y[0] - y[p];
        first = 1;
    }
    for (int k = first; k < last; ++k)
    {
        const float ar = y[k], ai = y[p + k], mr = y[p - k], mi = y[2 * p - k];
        const float sr = ar + mr, si = ai - mi;
        const float dr = ar - mr, di = ai + mi;
        const float c = cosines[k], s = sines[k];
        const float tr = dr * c - di * s, ti = dr * s + di * c;
        // Adds i times the rotated difference, so the odd samples land in the imaginary part of
        // the inverse.
        zRe[k] = sr - ti;
        zIm[k] = si + tr;
    }
}
} // namespace cindral::dsp::passes
