#pragma once

#include "dsp/Biquad.h"
#include "dsp/DeltaBiquad.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/Smoothers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A stage's per-sample arithmetic for one channel or for two in one pass:
// the same code runs on a float (mono) or on a pair of lanes (left, right)
// of one SSE register. Lane-wise arithmetic is the scalar arithmetic, so a
// channel gives the same bits whichever way it runs.
namespace cindral::dsp::lanes
{
// Lanes 0 and 1 carry the channels; 2 and 3 stay zero.
using Pair = float __attribute__ ((vector_size (16)));
using PairMask = int __attribute__ ((vector_size (16)));

inline float magnitude (float v) noexcept { return std::fabs (v); }
inline Pair magnitude (Pair v) noexcept
{
    PairMask bits;
    std::memcpy (&bits, &v, sizeof (bits));
    bits &= 0x7fffffff;
    std::memcpy (&v, &bits, sizeof (v));
    return v;
}

inline float select (bool condition, float a, float b) noexcept { return condition ? a : b; }
inline Pair select (PairMask condition, Pair a, Pair b) noexcept { return condition ? a : b; }

// std::min (v, limit), with its answer for NaN (v itself).
template <typename T>
inline T atMost (T v, float limit) noexcept
{
    const T bound = T{} + limit;
    return select (bound < v, bound, v);
}

// Channel c's filter in one slot of a stage's per-channel states, and its DC
// blocker, as the lane helpers take them.
template <typename States>
auto slotOf (States& s, size_t slot) noexcept
{
    return [&s, slot] (int c) -> decltype (auto) { return s[static_cast<size_t> (c)].filters[slot]; };
}

template <typename States>
auto dcOf (States& s) noexcept
{
    return [&s] (int c) -> DcBlocker& { return s[static_cast<size_t> (c)].dc; };
}

template <int N>
struct Lanes;

template <>
struct Lanes<1>
{
    using T = float;
    template <typename Get>
    static T gather (Get&& get) noexcept
    {
        return get (0);
    }
    template <typename Put>
    static void scatter (T v, Put&& put) noexcept
    {
        put (0, v);
    }
};

template <>
struct Lanes<2>
{
    using T = Pair;
    template <typename Get>
    static T gather (Get&& get) noexcept
    {
        return T{ get (0), get (1), 0.0f, 0.0f };
    }
    template <typename Put>
    static void scatter (T v, Put&& put) noexcept
    {
        put (0, v[0]);
        put (1, v[1]);
    }
};

// Channel c's sample i of a block, and the same in a scratch array that holds
// N interleaved values per sample (for the array shapers).
template <int N>
inline typename Lanes<N>::T read (float* const* data, int i) noexcept
{
    return Lanes<N>::gather ([data, i] (int c) { return data[c][i]; });
}

template <int N>
inline void write (float* const* data, int i, typename Lanes<N>::T v) noexcept
{
    Lanes<N>::scatter (v, [data, i] (int c, float x) { data[c][i] = x; });
}

template <int N>
inline typename Lanes<N>::T get (const float* scratch, int i) noexcept
{
    return Lanes<N>::gather ([scratch, i] (int c) { return scratch[N * i + c]; });
}

template <int N>
inline void put (float* scratch, int i, typename Lanes<N>::T v) noexcept
{
    Lanes<N>::scatter (v, [scratch, i] (int c, float x) { scratch[N * i + c] = x; });
}

// Biquad::process over N channels' states; the coefficients are shared. The
// feedback term is taken off last, which shortens the chain from one output
// to the next by an addition (the sum is rounded in another order than
// Biquad's, a difference far below the filters' own rounding noise). With
// delta, DeltaBiquad::process instead (its own order, to the bit).
template <int N, bool delta = false>
struct BiquadLanes
{
    using T = typename Lanes<N>::T;
    static constexpr bool deltaForm = delta;
    T b0, b1, b2, a1, a2, s1, s2;

    // filter (c) is channel c's section.
    template <typename Filter>
    static BiquadLanes load (Filter&& filter) noexcept
    {
        const auto& c = filter (0).c;
        return { T{} + c.b0,
                 T{} + c.b1,
                 T{} + c.b2,
                 T{} + c.a1,
                 T{} + c.a2,
                 Lanes<N>::gather ([&filter] (int k) { return filter (k).s1; }),
                 Lanes<N>::gather ([&filter] (int k) { return filter (k).s2; }) };
    }

    template <typename Filter>
    void store (Filter&& filter) const noexcept
    {
        Lanes<N>::scatter (s1, [&filter] (int k, float v) { filter (k).s1 = v; });
        Lanes<N>::scatter (s2, [&filter] (int k, float v) { filter (k).s2 = v; });
    }

    inline T process (T x) noexcept
    {
        const T y = b0 * x + s1;
        if constexpr (delta)
        {
            const T next1 = ((s1 + s2) + b1 * x) - a1 * y;
            s2 = (s2 + b2 * x) - a2 * y;
            s1 = next1;
        }
        else
        {
            s1 = (b1 * x + s2) - a1 * y;
            s2 = b2 * x - a2 * y;
        }
        return y;
    }
};

// DeltaBiquad::process over N channels.
template <int N>
using DeltaBiquadLanes = BiquadLanes<N, true>;

// DcBlocker::process over N channels.
template <int N>
struct DcLanes
{
    using T = typename Lanes<N>::T;
    T previousInput, previousOutput, pole;

    template <typename Blocker>
    static DcLanes load (Blocker&& blocker) noexcept
    {
        return { Lanes<N>::gather ([&blocker] (int k) { return blocker (k).previousInput; }),
                 Lanes<N>::gather ([&blocker] (int k) { return blocker (k).previousOutput; }), T{} + blocker (0).pole };
    }

    // Flushes the recursion out of the denormal range once a block, where
    // DcBlocker::process does it every sample: over one block it cannot
    // decay that far, and the flush stays off the chain from one output to the next.
    template <typename Blocker>
    void store (Blocker&& blocker) const noexcept
    {
        Lanes<N>::scatter (previousInput, [&blocker] (int k, float v) { blocker (k).previousInput = v; });
        Lanes<N>::scatter (previousOutput, [&blocker] (int k, float v)
                           { blocker (k).previousOutput = std::fabs (v) < 1.0e-25f ? 0.0f : v; });
    }

    inline T process (T x) noexcept
    {
        const T y = x - previousInput + pole * previousOutput;
        previousInput = x;
        previousOutput = y;
        return y;
    }
};

// EnvelopeFollower::process over N channels.
template <int N>
struct EnvelopeLanes
{
    using T = typename Lanes<N>::T;
    T value, attack, release;

    template <typename Follower>
    static EnvelopeLanes load (Follower&& follower) noexcept
    {
        return { Lanes<N>::gather ([&follower] (int k) { return follower (k).value; }), T{} + follower (0).attack,
                 T{} + follower (0).release };
    }

    // Flushed once a block, as DcLanes is.
    template <typename Follower>
    void store (Follower&& follower) const noexcept
    {
        Lanes<N>::scatter (value,
                           [&follower] (int k, float v) { follower (k).value = std::fabs (v) < 1.0e-25f ? 0.0f : v; });
    }

    inline T process (T v) noexcept
    {
        const T level = magnitude (v);
        value += (level - value) * select (level > value, attack, release);
        return value;
    }
};
} // namespace cindral::dsp::lanes

namespace cindral::dsp::lanes
{
// Lane c of a channel value.
inline float laneOf (float v, int) noexcept { return v; }
inline float laneOf (Pair v, int c) noexcept { return v[c]; }
inline void setLane (float& v, int, float x) noexcept { v = x; }
inline void setLane (Pair& v, int c, float x) noexcept { v[c] = x; }

// K cascaded sections of N channels, all of one form (BiquadLanes<N, delta>),
// skewed across the lanes of registers: lanes k * N .. k * N + N - 1 run
// section k on sample t - k while section k + 1 takes what section k gave one
// step earlier. Each lane does its section's scalar arithmetic, so the result
// is that of the sections one after the other, bit for bit, while the chain of
// dependent operations per sample is that of one section instead of K, and no
// lane idles.
template <int N, int K, bool delta = false>
class Skewed
{
public:
    static constexpr size_t registers = (N * K + 3) / 4;

    template <typename... Sections>
    explicit Skewed (Sections&... sections) noexcept
    {
        static_assert (sizeof...(Sections) == K);
        float values[7][4 * registers] = {};
        int k = 0;
        ((loadSection (values, k++, sections)), ...);
        for (size_t r = 0; r < registers; ++r)
        {
            b0[r] = pairAt (values[0], r);
            b1[r] = pairAt (values[1], r);
            b2[r] = pairAt (values[2], r);
            a1[r] = pairAt (values[3], r);
            a2[r] = pairAt (values[4], r);
            s1[r] = pairAt (values[5], r);
            s2[r] = pairAt (values[6], r);
            for (size_t lane = 0; lane < 4; ++lane)
                section[r][lane] = static_cast<int> ((4 * r + lane) / N);
        }
    }

    template <typename... Sections>
    void store (Sections&... sections) const noexcept
    {
        int k = 0;
        ((storeSection (k++, sections)), ...);
    }

    // y = output (i, last section (... first section (input (i)))) for i in
    // 0 .. n - 1. Inputs are asked for in order, and output i comes no
    // earlier than input i was asked for, so both may use one array in place.
    template <typename Input, typename Output>
    void run (int n, Input&& input, Output&& output) noexcept
    {
        const int steps = n + K - 1;
        int t = 0;
        for (; t < std::min (K - 1, steps); ++t)
            stepAt<true> (t, n, input, output);
        for (; t < n; ++t)
            stepAt<false> (t, n, input, output);
        for (; t < steps; ++t)
            stepAt<true> (t, n, input, output);
    }

private:
    using T = typename Lanes<N>::T;
    static constexpr int lastLane = ((K - 1) * N) % 4;

    static Pair pairAt (const float* values, size_t r) noexcept
    {
        Pair p;
        std::memcpy (&p, values + 4 * r, sizeof (p));
        return p;
    }

    void loadSection (float (&values)[7][4 * registers], int k, const BiquadLanes<N, delta>& s) const noexcept
    {
        for (int c = 0; c < N; ++c)
        {
            const auto lane = static_cast<size_t> (k * N + c);
            values[0][lane] = laneOf (s.b0, 0);
            values[1][lane] = laneOf (s.b1, 0);
            values[2][lane] = laneOf (s.b2, 0);
            values[3][lane] = laneOf (s.a1, 0);
            values[4][lane] = laneOf (s.a2, 0);
            values[5][lane] = laneOf (s.s1, c);
            values[6][lane] = laneOf (s.s2, c);
        }
    }

    void storeSection (int k, BiquadLanes<N, delta>& s) const noexcept
    {
        for (int c = 0; c < N; ++c)
        {
            const auto lane = static_cast<size_t> (k * N + c);
            setLane (s.s1, c, s1[lane / 4][lane % 4]);
            setLane (s.s2, c, s2[lane / 4][lane % 4]);
        }
    }

    // The register's lanes moved up by one section, the N lanes at the bottom
    // taken from the top of the register below (one or two instructions each,
    // since this lies on the path from one step to the next).
    static Pair shiftIn (Pair below, Pair here) noexcept
    {
#if defined(__SSE2__)
        if constexpr (N == 1)
            return _mm_castsi128_ps (_mm_or_si128 (_mm_slli_si128 (_mm_castps_si128 (here), 4),
                                                   _mm_srli_si128 (_mm_castps_si128 (below), 12)));
        else
            return _mm_shuffle_ps (below, here, _MM_SHUFFLE (1, 0, 3, 2));
#else
        if constexpr (N == 1)
            return __builtin_shuffle (below, here, PairMask{ 3, 4, 5, 6 });
        else
            return __builtin_shuffle (below, here, PairMask{ 2, 3, 4, 5 });
#endif
    }

    // The same for the first register, whose bottom lanes take the chain's input.
    static Pair firstIn (T x, Pair here) noexcept
    {
#if defined(__SSE2__)
        if constexpr (N == 1)
            return _mm_move_ss (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (here), 4)), _mm_set_ss (x));
        else
            return _mm_shuffle_ps (x, here, _MM_SHUFFLE (1, 0, 1, 0));
#else
        if constexpr (N == 1)
            return __builtin_shuffle (Pair{} + x, here, PairMask{ 0, 4, 5, 6 });
        else
            return __builtin_shuffle (x, here, PairMask{ 0, 1, 4, 5 });
#endif
    }

    T last() const noexcept
    {
        if constexpr (N == 1)
            return y[registers - 1][lastLane];
        else
            return T{ y[registers - 1][lastLane], y[registers - 1][lastLane + 1], 0.0f, 0.0f };
    }

    // Only the lanes whose section has a sample at step t move their state
    // (the first K - 1 and last K - 1 steps).
    template <bool masked, typename Input, typename Output>
    inline void stepAt (int t, int n, Input& input, Output& output) noexcept
    {
        const T x = masked && t >= n ? T{} : input (t);
        Pair in[registers];
        in[0] = firstIn (x, y[0]);
        for (size_t r = 1; r < registers; ++r)
            in[r] = shiftIn (y[r - 1], y[r]);
        for (size_t r = 0; r < registers; ++r)
        {
            const Pair out = b0[r] * in[r] + s1[r];
            Pair next1, next2;
            if constexpr (delta)
            {
                next1 = ((s1[r] + s2[r]) + b1[r] * in[r]) - a1[r] * out;
                next2 = (s2[r] + b2[r] * in[r]) - a2[r] * out;
            }
            else
            {
                next1 = (b1[r] * in[r] + s2[r]) - a1[r] * out;
                next2 = b2[r] * in[r] - a2[r] * out;
            }
            if constexpr (masked)
            {
                const PairMask position = PairMask{} + t - section[r];
                const PairMask active = position >= 0 && position < n;
                s1[r] = active ? next1 : s1[r];
                s2[r] = active ? next2 : s2[r];
            }
            else
            {
                s1[r] = next1;
                s2[r] = next2;
            }
            y[r] = out;
        }
        if (t >= K - 1)
            output (t - (K - 1), last());
    }

    Pair b0[registers], b1[registers], b2[registers], a1[registers], a2[registers];
    Pair s1[registers], s2[registers];
    Pair y[registers] = {};
    PairMask section[registers];
};

// output (i, sections... (input (i))) for i in 0 .. n - 1 (see Skewed::run),
// the sections' states moved on.
template <int N, typename Input, typename Output, typename First, typename... Sections>
inline void chain (int n, Input&& input, Output&& output, First& first, Sections&... sections) noexcept
{
    if (n <= 0)
        return;
    Skewed<N, static_cast<int> (1 + sizeof...(Sections)), First::deltaForm> skewed (first, sections...);
    skewed.run (n, input, output);
    skewed.store (first, sections...);
}
} // namespace cindral::dsp::lanes
