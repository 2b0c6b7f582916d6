#pragma once

#include "ir/IrLibrary.h"
#include "ui_kit/TarnlightVisualiser.h"

namespace cindral::ui
{
// The impulse response built for one cabinet slot: a long response as its
// decay envelope with its length, a short one as its first 60 ms with the
// magnitude response behind, else the slot's status text. Re-rendered only when
// the library completes a build or the dimmed flag changes. Message thread.
class IrView : public qrl::tarn::TarnlightVisualiser
{
public:
    // slot 0 is IR A, 1 is IR B.
    IrView (IrLibrary& library, int slot);

    // The owning card dims the picture while the slot is switched off.
    void setDimmed (bool shouldBeDimmed);
    bool isDimmed() const noexcept { return dimmed; }

    std::uint64_t contentKey() override;
    void render (juce::Graphics& g, juce::Rectangle<float> bounds, double timeSeconds) override;

    // What takes the place of the picture for a snapshot without envelope points
    // (or none at all, or one from before the first build, which never comes
    // while no audio is running).
    static juce::String statusText (const IrLibrary::Display* display, bool audioRunning = true);

    // Draws a snapshot (or its absence) as the view does.
    static void drawDisplay (juce::Graphics& g, juce::Rectangle<float> bounds, const IrLibrary::Display* display,
                             bool dimmed, bool audioRunning = true);

private:
    IrLibrary& library;
    int slot;
    bool dimmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IrView)
};
} // namespace cindral::ui
