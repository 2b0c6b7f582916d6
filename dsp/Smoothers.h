#pragma once

#include "dsp/DspMath.h"

#include <algorithm>
#include <cmath>

namespace cindral::dsp
{
// Coefficient of a one-pole smoother with time constant seconds.
inline double onePoleCoefficient (double sampleRate, double seconds)
{
    return 1.0 - std::exp (-1.0 / (sampleRate * seconds));
}

// One step of an on/off ramp: up towards 1 while on, down towards 0 while
// off, never past either end.
inline float stepSwitchRamp (float value, bool on, float step) noexcept
{
    return on ? std::min (value + step, 1.0f) : std::max (value - step, 0.0f);
}

// v += (target - v) * a.
struct OnePoleSmoother
{
    float value = 0.0f;
    float coefficient = 1.0f;

    void setTimeConstant (double sampleRate, double seconds)
    {
        coefficient = static_cast<float> (onePoleCoefficient (sampleRate, seconds));
    }
    inline float next (float target) noexcept { return value += (target - value) * coefficient; }
};

// Linear ramp towards a target over a fixed number of steps. Setting a target
// approximately equal to the present one does nothing; a ramp length of 0 jumps.
class LinearRamp
{
public:
    void setRampLength (int steps) noexcept { length = steps < 0 ? 0 : steps; }

    void setTarget (float newTarget) noexcept
    {
        if (approximatelyEqual (newTarget, target))
            return;
        target = newTarget;
        if (length == 0)
        {
            current = target;
            remaining = 0;
            return;
        }
        remaining = length;
        step = (target - current) / static_cast<float> (length);
    }

    void jumpTo (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    void skip (int n) noexcept
    {
        if (remaining > n)
        {
            current += static_cast<float> (n) * step;
            remaining -= n;
        }
        else
        {
            current = target;
            remaining = 0;
        }
    }

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    bool isSmoothing() const noexcept { return remaining > 0; }

private:
    static bool approximatelyEqual (float a, float b) noexcept
    {
        const float scale = std::fmax (1.0f, std::fmax (std::fabs (a), std::fabs (b)));
        return std::fabs (a - b) <= 1.0e-6f * scale;
    }

    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0, length = 0;
};

// y = x - x_prev + R * y_prev; the stored output is flushed below 1e-25.
struct DcBlocker
{
    float previousInput = 0.0f, previousOutput = 0.0f, pole = 0.0f;

    void reset (double sampleRate, double cornerHz = 5.0)
    {
        previousInput = previousOutput = 0.0f;
        pole = static_cast<float> (std::exp (-twoPi * cornerHz / sampleRate));
    }

    inline float process (float x) noexcept
    {
        const float y = x - previousInput + pole * previousOutput;
        previousInput = x;
        previousOutput = std::fabs (y) < 1.0e-25f ? 0.0f : y;
        return y;
    }
};
} // namespace cindral::dsp
