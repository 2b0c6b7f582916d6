/*
 * Evaluates one input sample against the static curve of the chosen mode, keeping no state between
 * calls. The pre-gain comes from DrivePedal, so the curve follows the drive amount through the
 * same gain function as the pedal, and the switch then applies that mode's own shaping.
 */
#include "dsp/DriveTransfer.h"

#include "dsp/DrivePedal.h"
#include "dsp/Shapers.h"

#include <cmath>

namespace cindral::dsp
{
float driveTransfer (int mode, float drive, float texture, float bias, float x) noexcept
{
    const float g = DrivePedal::preGain (mode, drive);
    const float t = texture;
    const float b = bias;

    switch (mode)
    {
        case DrivePedal::clean:
        {
            const float v = shape::softClip (g * x, 0.8f - 0.35f * b);
            return (v + 0.12f * t * v * v) / g;
        }
        case DrivePedal::tube:
        {
            const float c = 0.5f * b + 0.1f;
            // Subtracting the curve's value at c removes the offset that bias adds, so x = 0 gives
            // exactly 0.
            return shape::asymmetricExp (g * x + c) - shape::asymmetricExp (c);
        }
        case DrivePedal::crunch:
        {
            const float p = 4.0f * t + 2.0f;
            const float u = (0.5f * g + 0.6f) * x;
            if (u >= 0.0f)
                return shape::rootSaturate (u, p);
            // Dividing by k inside and multiplying outside lowers the negative ceiling but keeps
            // the slope at zero, so the halves join smoothly. At b = 1, k is 0.55.
            const float k = 1.0f - 0.45f * b;
            return k * shape::rootSaturate (u / k, p);
        }
        case DrivePedal::fuzz:
        {
            const float offset = 0.8f * b;
            float v = g * x + offset;
            if (v < 0.0f)
                v *= 1.0f - 0.6f * b;
            const float s = std::tanh (v) - std::tanh (offset);
            const float a = 2.5f * s;
            return shape::rootSaturate (a, 4.0f) * (1.0f - 0.5f * t) + std::fabs (std::tanh (1.5f * s)) * 0.9f * t -
                   0.45f * t;
        }
        case DrivePedal::broken:
        {
            const float deadZone = 0.14f * t;
            float v = g * x + 0.5f * b;
            // With t = 1 the dead zone is 0.14: v = 0.10 becomes 0 and v = 0.20 becomes 0.06.
            v = v > 0.0f ? std::fmax (v - deadZone, 0.0f) : std::fmin (v + deadZone, 0.0f);
            return v >= 0.0f ? std::tanh (v) : 0.55f * std::tanh (v / 0.55f);
        }
        case DrivePedal::abyss:
        default:
        {
            const float phase = 1.2f * b;
            return 0.4f * std::tanh (1.5f * std::sqrt (g) * x) +
                   0.5f * (std::sin (g * x * (3.0f * t + 1.0f) + phase) - std::sin (phase));
        }
    }
}
} // namespace cindral::dsp
