#include "editor/displays/IrView.h"

namespace cindral::ui
{
IrView::IrView (IrLibrary& irLibrary, int slotIndex)
    : library (irLibrary)
    , slot (slotIndex)
{
}

void IrView::setDimmed (bool shouldBeDimmed) { dimmed = shouldBeDimmed; }
std::uint64_t IrView::contentKey() { return 0; }
void IrView::render (juce::Graphics&, juce::Rectangle<float>, double) {}
juce::String IrView::statusText (const IrLibrary::Display*) { return {}; }
void IrView::drawDisplay (juce::Graphics&, juce::Rectangle<float>, const IrLibrary::Display*, bool) {}
} // namespace cindral::ui
