#pragma once

#include "dsp/Biquad.h"
#include "dsp/DeltaBiquad.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/Smoothers.h"
#include "dsp/StageBlend.h"

#include <array>
#include <cstddef>

namespace cindral::dsp
{
using AmpCalibrationTable = std::array<std::array<float, 21>, 5>;

// The amplifier: five fixed networks of filters and saturating stages with a
// preamp gain, a three-band tone stack, presence and a power-amp saturator
// driven by master, each levelled by its calibration row. Model changes
// crossfade over 20 ms. One instance per oversampled section, at its rate.
class AmpModel
{
public:
    static constexpr int numModels = 5;
    static constexpr int numSlots = 14;
    enum Model
    {
        glass = 0,
        velvet,
        iron,
        voidModel,
        titan
    };

    // The filter slots of every model's network, in the order of the signal
    // where a model uses them; a slot a model leaves out stays the identity.
    enum Slot : size_t
    {
        inputHighPass = 0,
        inputShape,
        interstageA,
        interstageB,
        secondStageA,
        secondStageB,
        bassShelf,
        midPeak,
        trebleShelf,
        voicingPeak,
        voicingB,
        powerResonance,
        outputLowPass,
        presenceShelf
    };

    // One chunk's settings: gain, presence and master in 0..1; bass, mid and treble in dB.
    struct Parameters
    {
        int model = glass;
        float gain = 0.35f;
        float bass = 0.0f;
        float mid = 0.0f;
        float treble = 0.0f;
        float presence = 0.40f;
        float master = 0.50f;
    };

    // A calibrating instance levels nothing (compensation 1).
    explicit AmpModel (bool calibrating = false);

    // Preparation thread. Builds the process-wide calibration table on first
    // use (unless calibrating); ends with reset().
    void prepare (double sampleRate);

    // Audio thread.
    void reset() noexcept;

    // Audio thread, once per chunk: numSamples is the chunk length at this
    // instance's rate; output gain and power-amp drive ramp across it.
    void update (const Parameters& parameters, int numSamples) noexcept;

    // Audio thread: one sample of channel 0 or 1.
    float process (int channel, float x) noexcept;

    // Audio thread, after each sample of all channels.
    void advance() noexcept;

    // Audio thread: the next update designs every filter afresh, as after
    // prepare (a check that skipping an unchanged design changes nothing).
    void forgetDesigns() noexcept { designValid.fill (false); }

    // Audio thread: the longest block processBlock takes in one piece.
    static constexpr int maxBlock = 128;

    // Audio thread: n samples of `channels` channels in place, each sample x
    // becoming x + (process (c, x) - x) * blend[i], with advance() after each
    // sample: the same arithmetic as that per-sample loop, run stage-wise over
    // the block so that the shaping functions work on whole arrays.
    void processBlock (float* const* data, int channels, int n, const float* blend) noexcept;

    int currentModel() const noexcept { return variants.current; }
    bool isFading() const noexcept { return variants.fading(); }

    // The current model's filter design in a slot (identity where the model
    // has none), as of the last update.
    const BiquadCoefficients& slotDesign (Slot slot) const noexcept
    {
        return records[static_cast<size_t> (variants.current)].designs[slot];
    }

    // Small-signal response of the current model's filter network in dB at f:
    // the sum of every slot's magnitude, as the amplifier response display
    // draws it. A display instance (calibrating) calls reset() and update()
    // before reading, so that a model change takes effect at once.
    double filterResponseDb (double frequency) const;

private:
    struct ModelRecord
    {
        std::array<BiquadCoefficients, numSlots> designs{};
        // The designs as the filters run them.
        std::array<DeltaBiquad::Coefficients, numSlots> sections{};
        float preGain = 1.0f;
        float levelCompensation = 1.0f;
        float powerDrive = 1.0f;
        float outputLevel = 1.0f;
        float secondGain = 1.0f;
    };

    struct ChannelState
    {
        // In the delta form: the low shelves, peaks and high passes sit close
        // to z = 1 at 2x and 4x, behind up to 54 dB of preamp gain.
        std::array<DeltaBiquad, numSlots> filters;
        EnvelopeFollower first, second;
        // The DC blocker after the preamp, y = x - x[-1] + pole y[-1], in the same form.
        DeltaBiquad dc;
        float lowValue = 0.0f, lowAmount = 1.0f;
        float integrator1 = 0.0f, integrator2 = 0.0f;
        float svfA1 = 1.0f, svfA2 = 0.0f, svfA3 = 0.0f;
        int updateCounter = 0;

        void clear() noexcept;
    };

    // Redesigns the model's filters only when a setting they depend on has
    // moved since the last design: the same settings give the same
    // coefficients, so skipping changes no output bit.
    void design (int model) noexcept;
    void designFilters (int model) noexcept;
    float core (int model, ChannelState& state, float x, float powerDrive) noexcept;
    // "Void": the swept low pass's coefficients for an envelope value.
    std::array<float, 3> sweepCoefficients (float envelope) const noexcept;
    // The array paths of the models over N = 1 or 2 channels in one pass.
    template <int N>
    void runGlass (float* const* data, int n, const float* blend) noexcept;
    template <int N>
    void runVelvet (float* const* data, int n, const float* blend) noexcept;
    template <int N>
    void runVoid (float* const* data, int n, const float* blend) noexcept;
    template <int N>
    void runIron (float* const* data, int n, const float* blend) noexcept;
    template <int N>
    void runTitan (float* const* data, int n, const float* blend) noexcept;
    // Output gain and the stage blend for sample i, from the power amp's output divided by its drive.
    template <int N, typename T>
    void finish (float* const* data, int i, T powerAmp, const float* blend) const noexcept;

    double sampleRate = 48000.0;
    bool calibrating = false;
    const AmpCalibrationTable* table = nullptr;
    Parameters params;

    std::array<ModelRecord, numModels> records;
    std::array<std::array<ChannelState, 2>, numModels> states;

    // The settings each model's filters were last designed for.
    std::array<Parameters, numModels> designedFor{};
    std::array<bool, numModels> designValid{};

    VariantFade variants;
    float outputGain = 1.0f, outputGainStep = 0.0f;
    float drive = 1.0f, driveStep = 0.0f;

    // Per-sample values of the block being processed, and scratch arrays of both channels.
    std::array<float, maxBlock> blockGain{}, blockDrive{};
    std::array<float, 2 * maxBlock> shaped{}, shapedB{};
};

// The process-wide table: level compensation per model at gain 0, 0.05, ..., 1.
// Built once, thread-safely, on first call (never call it first on the audio thread).
const AmpCalibrationTable& ampCalibration();
} // namespace cindral::dsp
