#pragma once

// The convolver's inner loops, written once over a vector type and compiled
// once per instruction set: SpectrumMath.cpp (baseline x86-64, four lanes)
// and SpectrumMathAvx2.cpp (AVX2 and FMA, eight lanes). Internal linkage and
// compiler built-ins only, so that no function compiled for AVX2 can be
// merged into the baseline code at link time.
namespace cindral::dsp::spectrum
{
namespace
{
    template <typename Ops>
    struct Kernels
    {
        using F = typename Ops::F;
        static constexpr int lanes = Ops::lanes;

        static F load (const float* p) noexcept
        {
            F v;
            __builtin_memcpy (&v, p, sizeof (v));
            return v;
        }
        static void store (float* p, F v) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }
        static F splat (float v) noexcept { return F{} + v; }

        // Keeps a loaded vector in a register: left to itself, the compiler
        // folds each use of a vector into its multiply-add as another load,
        // and the loads, not the multiply-adds, then set the pace.
        static F loaded (const float* p) noexcept
        {
            F v = load (p);
            asm("" : "+x"(v));
            return v;
        }

        // Products of two periods in one pass. With x_j = X[t - j], period t
        // needs y = sum over j of h_j x_j, and period t + 1 needs h_0 X[t + 1]
        // plus z = sum over j of h_{j+1} x_j, which X[t + 1] does not enter:
        // one pass over the x_j makes both, and the next period only adds
        // its own first product (finishPair). Each x_j and each h_j is then
        // loaded once for two multiply-adds, and the loads, not the
        // multiply-adds, set the pace of this loop.
        // Real and imaginary parts keep two sums each, the cross terms
        // apart, so that every sum takes one multiply-add per entry.
        struct PairSums
        {
            F yRe, yReCross, yIm, yImCross, zRe, zReCross, zIm, zImCross;
        };

        static void addProduct (F& re, F& reCross, F& im, F& imCross, F a, F ai, F c, F ci) noexcept
        {
            re = Ops::madd (a, c, re);
            reCross = Ops::madd (ai, ci, reCross);
            im = Ops::madd (a, ci, im);
            imCross = Ops::madd (ai, c, imCross);
        }

        // One run of a vector of bins over `count` entries of x in a row;
        // hRe, hIm hold h_j (of the entry at x), h points at it.
        static void pairRun (PairSums& s, F& hRe, F& hIm, const float*& h, const float* x, int count) noexcept
        {
            for (int j = 0; j < count; ++j, h += tileFloats, x += tileFloats)
            {
                const F c = loaded (x), ci = loaded (x + tileBins);
                const F a = loaded (h + tileFloats), ai = loaded (h + tileFloats + tileBins);
                addProduct (s.yRe, s.yReCross, s.yIm, s.yImCross, hRe, hIm, c, ci);
                addProduct (s.zRe, s.zReCross, s.zIm, s.zImCross, a, ai, c, ci);
                hRe = a;
                hIm = ai;
            }
        }

        static const float* entryOf (const float* x, int first, int j, int capacity) noexcept
        {
            const int entry = first + j < capacity ? first + j : first + j - capacity;
            return x + entry * tileFloats;
        }

        static void multiplyPair (float* yRe, float* yIm, float* zRe, float* zIm, const float* h, int hStride,
                                  const float* x, int xStride, int xFirst, int capacity, int count, int carried,
                                  int first, int last) noexcept
        {
            // The ring's entries from xFirst to its end, then from its start.
            const int beforeWrap = carried < capacity - xFirst ? carried : capacity - xFirst;
            for (int b = first; b < last; b += tileBins)
            {
                const int tile = b / tileBins;
                const float* ht = h + static_cast<long> (tile) * hStride;
                const float* xt = x + static_cast<long> (tile) * xStride;
                for (int r = 0; r < tileBins; r += lanes)
                {
                    PairSums s{};
                    F hRe = loaded (ht + r), hIm = loaded (ht + r + tileBins);
                    const float* hj = ht + r;
                    pairRun (s, hRe, hIm, hj, xt + static_cast<long> (xFirst) * tileFloats + r, beforeWrap);
                    pairRun (s, hRe, hIm, hj, xt + r, carried - beforeWrap);
                    if (carried < count)
                    {
                        // The last entry meets the last partition, with nothing after it.
                        const float* xj = entryOf (xt + r, xFirst, count - 1, capacity);
                        addProduct (s.yRe, s.yReCross, s.yIm, s.yImCross, hRe, hIm, loaded (xj),
                                    loaded (xj + tileBins));
                    }
                    const int at = b + r;
                    store (yRe + at, s.yRe - s.yReCross);
                    store (yIm + at, s.yIm + s.yImCross);
                    store (zRe + at, s.zRe - s.zReCross);
                    store (zIm + at, s.zIm + s.zImCross);
                    if (at == 0)
                    {
                        // Bin 0 holds two real bins, DC and Nyquist, that do
                        // not mix: the sums kept apart in lane 0 are theirs.
                        yRe[0] = s.yRe[0];
                        yIm[0] = s.yReCross[0];
                        zRe[0] = s.zRe[0];
                        zIm[0] = s.zReCross[0];
                    }
                }
            }
        }

        static void finishPair (float* yRe, float* yIm, const float* zRe, const float* zIm, const float* h, int hStride,
                                const float* x, int xStride, int first, int last) noexcept
        {
            for (int b = first; b < last; b += tileBins)
            {
                const int tile = b / tileBins;
                const float* ht = h + static_cast<long> (tile) * hStride;
                const float* xt = x + static_cast<long> (tile) * xStride;
                for (int r = 0; r < tileBins; r += lanes)
                {
                    const F a = load (ht + r), ai = load (ht + tileBins + r);
                    const F c = load (xt + r), ci = load (xt + tileBins + r);
                    const int at = b + r;
                    F re = load (zRe + at), im = load (zIm + at);
                    re = Ops::madd (a, c, re);
                    im = Ops::madd (a, ci, im);
                    re = Ops::madd (-ai, ci, re);
                    im = Ops::madd (ai, c, im);
                    store (yRe + at, re);
                    store (yIm + at, im);
                }
            }
            if (first == 0)
            {
                yRe[0] = zRe[0] + h[0] * x[0];
                yIm[0] = zIm[0] + h[tileBins] * x[tileBins];
            }
        }

        // The input spectra of two real channels a, b transformed as one
        // complex signal z = a + i b (2P points), and the reverse for the
        // inverse: plain loops the compiler vectorises for each instruction set.
        static void separatePair (const float* __restrict zRe, const float* __restrict zIm, int p, float* __restrict a,
                                  float* __restrict b, int stride, int first, int last) noexcept
        {
            constexpr int im = tileBins;
            if (first == 0)
            {
                a[0] = zRe[0];
                a[im] = zRe[p];
                b[0] = zIm[0];
                b[im] = zIm[p];
                first = 1;
            }
            const int n = 2 * p;
            for (int k = first; k < last;)
            {
                // One tile at a time, so that the loop runs over contiguous outputs.
                const int tile = k / tileBins, tileEnd = (tile + 1) * tileBins, end = last < tileEnd ? last : tileEnd;
                const int shift = tile * (stride - tileBins);
                float* __restrict aRe = a + shift;
                float* __restrict bRe = b + shift;
                for (; k < end; ++k)
                {
                    const float zr = zRe[k], zi = zIm[k], mr = zRe[n - k], mi = zIm[n - k];
                    aRe[k] = 0.5f * (zr + mr);
                    aRe[k + im] = 0.5f * (zi - mi);
                    bRe[k] = 0.5f * (zi + mi);
                    bRe[k + im] = 0.5f * (mr - zr);
                }
            }
        }

        static void combinePair (const float* __restrict a, const float* __restrict b, int p, float* __restrict zRe,
                                 float* __restrict zIm, int first, int last) noexcept
        {
            if (first == 0)
            {
                zRe[0] = a[0];
                zIm[0] = b[0];
                zRe[p] = a[p];
                zIm[p] = b[p];
                first = 1;
            }
            const int n = 2 * p;
            for (int k = first; k < last; ++k)
            {
                const float ar = a[k], ai = a[p + k], br = b[k], bi = b[p + k];
                zRe[k] = ar - bi;
                zIm[k] = ai + br;
                zRe[n - k] = ar + bi;
                zIm[n - k] = br - ai;
            }
        }

        // The steps around the complex transforms (see Table): plain loops
        // the compiler vectorises for each instruction set.
        // X[k] = E[k] + w[k] O[k] and X[k + half] = E[k] - w[k] O[k].
        static void joinRange (const float* __restrict er, const float* __restrict ei, const float* __restrict orr,
                               const float* __restrict oi, float* __restrict lowRe, float* __restrict lowIm,
                               float* __restrict highRe, float* __restrict highIm, const float* __restrict wRe,
                               const float* __restrict wIm, int k0, int k1) noexcept
        {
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
        static void splitRange (const float* __restrict lowRe, const float* __restrict lowIm,
                                const float* __restrict highRe, const float* __restrict highIm, float* __restrict er,
                                float* __restrict ei, float* __restrict orr, float* __restrict oi,
                                const float* __restrict wRe, const float* __restrict wIm, int k0, int k1) noexcept
        {
            for (int k = k0; k < k1; ++k)
            {
                er[k] = lowRe[k] + highRe[k];
                ei[k] = lowIm[k] + highIm[k];
                const float dr = lowRe[k] - highRe[k], di = lowIm[k] - highIm[k];
                orr[k] = dr * wRe[k] + di * wIm[k];
                oi[k] = di * wRe[k] - dr * wIm[k];
            }
        }

        static void joinPass (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int count, int half,
                              const float* wRe, const float* wIm, int first, int last) noexcept
        {
            const int pairs = count / 2;
            for (int u = first; u < last;)
            {
                const int g = u / half, k0 = u % half;
                const int k1 = half < k0 + (last - u) ? half : k0 + (last - u);
                float* lowRe = dstRe + g * 2 * half;
                float* lowIm = dstIm + g * 2 * half;
                joinRange (srcRe + g * half, srcIm + g * half, srcRe + (g + pairs) * half, srcIm + (g + pairs) * half,
                           lowRe, lowIm, lowRe + half, lowIm + half, wRe, wIm, k0, k1);
                u += k1 - k0;
            }
        }

        static void splitPass (const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int count, int half,
                               const float* wRe, const float* wIm, int first, int last) noexcept
        {
            for (int u = first; u < last;)
            {
                const int i = u / half, k0 = u % half;
                const int k1 = half < k0 + (last - u) ? half : k0 + (last - u);
                const float* lowRe = srcRe + i * 2 * half;
                const float* lowIm = srcIm + i * 2 * half;
                splitRange (lowRe, lowIm, lowRe + half, lowIm + half, dstRe + i * half, dstIm + i * half,
                            dstRe + (i + count) * half, dstIm + (i + count) * half, wRe, wIm, k0, k1);
                u += k1 - k0;
            }
        }

        static void unpackSingle (const float* __restrict zRe, const float* __restrict zIm, int p,
                                  const float* __restrict cosines, const float* __restrict sines, float* __restrict x,
                                  int stride, int first, int last) noexcept
        {
            constexpr int im = tileBins;
            if (first == 0)
            {
                x[0] = zRe[0] + zIm[0];
                x[im] = zRe[0] - zIm[0];
                first = 1;
            }
            for (int k = first; k < last;)
            {
                const int tile = k / tileBins, tileEnd = (tile + 1) * tileBins, end = last < tileEnd ? last : tileEnd;
                float* __restrict xRe = x + tile * (stride - tileBins);
                for (; k < end; ++k)
                {
                    const float zr = zRe[k], zi = zIm[k], mr = zRe[p - k], mi = zIm[p - k];
                    const float er = 0.5f * (zr + mr), ei = 0.5f * (zi - mi);
                    const float orr = 0.5f * (zi + mi), oi = 0.5f * (mr - zr);
                    const float c = cosines[k], s = sines[k];
                    xRe[k] = er + orr * c + oi * s;
                    xRe[k + im] = ei + oi * c - orr * s;
                }
            }
        }

        static void packSingle (const float* __restrict y, int p, const float* __restrict cosines,
                                const float* __restrict sines, float* __restrict zRe, float* __restrict zIm, int first,
                                int last) noexcept
        {
            if (first == 0)
            {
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
                zRe[k] = sr - ti;
                zIm[k] = si + tr;
            }
        }

        // The direct head, y[t] = sum over i < headTaps of h[i] x[t - i], in
        // blocks of a few vectors of outputs. The taps of one residue r modulo
        // the lanes, four at a time, stay in registers as broadcasts, and each
        // vector of x they meet is loaded once for all of them: x[t + L m - r]
        // is the input of tap L q + r in output vector m + q. So a block loads
        // about a third of the vectors it would otherwise. Eight-lane code
        // only: with four lanes the compiler spills this form, and
        // classicHead below is faster.
        static constexpr int headVectors = 8;
        static constexpr int headBlock = headVectors * lanes;
        static constexpr int tapGroup = 4;
        static constexpr int tapRows = headTaps / lanes;
        static_assert (tapRows % tapGroup == 0);

        // The taps of group q0 meeting input vector m (of residue r), j from
        // the group's last tap down to its first.
        template <int M, int Q0, int J>
        [[gnu::always_inline]] static void headMeet (F* y, const F* taps, F column) noexcept
        {
            if constexpr (J >= 0)
            {
                constexpr int u = M + Q0 + J;
                if constexpr (u >= 0 && u < headVectors)
                    y[u] = Ops::madd (taps[J], column, y[u]);
                headMeet<M, Q0, J - 1> (y, taps, column);
            }
        }

        template <int R, int Q0, int M>
        [[gnu::always_inline]] static void headColumns (F* y, const F* taps, const float* x) noexcept
        {
            if constexpr (M + Q0 < headVectors)
            {
                headMeet<M, Q0, tapGroup - 1> (y, taps, load (x + lanes * M - R));
                headColumns<R, Q0, M + 1> (y, taps, x);
            }
        }

        template <int R, int Q0>
        [[gnu::always_inline]] static void headGroups (F* y, const float* h, const float* x) noexcept
        {
            if constexpr (R < lanes)
            {
                if constexpr (Q0 < tapRows)
                {
                    // Groups meet some of the same vectors of x, and every
                    // block the same taps; left to itself, the compiler keeps
                    // those from one group or block to the next, and runs out
                    // of registers. Opaque pointers keep each group's own.
                    const float* input = x;
                    const float* row = h;
                    asm("" : "+r"(input), "+r"(row));
                    F taps[tapGroup];
                    for (int j = 0; j < tapGroup; ++j)
                        taps[j] = splat (row[lanes * (Q0 + j) + R]);
                    headColumns<R, Q0, -(Q0 + tapGroup - 1)> (y, taps, input);
                    headGroups<R, Q0 + tapGroup> (y, h, x);
                }
                else
                    headGroups<R + 1, 0> (y, h, x);
            }
        }

        // One block of outputs y[0, headBlock) from x[1 - headTaps, headBlock),
        // the sums in registers throughout (hence inlined all the way).
        [[gnu::always_inline]] static void headBlockAt (float* y, const float* h, const float* x) noexcept
        {
            F sums[headVectors] = {};
            headGroups<0, 0> (sums, h, x);
            for (int u = 0; u < headVectors; ++u)
                store (y + u * lanes, sums[u]);
        }

        static void headFilter (float* y, const float* h, const float* x, int n) noexcept
        {
            if constexpr (lanes != 8)
                classicHead (y, h, x, n);
            else
            {
                int t = 0;
                for (; t + headBlock <= n; t += headBlock)
                    headBlockAt (y + t, h, x + t);
                if (t == n)
                    return;
                // The rest as one more block over a copy padded with silence:
                // every output comes from the same sums in the same order, so
                // the output does not depend on where a call's samples fall.
                const int rest = n - t;
                constexpr unsigned padded = headTaps + headBlock, block = headBlock;
                float input[padded] = {}, output[block];
                __builtin_memcpy (input + 1, x + t + 1 - headTaps,
                                  sizeof (float) * static_cast<unsigned> (headTaps - 1 + rest));
                headBlockAt (output, h, input + headTaps);
                __builtin_memcpy (y + t, output, sizeof (float) * static_cast<unsigned> (rest));
            }
        }

        // The four-lane head: even and odd taps go to two sums, added at the
        // end, so that eight sums are in flight; every path adds in that
        // order, so the output does not depend on where a call's samples fall.
        static void classicHead (float* y, const float* h, const float* x, int n) noexcept
        {
            int t = 0;
            for (; t + 4 * lanes <= n; t += 4 * lanes)
            {
                F even[4] = {}, odd[4] = {};
                for (int i = 0; i < headTaps; i += 2)
                {
                    const F tapEven = splat (h[i]), tapOdd = splat (h[i + 1]);
                    const float* source = x + t - i;
                    for (int u = 0; u < 4; ++u)
                    {
                        even[u] = Ops::madd (tapEven, load (source + u * lanes), even[u]);
                        odd[u] = Ops::madd (tapOdd, load (source - 1 + u * lanes), odd[u]);
                    }
                }
                for (int u = 0; u < 4; ++u)
                    store (y + t + u * lanes, even[u] + odd[u]);
            }
            for (; t + lanes <= n; t += lanes)
            {
                F even{}, odd{};
                for (int i = 0; i < headTaps; i += 2)
                {
                    even = Ops::madd (splat (h[i]), load (x + t - i), even);
                    odd = Ops::madd (splat (h[i + 1]), load (x + t - i - 1), odd);
                }
                store (y + t, even + odd);
            }
            for (; t < n; ++t)
            {
                float even = 0.0f, odd = 0.0f;
                for (int i = 0; i < headTaps; i += 2)
                {
                    even = h[i] * x[t - i] + even;
                    odd = h[i + 1] * x[t - i - 1] + odd;
                }
                y[t] = even + odd;
            }
        }
    };

    template <typename Ops>
    constexpr Table tableOf() noexcept
    {
        return { &Kernels<Ops>::multiplyPair, &Kernels<Ops>::finishPair,   &Kernels<Ops>::headFilter,
                 &Kernels<Ops>::separatePair, &Kernels<Ops>::combinePair,  &Kernels<Ops>::joinPass,
                 &Kernels<Ops>::splitPass,    &Kernels<Ops>::unpackSingle, &Kernels<Ops>::packSingle };
    }
} // namespace
} // namespace cindral::dsp::spectrum
