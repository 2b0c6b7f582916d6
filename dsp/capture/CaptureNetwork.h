#pragma once

#include "dsp/capture/CaptureSpec.h"

#include <memory>

namespace cindral::dsp::capture
{
// A capture's network, run one frame stream at its own sample rate.
// Built and warmed up off the audio thread; process and reset never allocate.
class CaptureNetwork
{
public:
    virtual ~CaptureNetwork() = default;

    // Audio thread: out may be in. Any n >= 0; the result does not depend on how frames are split into calls.
    virtual void process (const float* in, float* out, int n) noexcept = 0;

    // Audio thread: back to the state the network settles in on silence.
    void reset() noexcept;

protected:
    virtual void clearState() noexcept = 0;
    // Builder thread, once after construction: runs silence through and keeps the state it leaves.
    void settle (int frames);
    virtual void saveSettledState() = 0;
    virtual void restoreSettledState() noexcept = 0;

    friend std::unique_ptr<CaptureNetwork> buildNetwork (const CaptureSpec&);
};

// Builder thread: the network a checked spec describes, settled on silence
// (one receptive field, half a second for recurrent networks).
std::unique_ptr<CaptureNetwork> buildNetwork (const CaptureSpec& spec);
} // namespace cindral::dsp::capture
