#pragma once

#include "dsp/Biquad.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/Smoothers.h"

#include <cmath>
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
