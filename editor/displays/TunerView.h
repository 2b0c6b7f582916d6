#pragma once

#include "dsp/TunerEstimator.h"
#include "dsp/TunerTap.h"
#include "ui_kit/TarnlightVisualiser.h"

#include <vector>

namespace cindral::ui
{
// The chromatic tuner shown in place of the gate scope: note name and octave,
// a strip of +-50 cents with its marker, the cents and the frequency. The
// pitch is estimated here, on the message thread, from the processor's tap at
// each editor tick. Message thread.
class TunerView : public qrl::tarn::TarnlightVisualiser
{
public:
    TunerView();

    // One editor tick: estimates the pitch of the newest input and repaints
    // when what is shown changed.
    void poll (const dsp::TunerTap& tap, double referenceA4);
    // Forgets the note (the tuner was hidden).
    void clear();

    const dsp::PitchReading& reading() const noexcept { return current; }
    double reference() const noexcept { return referenceHz; }

    std::uint64_t contentKey() override;
    void render (juce::Graphics& g, juce::Rectangle<float> bounds, double timeSeconds) override;

private:
    dsp::TunerEstimator estimator;
    std::vector<float> window;
    dsp::PitchReading current;
    double referenceHz = 440.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerView)
};
} // namespace cindral::ui
