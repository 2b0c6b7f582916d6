/*
 * Joins the preset bar and browser through one shared view, loading that view from the session
 * tree at construction and storing it there at destruction.
 */
#include "ui_kit/presets/TarnlightPresetUi.h"

#include "presets/StateNames.h"

namespace qrl::tarn
{
// An invalid tree is replaced by a fresh one, so the reads fall back to defaults and the
// destructor still has a valid tree to write to.
TarnlightPresetUi::TarnlightPresetUi (presets::PresetManager& manager, juce::ValueTree sessionTree)
    : session (sessionTree.isValid() ? sessionTree : juce::ValueTree (qrl::state::editor::session))
    , presetBar (manager, presetView)
    , presetBrowser (manager, presetView)
{
    presetView.query = session.getProperty (qrl::state::editor::presetQuery).toString();
    presetView.category = session.getProperty (qrl::state::editor::presetCategory).toString();
    // A stored filter is forced into the range of the browser's four filter buttons: 7 becomes 3,
    // -2 becomes 0, and a missing value gives 0.
    presetView.filter =
        juce::jlimit (0, 3, static_cast<int> (session.getProperty (qrl::state::editor::presetFilter, 0)));

    presetBar.onOpenBrowser = [this] { toggleBrowser(); };
    // With the browser closed, the bar shows a failed step itself.
    presetBar.onMessage = [this] (const juce::String& message)
    {
        if (presetBrowser.isVisible())
            presetBrowser.showStatus (message, !presetBar.getLastStepResult().succeeded());
    };
    presetBrowser.onClose = [this] { presetBar.refresh(); };
}

TarnlightPresetUi::~TarnlightPresetUi()
{
    session.setProperty (qrl::state::editor::presetQuery, presetView.query, nullptr);
    session.setProperty (qrl::state::editor::presetCategory, presetView.category, nullptr);
    session.setProperty (qrl::state::editor::presetFilter, presetView.filter, nullptr);
}

void TarnlightPresetUi::toggleBrowser()
{
    if (presetBrowser.isVisible())
        presetBrowser.close();
    else
        presetBrowser.open();
}
} // namespace qrl::tarn
