#include "dsp/capture/CaptureKernelSets.h"

#include <emmintrin.h>
#include <initializer_list>

// The baseline x86-64 build (SSE2, which every x86-64 processor has).
namespace cindral::dsp::capture::baseline
{
namespace
{
    // tanh over four lanes: e / (e + 2) with e = e^2|x| - 1, the sign put back.
    // e^y - 1 for 0 <= y <= 18 as y = k ln 2 + r, |r| <= ln 2 / 2, a degree-8
    // series for e^r - 1 (truncation below 1e-9 relative), then
    // 2^k (e^r - 1) + (2^k - 1), both terms of one sign. Exactly +-1 beyond
    // |x| = 9, where tanh rounds to one in float anyway; NaN stays NaN.
    __m128 tanh4 (__m128 v) noexcept
    {
        const __m128 signBit = _mm_set1_ps (-0.0f);
        const __m128 a = _mm_min_ps (_mm_andnot_ps (signBit, v), _mm_set1_ps (9.0f));
        const __m128 y = _mm_add_ps (a, a);
        const __m128i k = _mm_cvtps_epi32 (_mm_mul_ps (y, _mm_set1_ps (1.44269504f)));
        const __m128 kf = _mm_cvtepi32_ps (k);
        const __m128 r = _mm_sub_ps (_mm_sub_ps (y, _mm_mul_ps (kf, _mm_set1_ps (0.693145752f))),
                                     _mm_mul_ps (kf, _mm_set1_ps (1.42860677e-6f)));
        __m128 p = _mm_set1_ps (1.0f / 40320.0f);
        for (const float c : { 1.0f / 5040.0f, 1.0f / 720.0f, 1.0f / 120.0f, 1.0f / 24.0f, 1.0f / 6.0f, 0.5f, 1.0f })
            p = _mm_add_ps (_mm_mul_ps (p, r), _mm_set1_ps (c));
        const __m128 em1 = _mm_mul_ps (p, r);
        const __m128 scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (k, _mm_set1_epi32 (127)), 23));
        const __m128 e = _mm_add_ps (_mm_mul_ps (scale, em1), _mm_sub_ps (scale, _mm_set1_ps (1.0f)));
        const __m128 t = _mm_or_ps (_mm_div_ps (e, _mm_add_ps (e, _mm_set1_ps (2.0f))), _mm_and_ps (v, signBit));
        const __m128 isNan = _mm_cmpunord_ps (v, v);
        return _mm_or_ps (_mm_and_ps (isNan, v), _mm_andnot_ps (isNan, t));
    }

    template <typename Lanes>
    void overLanes (float* x, int n, Lanes lanes) noexcept
    {
        int i = 0;
        for (; i + 4 <= n; i += 4)
            _mm_storeu_ps (x + i, lanes (_mm_loadu_ps (x + i)));
        if (i < n)
        {
            // The tail through the same lanes, so a value's result never depends on where it falls.
            alignas (16) float tail[4] = {};
            for (int j = 0; j < n - i; ++j)
                tail[j] = x[i + j];
            _mm_store_ps (tail, lanes (_mm_load_ps (tail)));
            for (int j = 0; j < n - i; ++j)
                x[i + j] = tail[j];
        }
    }

    void tanh (float* x, int n) noexcept { overLanes (x, n, tanh4); }

    void sigmoid (float* x, int n) noexcept
    {
        overLanes (x, n,
                   [] (__m128 v)
                   {
                       const __m128 half = _mm_set1_ps (0.5f);
                       return _mm_add_ps (half, _mm_mul_ps (half, tanh4 (_mm_mul_ps (half, v))));
                   });
    }

    void multiplyAdd (float* out, int outStride, const float* w, int rows, int cols, const float* in, int inStride,
                      int n) noexcept
    {
        for (int r = 0; r < rows; ++r)
        {
            float* o = out + r * outStride;
            int t = 0;
            for (; t + 8 <= n; t += 8)
            {
                __m128 acc0 = _mm_loadu_ps (o + t), acc1 = _mm_loadu_ps (o + t + 4);
                for (int c = 0; c < cols; ++c)
                {
                    const __m128 wc = _mm_set1_ps (w[r * cols + c]);
                    const float* x = in + c * inStride + t;
                    acc0 = _mm_add_ps (_mm_mul_ps (wc, _mm_loadu_ps (x)), acc0);
                    acc1 = _mm_add_ps (_mm_mul_ps (wc, _mm_loadu_ps (x + 4)), acc1);
                }
                _mm_storeu_ps (o + t, acc0);
                _mm_storeu_ps (o + t + 4, acc1);
            }
            for (; t < n; ++t)
            {
                float a = o[t];
                for (int c = 0; c < cols; ++c)
                    a = w[r * cols + c] * in[c * inStride + t] + a;
                o[t] = a;
            }
        }
    }
} // namespace

const Kernels kernels{ multiplyAdd, tanh, sigmoid };
} // namespace cindral::dsp::capture::baseline
