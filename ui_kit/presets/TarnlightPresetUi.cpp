#include "ui_kit/presets/TarnlightPresetUi.h"

namespace qrl::tarn
{
namespace
{
    const juce::Identifier queryProperty{ "presetQuery" };
    const juce::Identifier categoryProperty{ "presetCategory" };
    const juce::Identifier filterProperty{ "presetFilter" };
} // namespace

TarnlightPresetUi::TarnlightPresetUi (presets::PresetManager& manager, juce::ValueTree sessionTree)
    : session (sessionTree.isValid() ? sessionTree : juce::ValueTree ("EditorSession"))
    , presetBar (manager, presetView)
    , presetBrowser (manager, presetView)
{
    presetView.query = session.getProperty (queryProperty).toString();
    presetView.category = session.getProperty (categoryProperty).toString();
    presetView.filter = juce::jlimit (0, 3, static_cast<int> (session.getProperty (filterProperty, 0)));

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
    session.setProperty (queryProperty, presetView.query, nullptr);
    session.setProperty (categoryProperty, presetView.category, nullptr);
    session.setProperty (filterProperty, presetView.filter, nullptr);
}

void TarnlightPresetUi::toggleBrowser()
{
    if (presetBrowser.isVisible())
        presetBrowser.close();
    else
        presetBrowser.open();
}
} // namespace qrl::tarn
