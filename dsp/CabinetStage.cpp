/*
 * Processes the signal in pieces no longer than the prepared maximum. Each piece installs offered
 * kernels, moves the slot gains towards their targets, convolves, blends any crossfade and mixes
 * through the cuts, in that order, since each step reads what the one before has set. Gains, wet
 * amount and width ramp within a piece, and their end values are stored after the mix so that the
 * next piece goes on from there. Replaced kernels go back through the slot's hand-off, or wait in
 * the slot until it has room.
 */
#include "dsp/CabinetStage.h"

#include "dsp/FftSetup.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace cindral::dsp
{
namespace
{
    constexpr double cutQ = 0.7071;
    // Samples between cut updates. mix counts them from the start of its piece, so 100 samples
    // take four steps, of 32, 32, 32 and 4 samples, and a shorter piece than 32 still takes one.
    constexpr int cutRedesignInterval = 32;

    // Block-rate one-pole step that lands exactly on the target once it is close.
    float approach (float current, float target, float amount) noexcept
    {
        const float next = current + (target - current) * amount;
        // Without the snap, a value heading for 0 would only shrink by a fraction each time, and
        // the tests for 0 that let a slot or the whole cabinet stop would be met very late.
        return std::abs (target - next) < 1.0e-5f ? target : next;
    }

    // One cut's two channels side by side: the same double arithmetic as a
    // single filter, one instruction for both channels.
    struct CutPair
    {
        // Lane 0 is the left channel, lane 1 the right. The coefficients come from the first
        // filter alone, which is enough because designCuts gives both filters of a cut the same
        // set.
        __m128d b0, b1, b2, a1, a2, s1, s2;

        template <typename Filters>
        explicit CutPair (const Filters& f) noexcept
            : b0 (_mm_set1_pd (f[0].b0))
            , b1 (_mm_set1_pd (f[0].b1))
            , b2 (_mm_set1_pd (f[0].b2))
            , a1 (_mm_set1_pd (f[0].a1))
            , a2 (_mm_set1_pd (f[0].a2))
            , s1 (_mm_set_pd (f[1].s1, f[0].s1))
            , s2 (_mm_set_pd (f[1].s2, f[0].s2))
        {
        }

        // Writes back the state that process has changed. mix needs this after each interval,
        // since the next CutPair loads its state from the filters again.
        template <typename Filters>
        void storeState (Filters& f) const noexcept
        {
            _mm_storel_pd (&f[0].s1, s1);
            _mm_storeh_pd (&f[1].s1, s1);
            _mm_storel_pd (&f[0].s2, s2);
            _mm_storeh_pd (&f[1].s2, s2);
        }

        __m128d process (__m128d x) noexcept
        {
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), s1);
            // Must run before s2 is overwritten: it takes in the s2 left by the previous sample.
            s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s2);
            s2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
            return y;
        }
    };

    // Moves the cut 15 % of the way on a logarithmic scale, so that a glide sounds even at low and
    // high frequencies: from 100 towards 1000 one step gives 100 * 10^0.15, about 141. Close to
    // the target it returns the target itself, which lets designCuts stop redesigning. Zero or
    // negative values have no logarithm, so they jump.
    float glideCut (float value, float target) noexcept
    {
        if (value <= 0.0f || target <= 0.0f || std::abs (target - value) <= 1.0e-6f * target)
            return target;
        return value * std::pow (target / value, 0.15f);
    }
} // namespace

void CabinetStage::prepare (double newSampleRate, int newMaximumBlock)
{
    ensureFftThreadSafety();

    sampleRate = newSampleRate;
    maximumBlock = std::max (1, newMaximumBlock);
    // 2400 samples at 48 kHz. The floor of 1 keeps the division in blendFade defined.
    crossfadeLength = std::max (1, static_cast<int> (std::lround (crossfadeSeconds * sampleRate)));
    convolver.prepare (static_cast<int> (std::ceil (longestResponseSeconds * sampleRate)) + 1);
    for (auto& slot : slots)
    {
        slot.signal.setSize (2, maximumBlock, false, true, false);
        for (auto& voice : slot.voices)
            voice.prepare (maximumBlock);
        // Comes after the voices are prepared, because a slot still active from before starts a
        // voice here. The reset below then ends that crossfade and keeps the new kernel.
        pickUp (slot);
    }
    reset();
}

void CabinetStage::reset() noexcept
{
    convolver.reset();
    convolverIdle = true;
    for (auto& slot : slots)
    {
        stopSlot (slot);
        slot.gain = 0.0f;
        slot.publishedGain.store (0.0f, std::memory_order_relaxed);
    }
    // Zero differs from every cut above 0, so designCuts recomputes both filters even if the cuts
    // have not moved. After prepare the old coefficients may belong to another sample rate.
    designedLowCut = designedHighCut = 0.0f;
    designCuts();
    clearCuts();
    firstBlock = true;
    skipped = false;
    dryThrough = (slots[0].hasIr || slots[1].hasIr) ? 0.0f : 1.0f;
}

// Passes the kernel to the retire ring or, failing that, to the first free place in unused. Null
// is accepted, so callers need not test. Since pickUp takes no replacement while a kernel waits
// there, only a few can pile up.
void CabinetStage::retire (Slot& slot, IrHandoff::Kernel& kernel) noexcept
{
    if (kernel == nullptr || slot.handoff.retire (kernel))
        return;
    // The builder has not emptied the ring lately: keep the kernel until it has.
    for (auto& waiting : slot.unused)
        if (waiting == nullptr)
        {
            waiting = std::move (kernel);
            return;
        }
}

// Stops both voices, ends a running crossfade and hands back its old kernel. The current kernel
// stays while hasIr is set, so that rampSlots can start the slot again without a new hand-off; if
// the response has been removed, it is retired too.
void CabinetStage::stopSlot (Slot& slot) noexcept
{
    for (auto& voice : slot.voices)
        voice.stop();
    retire (slot, slot.outgoing);
    slot.fadePosition = 0;
    if (!slot.hasIr)
        retire (slot, slot.kernel);
    slot.active = false;
}

// Runs for both slots at the start of each piece, even while the cabinet is off, so that responses
// are installed when nothing plays. Kernels left waiting are offered to the ring again first.
void CabinetStage::pickUp (Slot& slot) noexcept
{
    bool waiting = false;
    for (auto& kernel : slot.unused)
    {
        if (kernel != nullptr)
            slot.handoff.retire (kernel);
        // A kernel still held after the attempt means that the ring did not take it.
        waiting = waiting || kernel != nullptr;
    }
    // One replacement at a time: a running crossfade finishes first. Room is
    // kept in the ring for everything this slot may retire before the next block.
    if (waiting || slot.outgoing != nullptr || !slot.handoff.canRetire (3))
        return;

    slot.handoff.tryTake (
        [this, &slot] (IrHandoff::Kernel& offered)
        {
            IrHandoff::Kernel incoming = std::move (offered);
            if (incoming == nullptr)
            {
                // The old kernel plays on while the slot's gain ramps down.
                slot.hasIr = false;
                // With hasIr false, targetsOf gives the slot weight 0, and stopSlot retires the
                // kernel once the ramp has ended.
                return;
            }
            slot.hasIr = true;
            slot.irStereo = incoming->numChannels() > 1;
            if (slot.active)
            {
                slot.outgoing = std::move (slot.kernel);
                slot.kernel = std::move (incoming);
                // The flip turns the playing voice into the fading one without touching its
                // history: if playing was 0, voice 1 starts on the new kernel while voice 0 goes
                // on with the old.
                slot.playing ^= 1;
                slot.voices[static_cast<size_t> (slot.playing)].start (slot.kernel.get());
                slot.fadePosition = 0;
                return;
            }
            // A silent slot needs no fade. rampSlots starts a voice on the new kernel when the
            // slot next has gain.
            retire (slot, slot.kernel);
            slot.kernel = std::move (incoming);
        });
}
// Redesigns a cut only when its frequency has changed since the last design. The filter states are
// kept, so a gliding cut does not interrupt the signal.
void CabinetStage::designCuts() noexcept
{
    if (lowCut != designedLowCut)
    {
        const auto c = design::highPass (sampleRate, lowCut, cutQ);
        for (auto& f : lowCutFilters)
            f.setCoefficients (c);
        designedLowCut = lowCut;
    }
    if (highCut != designedHighCut)
    {
        const auto c = design::lowPass (sampleRate, highCut, cutQ);
        for (auto& f : highCutFilters)
            f.setCoefficients (c);
        designedHighCut = highCut;
    }
}

void CabinetStage::clearCuts() noexcept
{
    for (auto& f : lowCutFilters)
        f.reset();
    for (auto& f : highCutFilters)
        f.reset();
}

void CabinetStage::convolve (const float* left, const float* right, int n, bool monoInput, const bool* running) noexcept
{
    const bool anyRunning = running[0] || running[1];
    if (monoInput != lastMonoInput)
    {
        // The second channel's history is not the signal's any more: start over.
        lastMonoInput = monoInput;
        // Makes the test below clear the convolver if a slot runs. Active slots restart on their
        // current kernel, and a running crossfade is cut short in favour of the new one.
        convolverIdle = true;
        for (auto& slot : slots)
        {
            retire (slot, slot.outgoing);
            for (auto& voice : slot.voices)
                voice.stop();
            if (slot.active)
                slot.voices[static_cast<size_t> (slot.playing)].start (slot.kernel.get());
        }
    }
    // Clears the input history when a slot starts after a stretch in which none ran. If the other
    // slot is still playing there is no reset, as that would cut off its sound.
    if (convolverIdle && anyRunning)
        convolver.reset();
    convolverIdle = !anyRunning;

    // Room for two voices per slot: the playing one, and the old one during a crossfade.
    ConvolutionVoice* voices[2 * numSlots];
    int count = 0;
    for (size_t s = 0; s < numSlots; ++s)
    {
        if (!running[s])
            continue;
        auto& slot = slots[s];
        voices[count++] = &slot.voices[static_cast<size_t> (slot.playing)];
        if (slot.outgoing != nullptr)
            voices[count++] = &slot.voices[static_cast<size_t> (slot.playing ^ 1)];
    }
    const float* input[] = { left, right };
    convolver.process (input, monoInput ? 1 : 2, n, voices, count);
}

// Blends the old and new voices into slot.signal and advances the fade by n samples. A voice with
// a single output serves both channels, through the limit on the channel index.
void CabinetStage::blendFade (Slot& slot, int n) noexcept
{
    const auto& fresh = slot.voices[static_cast<size_t> (slot.playing)];
    auto& old = slot.voices[static_cast<size_t> (slot.playing ^ 1)];
    for (int c = 0; c < 2; ++c)
    {
        const float* a = old.output (std::min (c, old.numOutputs() - 1));
        const float* b = fresh.output (std::min (c, fresh.numOutputs() - 1));
        float* out = slot.signal.getWritePointer (c);
        for (int j = 0; j < n; ++j)
        {
            const float f =
                std::min (1.0f, static_cast<float> (slot.fadePosition + j + 1) / static_cast<float> (crossfadeLength));
            // The curve is flat at both ends, so the fade starts and stops without a kink: f =
            // 0.25 gives 2.5 * 0.0625 = 0.156, and f = 0.5 gives 0.5.
            const float s = (3.0f - 2.0f * f) * f * f;
            out[j] = a[j] + (b[j] - a[j]) * s;
        }
    }
    slot.fadePosition += n;
    // The fade may end inside a piece; the limit on f has then held the remaining samples on the
    // new voice. Once outgoing is empty, pickUp can take the next replacement.
    if (slot.fadePosition >= crossfadeLength)
    {
        old.stop();
        retire (slot, slot.outgoing);
        slot.fadePosition = 0;
    }
}

void CabinetStage::process (float* left, float* right, int n, bool monoInput, const EngineParams& params) noexcept
{
    // maximumBlock is at least 1, so the loop advances, and n = 0 never reaches mix, which divides
    // by the length. With a maximum of 512, 1000 samples run as 512 and 488.
    for (int start = 0; start < n; start += maximumBlock)
        processPiece (left + start, right + start, std::min (maximumBlock, n - start), monoInput, params);
}

CabinetStage::Targets CabinetStage::targetsOf (const EngineParams& p) const noexcept
{
    // The morph blends the two slots at equal power; a slot alone plays at full weight.
    const bool useA = p.irAOn && slots[0].hasIr;
    const bool useB = p.irBOn && slots[1].hasIr;
    float weightA = 0.0f, weightB = 0.0f;
    if (useA && useB)
    {
        // Morph 0.5 gives both slots 0.707, whose squares add up to 1; morph 0 is all A.
        const double theta = std::clamp (static_cast<double> (p.morph), 0.0, 1.0) * juce::MathConstants<double>::halfPi;
        weightA = static_cast<float> (std::cos (theta));
        weightB = static_cast<float> (std::sin (theta));
    }
    else if (useA)
        weightA = 1.0f;
    else if (useB)
        weightB = 1.0f;
    // With no usable slot the dry target is 1: the input itself then goes through the cuts and the
    // width in place of a convolution.
    return { { weightA * p.irALevel, weightB * p.irBLevel }, (useA || useB) ? 0.0f : 1.0f };
}

void CabinetStage::rampSlots (const Targets& targets, bool first, float amount, Ramp* gains, bool* running) noexcept
{
    for (size_t s = 0; s < numSlots; ++s)
    {
        auto& slot = slots[s];
        gains[s].start = first ? targets.gains[s] : slot.gain;
        gains[s].end = first ? targets.gains[s] : approach (slot.gain, targets.gains[s], amount);
        // Testing both ends keeps the slot playing through the piece in which its gain falls to 0.
        // The next piece stops it.
        running[s] = (gains[s].start > 0.0f || gains[s].end > 0.0f) && slot.kernel != nullptr;
        if (!running[s])
        {
            stopSlot (slot);
            continue;
        }
        if (!slot.active)
        {
            slot.voices[static_cast<size_t> (slot.playing)].start (slot.kernel.get());
            slot.active = true;
        }
    }
}

void CabinetStage::slotOutputs (int n, const bool* running, const float** left, const float** right) noexcept
{
    for (size_t s = 0; s < numSlots; ++s)
    {
        left[s] = right[s] = nullptr;
        if (!running[s])
            continue;
        auto& slot = slots[s];
        if (slot.outgoing != nullptr)
        {
            blendFade (slot, n);
            left[s] = slot.signal.getReadPointer (0);
            right[s] = slot.signal.getReadPointer (1);
            continue;
        }
        const auto& voice = slot.voices[static_cast<size_t> (slot.playing)];
        left[s] = voice.output (0);
        // The last output is the right channel of a stereo kernel, and the only channel again for
        // a mono one.
        right[s] = voice.output (voice.numOutputs() - 1);
    }
}

void CabinetStage::mix (float* left, float* right, int n, const EngineParams& p, const Ramps& ramps,
                        const float* const* slotLeft, const float* const* slotRight) noexcept
{
    const float invN = 1.0f / static_cast<float> (n);
    const Ramp dry = ramps.dry, a = ramps.gains[0], b = ramps.gains[1], wetRamp = ramps.wet, widthRamp = ramps.width;
    const float* const aLeft = slotLeft[0];
    const float* const aRight = slotRight[0];
    const float* const bLeft = slotLeft[1];
    const float* const bRight = slotRight[1];
    for (int start = 0; start < n; start += cutRedesignInterval)
    {
        // The glide and the redesign must come before CutPair copies the coefficients.
        lowCut = glideCut (lowCut, p.irLowCut);
        highCut = glideCut (highCut, p.irHighCut);
        designCuts();

        // Held in locals: the loop's float stores could alias the members and
        // force a reload of every coefficient and state each sample.
        CutPair low (lowCutFilters), high (highCutFilters);
        const int end = std::min (n, start + cutRedesignInterval);
        for (int j = start; j < end; ++j)
        {
            // Starts at 1/n, not 0, because the previous piece already ended on the start value: n
            // = 4 gives 0.25, 0.5, 0.75, 1.
            const float t = static_cast<float> (j + 1) * invN;
            // Saved first, since the buffers are overwritten in place and the dry part of the mix
            // is the unfiltered input.
            const float dry0 = left[j], dry1 = right[j];
            const float d = dry.at (t);
            float l = d * dry0, r = d * dry1;
            if (aLeft != nullptr)
            {
                const float g = a.at (t);
                l += g * aLeft[j];
                r += g * aRight[j];
            }
            if (bLeft != nullptr)
            {
                const float g = b.at (t);
                l += g * bLeft[j];
                r += g * bRight[j];
            }
            // Each cut hands on a float sample, as a single filter's process does.
            const __m128 lowCutOutput = _mm_cvtpd_ps (low.process (_mm_cvtps_pd (_mm_setr_ps (l, r, 0.0f, 0.0f))));
            const __m128 cut = _mm_cvtpd_ps (high.process (_mm_cvtps_pd (lowCutOutput)));
            l = _mm_cvtss_f32 (cut);
            r = _mm_cvtss_f32 (_mm_shuffle_ps (cut, cut, 1));

            // Width scales the side signal alone: 0 gives mono and 1 leaves the channels as they
            // are. With l = 1, r = 0 and width 0.5, mid is 0.5 and side 0.25, giving 0.75 and
            // 0.25.
            const float mid = (l + r) * 0.5f;
            const float side = (l - r) * 0.5f * widthRamp.at (t);
            // Weighted so that a mix of exactly 0 or 1 gives exactly the dry or the wet signal.
            const float w = wetRamp.at (t);
            left[j] = dry0 * (1.0f - w) + (mid + side) * w;
            right[j] = dry1 * (1.0f - w) + (mid - side) * w;
        }
        low.storeState (lowCutFilters);
        high.storeState (highCutFilters);
    }
}

void CabinetStage::processPiece (float* left, float* right, int n, bool monoInput, const EngineParams& p) noexcept
{
    for (auto& slot : slots)
        pickUp (slot);

    const bool first = firstBlock;
    firstBlock = false;
    // Switching off is a wet target of 0, so the cabinet fades to the plain input before it is
    // skipped.
    const float wetTarget = p.cabOn ? p.irMix : 0.0f;
    if (first)
    {
        wet = wetTarget;
        width = p.irWidth;
        lowCut = p.irLowCut;
        highCut = p.irHighCut;
    }

    // Reached when that fade has ended. The input passes unchanged, and marking the convolver idle
    // has it cleared before a slot plays again.
    if (!p.cabOn && wet <= 0.0f)
    {
        for (auto& slot : slots)
            stopSlot (slot);
        convolverIdle = true;
        skipped = true;
        return;
    }
    if (skipped)
    {
        // Filter memory from before the pause would otherwise leak into the fade-in.
        clearCuts();
        skipped = false;
    }

    const auto targets = targetsOf (p);
    // A time constant of 20 ms, scaled by the piece length so that the pace does not depend on
    // block size: at 48 kHz, 480 samples give 1 - exp(-0.5) = 0.39, and two pieces of 240 cover
    // the same distance.
    const auto amount = static_cast<float> (1.0 - std::exp (-static_cast<double> (n) / (sampleRate * 0.02)));
    Ramps ramps;
    bool running[numSlots];
    rampSlots (targets, first, amount, ramps.gains, running);

    convolve (left, right, n, monoInput, running);
    const float* slotLeft[numSlots];
    const float* slotRight[numSlots];
    slotOutputs (n, running, slotLeft, slotRight);

    ramps.dry = { first ? targets.dry : dryThrough, first ? targets.dry : approach (dryThrough, targets.dry, amount) };
    ramps.wet = { wet, approach (wet, wetTarget, amount) };
    ramps.width = { width, approach (width, p.irWidth, amount) };
    mix (left, right, n, p, ramps, slotLeft, slotRight);

    for (size_t s = 0; s < numSlots; ++s)
    {
        slots[s].gain = ramps.gains[s].end;
        slots[s].publishedGain.store (ramps.gains[s].end, std::memory_order_relaxed);
    }
    dryThrough = ramps.dry.end;
    wet = ramps.wet.end;
    width = ramps.width.end;
}
} // namespace cindral::dsp
