#pragma once

#include "presets/PresetManager.h"
#include "ui_kit/presets/PresetView.h"
#include "ui_kit/presets/TarnlightPresetBar.h"
#include "ui_kit/presets/TarnlightPresetBrowser.h"

namespace qrl::tarn
{
// The preset bar and browser of an editor with the view they share, wired to each other: clicking the bar's
// name opens or closes the browser, and the bar re-reads the manager whenever the browser closes. The editor
// adds bar() and browser() as its own children (the browser hidden) and positions them. Message thread only.
class TarnlightPresetUi
{
public:
    explicit TarnlightPresetUi (presets::PresetManager& manager);

    PresetView& view() noexcept { return presetView; }
    TarnlightPresetBar& bar() noexcept { return presetBar; }
    TarnlightPresetBrowser& browser() noexcept { return presetBrowser; }

    // Opens the browser when hidden, else closes it.
    void toggleBrowser();

private:
    PresetView presetView;
    TarnlightPresetBar presetBar;
    TarnlightPresetBrowser presetBrowser;

    JUCE_DECLARE_NON_COPYABLE (TarnlightPresetUi)
};
} // namespace qrl::tarn
