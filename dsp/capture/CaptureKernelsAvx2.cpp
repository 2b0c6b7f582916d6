/*
 * Computes the capture networks' weighted sums, tanh and sigmoid eight floats at a time. tanh8
 * holds the maths, overLanes carries it across an array of any length, and sigmoid is derived from
 * the same tanh8. multiplyAdd works on blocks of rows and frames, then finishes the leftovers one
 * by one with the same rounding. The functions keep no state and are reached through the table at
 * the end.
 */
#include "dsp/capture/CaptureKernelSets.h"

#include <immintrin.h>

// The build for processors with AVX2 and FMA. Only the functions below carry
// the target; they are reached only after the processor was asked
// (CaptureKernels.cpp), so the rest of the binary stays baseline x86-64.
#define CINDRAL_AVX2 __attribute__ ((target ("avx2,fma")))

namespace cindral::dsp::capture::avx2
{
namespace
{
    // The baseline build's tanh over eight lanes, with fused multiply-adds.
    CINDRAL_AVX2 __m256 tanh8 (__m256 v) noexcept
    {
        const __m256 signBit = _mm256_set1_ps (-0.0f);
        // With a NaN operand the minimum returns its second argument, so a NaN lane runs on as 9
        // and is put back by the blend at the end. The clamp also bounds y to 18 and therefore k
        // to 26.
        const __m256 a = _mm256_min_ps (_mm256_andnot_ps (signBit, v), _mm256_set1_ps (9.0f));
        const __m256 y = _mm256_add_ps (a, a);
        const __m256i k = _mm256_cvtps_epi32 (_mm256_mul_ps (y, _mm256_set1_ps (1.44269504f)));
        const __m256 kf = _mm256_cvtepi32_ps (k);
        // ln 2 is split into a coarse part and a small remainder, so that subtracting k ln 2 loses
        // less of r than one rounded constant would.
        const __m256 r = _mm256_fnmadd_ps (kf, _mm256_set1_ps (1.42860677e-6f),
                                           _mm256_fnmadd_ps (kf, _mm256_set1_ps (0.693145752f), y));
        // Horner's scheme from 1/8! down to 1/1!. The series leaves out the constant 1, and the
        // multiplication by r afterwards yields e^r - 1 directly, which keeps precision for small
        // inputs.
        __m256 p = _mm256_set1_ps (1.0f / 40320.0f);
        p = _mm256_fmadd_ps (p, r, _mm256_set1_ps (1.0f / 5040.0f));
        p = _mm256_fmadd_ps (p, r, _mm256_set1_ps (1.0f / 720.0f));
        p = _mm256_fmadd_ps (p, r, _mm256_set1_ps (1.0f / 120.0f));
        p = _mm256_fmadd_ps (p, r, _mm256_set1_ps (1.0f / 24.0f));
        p = _mm256_fmadd_ps (p, r, _mm256_set1_ps (1.0f / 6.0f));
        p = _mm256_fmadd_ps (p, r, _mm256_set1_ps (0.5f));
        p = _mm256_fmadd_ps (p, r, _mm256_set1_ps (1.0f));
        const __m256 em1 = _mm256_mul_ps (p, r);
        // Builds 2^k by writing k + 127 into the float's exponent field: k = 0 gives 1.0, k = 1
        // gives 2.0. With k between 0 and 26 the field cannot overflow.
        const __m256 scale =
            _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (k, _mm256_set1_epi32 (127)), 23));
        // For v = 0.5: y = 1, k = 1, r = 0.30685, em1 = 0.35914, so e = 2 * 0.35914 + 1 = 1.71828
        // and the quotient below is 1.71828 / 3.71828 = 0.46212.
        const __m256 e = _mm256_fmadd_ps (scale, em1, _mm256_sub_ps (scale, _mm256_set1_ps (1.0f)));
        // The quotient is never negative, so OR-ing in the sign bit of v is enough to restore the
        // sign, including that of -0.
        const __m256 t =
            _mm256_or_ps (_mm256_div_ps (e, _mm256_add_ps (e, _mm256_set1_ps (2.0f))), _mm256_and_ps (v, signBit));
        return _mm256_blendv_ps (t, v, _mm256_cmp_ps (v, v, _CMP_UNORD_Q));
    }

    template <typename Lanes>
    CINDRAL_AVX2 void overLanes (float* x, int n, Lanes lanes) noexcept
    {
        int i = 0;
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (x + i, lanes (_mm256_loadu_ps (x + i)));
        if (i < n)
        {
            // The leftover values go through a zero-padded copy, which avoids touching memory past
            // x + n and gives them the same arithmetic as full groups. The results of the padding
            // lanes are dropped.
            alignas (32) float tail[8] = {};
            for (int j = 0; j < n - i; ++j)
                tail[j] = x[i + j];
            _mm256_store_ps (tail, lanes (_mm256_load_ps (tail)));
            for (int j = 0; j < n - i; ++j)
                x[i + j] = tail[j];
        }
    }

    // A function object rather than a plain lambda, with the AVX2 target on its call operator to
    // match overLanes.
    struct Tanh8
    {
        CINDRAL_AVX2 __m256 operator() (__m256 v) const noexcept { return tanh8 (v); }
    };

    struct Sigmoid8
    {
        CINDRAL_AVX2 __m256 operator() (__m256 v) const noexcept
        {
            const __m256 half = _mm256_set1_ps (0.5f);
            // sigmoid(v) = 0.5 + 0.5 tanh(v / 2); v = 1 gives 0.5 + 0.5 * 0.46212 = 0.73106.
            return _mm256_fmadd_ps (half, tanh8 (_mm256_mul_ps (half, v)), half);
        }
    };

    CINDRAL_AVX2 void tanh (float* x, int n) noexcept { overLanes (x, n, Tanh8{}); }

    CINDRAL_AVX2 void sigmoid (float* x, int n) noexcept { overLanes (x, n, Sigmoid8{}); }

    // Four rows by sixteen frames at a time: one pair of frame loads feeds
    // eight accumulators. Every output is out + sum over c in order, one fused
    // multiply-add per term, in the vector groups and in the scalar tails alike.
    CINDRAL_AVX2 void multiplyAdd (float* out, int outStride, const float* w, int rows, int cols, const float* in,
                                   int inStride, int n) noexcept
    {
        int r = 0;
        // With 6 rows and 20 frames, rows 0 to 3 take frames 0 to 15 here and 16 to 19 in the
        // scalar loop; rows 4 and 5 go to the single-row loop below. out must not overlap in, as
        // finished rows are stored before later ones read their input.
        for (; r + 4 <= rows; r += 4)
        {
            float* o0 = out + r * outStride;
            float* o1 = o0 + outStride;
            float* o2 = o1 + outStride;
            float* o3 = o2 + outStride;
            const float* w0 = w + r * cols;
            const float* w1 = w0 + cols;
            const float* w2 = w1 + cols;
            const float* w3 = w2 + cols;
            int t = 0;
            for (; t + 16 <= n; t += 16)
            {
                __m256 a0 = _mm256_loadu_ps (o0 + t), b0 = _mm256_loadu_ps (o0 + t + 8);
                __m256 a1 = _mm256_loadu_ps (o1 + t), b1 = _mm256_loadu_ps (o1 + t + 8);
                __m256 a2 = _mm256_loadu_ps (o2 + t), b2 = _mm256_loadu_ps (o2 + t + 8);
                __m256 a3 = _mm256_loadu_ps (o3 + t), b3 = _mm256_loadu_ps (o3 + t + 8);
                for (int c = 0; c < cols; ++c)
                {
                    const float* x = in + c * inStride + t;
                    const __m256 xa = _mm256_loadu_ps (x), xb = _mm256_loadu_ps (x + 8);
                    __m256 wc = _mm256_broadcast_ss (w0 + c);
                    a0 = _mm256_fmadd_ps (wc, xa, a0);
                    b0 = _mm256_fmadd_ps (wc, xb, b0);
                    wc = _mm256_broadcast_ss (w1 + c);
                    a1 = _mm256_fmadd_ps (wc, xa, a1);
                    b1 = _mm256_fmadd_ps (wc, xb, b1);
                    wc = _mm256_broadcast_ss (w2 + c);
                    a2 = _mm256_fmadd_ps (wc, xa, a2);
                    b2 = _mm256_fmadd_ps (wc, xb, b2);
                    wc = _mm256_broadcast_ss (w3 + c);
                    a3 = _mm256_fmadd_ps (wc, xa, a3);
                    b3 = _mm256_fmadd_ps (wc, xb, b3);
                }
                _mm256_storeu_ps (o0 + t, a0);
                _mm256_storeu_ps (o0 + t + 8, b0);
                _mm256_storeu_ps (o1 + t, a1);
                _mm256_storeu_ps (o1 + t + 8, b1);
                _mm256_storeu_ps (o2 + t, a2);
                _mm256_storeu_ps (o2 + t + 8, b2);
                _mm256_storeu_ps (o3 + t, a3);
                _mm256_storeu_ps (o3 + t + 8, b3);
            }
            // The fused scalar step rounds once per term just as the vector one does. A separate
            // multiply and add could make a frame's value depend on where it falls in a block, and
            // so on how the caller splits the stream.
            for (int i = 0; i < 4; ++i)
                for (int tt = t; tt < n; ++tt)
                {
                    float a = out[(r + i) * outStride + tt];
                    for (int c = 0; c < cols; ++c)
                        a = __builtin_fmaf (w[(r + i) * cols + c], in[c * inStride + tt], a);
                    out[(r + i) * outStride + tt] = a;
                }
        }
        for (; r < rows; ++r)
        {
            float* o = out + r * outStride;
            int t = 0;
            for (; t + 8 <= n; t += 8)
            {
                __m256 acc = _mm256_loadu_ps (o + t);
                for (int c = 0; c < cols; ++c)
                    acc = _mm256_fmadd_ps (_mm256_broadcast_ss (w + r * cols + c),
                                           _mm256_loadu_ps (in + c * inStride + t), acc);
                _mm256_storeu_ps (o + t, acc);
            }
            for (; t < n; ++t)
            {
                float a = o[t];
                for (int c = 0; c < cols; ++c)
                    a = __builtin_fmaf (w[r * cols + c], in[c * inStride + t], a);
                o[t] = a;
            }
        }
    }
} // namespace

// The order must follow the members of Kernels: tanh and sigmoid share a signature, so swapping
// them would still compile. The extern declaration in the included header gives this const object
// external linkage.
const Kernels kernels{ multiplyAdd, tanh, sigmoid };
} // namespace cindral::dsp::capture::avx2
