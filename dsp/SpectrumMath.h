#pragma once

namespace cindral::dsp::spectrum
{
// The length of the direct head (partitions::headTaps; no includes here,
// since the AVX2 build reads this header).
constexpr int headTaps = 64;

// Sets of spectra (the partitions of a kernel channel, the input spectra of
// a size class) are kept in tiles, so that the products of one run of bins
// over all partitions read two contiguous streams: bins [32 t, 32 t + 32) of
// every spectrum of a set are side by side, `tileFloats` floats each (32
// real parts, then 32 imaginary parts), spectrum e of the set at
// t * stride + e * tileFloats, stride = tileFloats times the spectra in the
// set. Bin 0 holds the real DC bin and, in its imaginary place, the real
// Nyquist bin.
constexpr int tileBins = 32;
constexpr int tileFloats = 2 * tileBins;

// Where bin k of a spectrum of a tiled set lives, from the spectrum's own
// start (e * tileFloats); add tileBins for its imaginary part.
constexpr int tiledIndex (int k, int stride) noexcept { return (k / tileBins) * stride + k % tileBins; }

// The partitioned convolver's inner loops, one table per instruction set
// (dsp/SimdDispatch.h chooses).
struct Table
{
    // The products of one period, bin by bin over [first, last) (multiples
    // of tileBins), and what the next one can take from them: y = sum over
    // j < count of h_j x_j and z = sum over j < carried of h_{j+1} x_j
    // (carried is count, where h holds a spectrum beyond those, else
    // count - 1). y and z are plain: real parts at yRe,
    // imaginary parts at yIm. h: spectra in a row of a tiled set (spectrum
    // j at h + j * tileFloats in every tile). x: a tiled ring of `capacity`
    // spectra in which x_j is entry (xFirst + j) mod capacity.
    void (*multiplyPair) (float* yRe, float* yIm, float* zRe, float* zIm, const float* h, int hStride, const float* x,
                          int xStride, int xFirst, int capacity, int count, int carried, int first, int last) noexcept;
    // The period after: y = z + h_0 x_0, x_0 at x in a tiled set.
    void (*finishPair) (float* yRe, float* yIm, const float* zRe, const float* zIm, const float* h, int hStride,
                        const float* x, int xStride, int first, int last) noexcept;
    // The direct head: y[t] = sum over i < headTaps of h[i] x[t - i] for
    // t < n, with x[1 - headTaps .. n - 1] readable.
    void (*headFilter) (float* y, const float* h, const float* x, int n) noexcept;

    // Two real signals a, b of 2P samples were transformed as one complex
    // signal a + i b (2P points, z, real and imaginary parts apart): their
    // packed spectra, bins k in [first, last) of P, each written as one
    // spectrum of a tiled set whose tiles are `stride` floats apart.
    void (*separatePair) (const float* zRe, const float* zIm, int p, float* a, float* b, int stride, int first,
                          int last) noexcept;
    // The reverse, for an inverse transform that yields a + i b, from plain
    // packed spectra a, b (real parts at [0, P), imaginary parts at [P, 2P)).
    void (*combinePair) (const float* a, const float* b, int p, float* zRe, float* zIm, int first, int last) noexcept;

    // The steps around the complex transforms, on split arrays, each over a
    // range [first, last) of its index, so that a large transform's work can
    // be cut into pieces. Twiddles w of a length n: wRe[k] = cos (2 pi k / n),
    // wIm[k] = -sin (2 pi k / n), k < n / 2.
    //
    // One radix-2 decimation-in-time pass: `count` spectra of `half` points
    // (spectrum r at r * half) join in pairs (g, g + count / 2) into spectra of
    // 2 * half points at g * 2 * half. Butterflies u in [first, last) of count * half / 2.
    void (*joinPass) (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int count, int half,
                      const float* wRe, const float* wIm, int first, int last) noexcept;
    // The inverse's radix-2 decimation-in-frequency pass: `count` spectra of
    // 2 * half points (spectrum i at i * 2 * half) each split into the spectra of
    // their even samples (to i * half) and odd samples (to (i + count) * half),
    // with the inverse's twiddles. Butterflies u in [first, last) of count * half.
    void (*splitPass) (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int count, int half,
                       const float* wRe, const float* wIm, int first, int last) noexcept;
    // One real signal x of 2P samples was transformed as the complex signal
    // x[2m] + i x[2m + 1] (P points, z): its packed spectrum, bins in [first, last)
    // of P, written as separatePair writes. `cosines`, `sines`: cos and sin
    // (2 pi k / 2P), k < P.
    void (*unpackSingle) (const float* zRe, const float* zIm, int p, const float* cosines, const float* sines, float* x,
                          int stride, int first, int last) noexcept;
    // The reverse: the P-point spectrum whose unscaled inverse is 2P times
    // y[2m] + i y[2m + 1], for the packed spectrum y (real parts at [0, P),
    // imaginary parts at [P, 2P), the real Nyquist bin in the imaginary place of bin 0).
    void (*packSingle) (const float* y, int p, const float* cosines, const float* sines, float* zRe, float* zIm,
                        int first, int last) noexcept;
};

// Any thread: the table of the instruction set in use (read it while
// preparing; the audio thread keeps the pointer).
const Table& active() noexcept;
const Table& baseline() noexcept;
} // namespace cindral::dsp::spectrum
