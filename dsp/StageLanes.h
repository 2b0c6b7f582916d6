#pragma once

#include "dsp/Biquad.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/Smoothers.h"

#include <cmath>
#include <cstddef>
#include <cstring>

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
    return [&s, slot] (int c) -> Biquad& { return s[static_cast<size_t> (c)].filters[slot]; };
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

// Biquad::process over N channels' states; the coefficients are shared.
template <int N>
struct BiquadLanes
{
    using T = typename Lanes<N>::T;
    T b0, b1, b2, a1, a2, s1, s2;

    // filter (c) is channel c's section.
    template <typename Filter>
    static BiquadLanes load (Filter&& filter) noexcept
    {
        const BiquadCoefficients& c = filter (0).c;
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
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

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

    template <typename Blocker>
    void store (Blocker&& blocker) const noexcept
    {
        Lanes<N>::scatter (previousInput, [&blocker] (int k, float v) { blocker (k).previousInput = v; });
        Lanes<N>::scatter (previousOutput, [&blocker] (int k, float v) { blocker (k).previousOutput = v; });
    }

    inline T process (T x) noexcept
    {
        const T y = x - previousInput + pole * previousOutput;
        previousInput = x;
        previousOutput = select (magnitude (y) < T{} + 1.0e-25f, T{}, y);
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

    template <typename Follower>
    void store (Follower&& follower) const noexcept
    {
        Lanes<N>::scatter (value, [&follower] (int k, float v) { follower (k).value = v; });
    }

    inline T process (T v) noexcept
    {
        const T level = magnitude (v);
        value += (level - value) * select (level > value, attack, release);
        value = select (magnitude (value) < T{} + 1.0e-25f, T{}, value);
        return value;
    }
};
} // namespace cindral::dsp::lanes

namespace cindral::dsp::lanes
{
// Two cascaded sections of one channel as two lanes of one register: lane 0
// runs the first section on sample i while lane 1 runs the second on the
// first's output for sample i - 1. Each lane does its section's scalar
// arithmetic, so the result is that of the two sections one after the other.
struct SkewedPair
{
    Pair b0, b1, b2, a1, a2, s1, s2;

    static SkewedPair load (const BiquadLanes<1>& first, const BiquadLanes<1>& second) noexcept
    {
        return { Pair{ first.b0, second.b0, 0.0f, 0.0f }, Pair{ first.b1, second.b1, 0.0f, 0.0f },
                 Pair{ first.b2, second.b2, 0.0f, 0.0f }, Pair{ first.a1, second.a1, 0.0f, 0.0f },
                 Pair{ first.a2, second.a2, 0.0f, 0.0f }, Pair{ first.s1, second.s1, 0.0f, 0.0f },
                 Pair{ first.s2, second.s2, 0.0f, 0.0f } };
    }

    void store (BiquadLanes<1>& first, BiquadLanes<1>& second) const noexcept
    {
        first.s1 = s1[0];
        first.s2 = s2[0];
        second.s1 = s1[1];
        second.s2 = s2[1];
    }

    inline Pair step (Pair x) noexcept
    {
        const Pair y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    // A step in which only the lanes of `active` take their input.
    inline Pair stepOnly (Pair x, PairMask active) noexcept
    {
        const Pair y = b0 * x + s1;
        const Pair next1 = b1 * x - a1 * y + s2;
        const Pair next2 = b2 * x - a2 * y;
        s1 = active ? next1 : s1;
        s2 = active ? next2 : s2;
        return y;
    }

    // x[i] = second (first (x[i])) in place, n >= 1.
    void run (float* x, int n) noexcept
    {
        // The first step feeds the first section only, the last the second only.
        Pair y = stepOnly (Pair{ x[0], 0.0f, 0.0f, 0.0f }, PairMask{ -1, 0, 0, 0 });
        for (int i = 1; i < n; ++i)
        {
            y = step (Pair{ x[i], y[0], 0.0f, 0.0f });
            x[i - 1] = y[1];
        }
        y = stepOnly (Pair{ 0.0f, y[0], 0.0f, 0.0f }, PairMask{ 0, -1, 0, 0 });
        x[n - 1] = y[1];
    }
};

// v = second (first (v)) over n samples of N interleaved channels.
template <int N>
inline void cascade (BiquadLanes<N>& first, BiquadLanes<N>& second, float* v, int n) noexcept
{
    if (n <= 0)
        return;
    if constexpr (N == 1)
    {
        auto pair = SkewedPair::load (first, second);
        pair.run (v, n);
        pair.store (first, second);
    }
    else
        for (int i = 0; i < n; ++i)
            put<N> (v, i, second.process (first.process (get<N> (v, i))));
}
} // namespace cindral::dsp::lanes
