#include "dsp/Calibration.h"
#include "dsp/DrivePedal.h"

namespace cindral::dsp
{
const DriveCalibrationTable& driveCalibration()
{
    // A function-local static: built once per process, thread-safely, by the
    // first caller (a prepare call, never the audio thread).
    static const DriveCalibrationTable table = []
    {
        DriveCalibrationTable result{};
        DrivePedal pedal (true);
        pedal.prepare (calibration::rate);
        for (int m = 0; m < DrivePedal::numModes; ++m)
            for (int k = 0; k < calibration::tableSize; ++k)
            {
                DrivePedal::Parameters p;
                p.mode = m;
                p.drive = static_cast<float> (k) / 20.0f;
                p.texture = 0.3f;
                p.tone = 0.5f;
                p.bias = 0.15f;
                p.mix = 1.0f;
                p.trim = 1.0f;
                result[static_cast<size_t> (m)][static_cast<size_t> (k)] =
                    calibration::measure (pedal, p).compensation();
            }
        return result;
    }();
    return table;
}
} // namespace cindral::dsp
