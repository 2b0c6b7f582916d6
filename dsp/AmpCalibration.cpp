#include "dsp/AmpModel.h"
#include "dsp/Calibration.h"

namespace cindral::dsp
{
const AmpCalibrationTable& ampCalibration()
{
    // A function-local static: built once per process, thread-safely, by the
    // first caller (a prepare call, never the audio thread).
    static const AmpCalibrationTable table = []
    {
        AmpCalibrationTable result{};
        AmpModel amp (true);
        amp.prepare (calibration::rate);
        for (int m = 0; m < AmpModel::numModels; ++m)
            for (int k = 0; k < calibration::tableSize; ++k)
            {
                AmpModel::Parameters p;
                p.model = m;
                p.gain = static_cast<float> (k) / 20.0f;
                p.bass = p.mid = p.treble = 0.0f;
                p.presence = 0.4f;
                p.master = 0.5f;
                result[static_cast<size_t> (m)][static_cast<size_t> (k)] = calibration::measure (amp, p).compensation();
            }
        return result;
    }();
    return table;
}
} // namespace cindral::dsp
