#include "ui_kit/presets/TarnlightPresetUi.h"

namespace qrl::tarn
{
TarnlightPresetUi::TarnlightPresetUi (presets::PresetManager& manager)
    : presetBar (manager, presetView)
    , presetBrowser (manager, presetView)
{
    presetBar.onOpenBrowser = [this] { toggleBrowser(); };
    presetBar.onMessage = [this] (const juce::String& message)
    { presetBrowser.showStatus (message, !presetBar.getLastStepResult().succeeded()); };
    presetBrowser.onClose = [this] { presetBar.refresh(); };
}

void TarnlightPresetUi::toggleBrowser()
{
    if (presetBrowser.isVisible())
        presetBrowser.close();
    else
        presetBrowser.open();
}
} // namespace qrl::tarn
