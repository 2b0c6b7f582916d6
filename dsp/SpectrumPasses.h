#pragma once

namespace cindral::dsp::passes
{
// The steps around the convolver's complex transforms, on split arrays (real
// parts and imaginary parts apart). Each works on a range [first, last) of
// its index, so that a large transform's work can be cut into pieces.
//
// Real spectra are packed as the convolver keeps them: bins 0 .. P-1 of a
// real signal of 2P samples, real parts at [0, P), imaginary parts at
// [P, 2P), the real Nyquist bin in the imaginary place of bin 0.
//
// Twiddles w of a length n: wRe[k] = cos (2 pi k / n), wIm[k] = -sin (2 pi k / n), k < n / 2.

// One radix-2 decimation-in-time pass: `count` spectra of `half` points
// (spectrum r at r * half) join in pairs (g, g + count / 2) into spectra of
// 2 * half points at g * 2 * half. Butterflies u in [first, last) of count * half / 2.
void joinPass (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int count, int half,
               const float* wRe, const float* wIm, int first, int last) noexcept;

// The inverse's radix-2 decimation-in-frequency pass: `count` spectra of
// 2 * half points (spectrum i at i * 2 * half) each split into the spectra of
// their even samples (to i * half) and odd samples (to (i + count) * half),
// with the inverse's twiddles. Butterflies u in [first, last) of count * half.
void splitPass (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int count, int half,
                const float* wRe, const float* wIm, int first, int last) noexcept;

// One real signal x of 2P samples was transformed as the complex signal
// x[2m] + i x[2m + 1] (P points, z): its packed spectrum, bins in [first, last)
// of P, written as spectrum::Table::separatePair writes. `cosines`, `sines`: cos and sin
// (2 pi k / 2P), k < P.
void unpackSingle (const float* zRe, const float* zIm, int p, const float* cosines, const float* sines, float* x,
                   int stride, int first, int last) noexcept;

// The reverse: the P-point spectrum whose unscaled inverse is 2P times
// y[2m] + i y[2m + 1], for the packed spectrum y.
void packSingle (const float* y, int p, const float* cosines, const float* sines, float* zRe, float* zIm, int first,
                 int last) noexcept;
} // namespace cindral::dsp::passes
