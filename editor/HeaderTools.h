#pragma once

#include "core/CindralProcessor.h"
#include "ui_kit/TarnlightTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cindral::ui
{
// The header's A/B compare (A, B, copy A to B, copy B to A) and the undo and
// redo buttons, dimmed when there is nothing to undo or redo; also the
// editor's undo keys. Everything goes to the processor, whose history outlives
// the editor. Message thread.
class HeaderTools : public juce::Component, private juce::ChangeListener
{
public:
    explicit HeaderTools (CindralProcessor& processor);
    ~HeaderTools() override;

    // Brings the selected snapshot and the buttons' enablement up to date.
    void refresh();

    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; true when the key was one of them.
    bool handleKey (const juce::KeyPress& key);

    qrl::tarn::TarnlightTextButton& getAButton() noexcept { return aButton; }
    qrl::tarn::TarnlightTextButton& getBButton() noexcept { return bButton; }
    qrl::tarn::TarnlightTextButton& getCopyAToBButton() noexcept { return copyAToB; }
    qrl::tarn::TarnlightTextButton& getCopyBToAButton() noexcept { return copyBToA; }
    qrl::tarn::TarnlightTextButton& getUndoButton() noexcept { return undoButton; }
    qrl::tarn::TarnlightTextButton& getRedoButton() noexcept { return redoButton; }

    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refresh(); }
    void undo();
    void redo();

    CindralProcessor& processor;
    qrl::tarn::TarnlightTextButton aButton{ "A", 9.5f };
    qrl::tarn::TarnlightTextButton bButton{ "B", 9.5f };
    qrl::tarn::TarnlightTextButton copyAToB{ "A TO B", 9.0f };
    qrl::tarn::TarnlightTextButton copyBToA{ "B TO A", 9.0f };
    qrl::tarn::TarnlightTextButton undoButton{ "UNDO", 9.0f };
    qrl::tarn::TarnlightTextButton redoButton{ "REDO", 9.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderTools)
};
} // namespace cindral::ui
