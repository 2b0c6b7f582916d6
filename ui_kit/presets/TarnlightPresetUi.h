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
//
// The view (search text, category, filter) is read from session when the UI is made and written back when
// it goes, so that an editor closed and opened again on the same processor shows it as it was left.
class TarnlightPresetUi
{
public:
    explicit TarnlightPresetUi (presets::PresetManager& manager, juce::ValueTree session = {});
    ~TarnlightPresetUi();

    PresetView& view() noexcept { return presetView; }
    TarnlightPresetBar& bar() noexcept { return presetBar; }
    TarnlightPresetBrowser& browser() noexcept { return presetBrowser; }

    // Opens the browser when hidden, else closes it.
    void toggleBrowser();

private:
    juce::ValueTree session;
    PresetView presetView;
    TarnlightPresetBar presetBar;
    TarnlightPresetBrowser presetBrowser;

    JUCE_DECLARE_NON_COPYABLE (TarnlightPresetUi)
};
} // namespace qrl::tarn
