#include "ui_kit/presets/TarnlightPresetBrowser.h"

namespace qrl::tarn
{
class TarnlightPresetBrowser::CategoryModel
{
};

class TarnlightPresetBrowser::PresetModel
{
};

class TarnlightPresetBrowser::PresetList : public juce::ListBox
{
};

TarnlightPresetBrowser::TarnlightPresetBrowser (presets::PresetManager& presetManager, PresetView& presetView)
    : manager (presetManager)
    , view (presetView)
{
    setTitle ("Preset browser");
    setFormMode (FormMode::none);
}

TarnlightPresetBrowser::~TarnlightPresetBrowser() { stopTimer(); }

void TarnlightPresetBrowser::open()
{
    manager.refresh();
    refreshList (true);
    setVisible (true);
    toFront (true);
    startTimer (125);
}

void TarnlightPresetBrowser::close()
{
    stopTimer();
    setVisible (false);
    if (onClose)
        onClose();
}

void TarnlightPresetBrowser::refreshList (bool)
{
    rows = manager.search (view.query, view.category, view.listFilter());
    repaint();
}

void TarnlightPresetBrowser::setFormMode (int mode)
{
    formMode = mode;
    repaint();
}

void TarnlightPresetBrowser::loadRow (int row)
{
    if (!juce::isPositiveAndBelow (row, static_cast<int> (rows.size())))
        return;
    const auto result = manager.load (manager.entries()[static_cast<size_t> (rows[static_cast<size_t> (row)])].key);
    showStatus (result.message, !result.succeeded());
}

void TarnlightPresetBrowser::showStatus (const juce::String& message, bool isError)
{
    status = message;
    statusIsError = isError;
    repaint();
}

const presets::PresetEntry* TarnlightPresetBrowser::shownEntry() { return manager.findEntry (manager.currentKey()); }

void TarnlightPresetBrowser::paint (juce::Graphics&) {}

void TarnlightPresetBrowser::resized() {}

bool TarnlightPresetBrowser::keyPressed (const juce::KeyPress&) { return false; }

void TarnlightPresetBrowser::timerCallback() {}
} // namespace qrl::tarn
