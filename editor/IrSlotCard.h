#pragma once

#include "editor/ActionButton.h"
#include "editor/SegmentPicker.h"
#include "editor/displays/IrView.h"
#include "ir/IrLibrary.h"
#include "ui_kit/TarnlightRotaryKnob.h"
#include "ui_kit/TarnlightTextButton.h"
#include "ui_kit/TarnlightToggleButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace cindral::ui
{
// One cabinet slot on the IR panel: family picker, response list, user-file
// loading, on switch, level, the IR view, a status badge and a line of facts
// about the built response. It writes only parameters; user files go to the
// load callback. Polls the library every 100 ms. Message thread.
class IrSlotCard : public juce::Component, private juce::Timer
{
public:
    // Called with a load's result (on the message thread; at once or later); error holds the reason of a failure.
    using LoadDone = std::function<void (bool loaded, const juce::String& error)>;
    // Loads file into the slot, then calls done. The card shows "LOADING..." until then.
    using LoadCallback = std::function<void (int slot, const juce::File& file, LoadDone done)>;
    // A load callback around a load that is over when it returns: (slot, file, error out) -> success.
    static LoadCallback immediately (std::function<bool (int slot, const juce::File& file, juce::String& error)> load);
    // Presents a file chooser starting in startFolder; onChosen is not called when nothing was chosen.
    using ChooserFunction =
        std::function<void (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen)>;
    // The millisecond clock the load error's six seconds are counted on. It may
    // wrap: only differences of its readings are used.
    using Clock = std::function<juce::uint32()>;

    static constexpr int errorMilliseconds = 6000;

    IrSlotCard (juce::AudioProcessorValueTreeState& state, IrLibrary& library, int slot, LoadCallback onLoad);
    ~IrSlotCard() override;

    // Brings the picker, the list, the badge, the info line and the view's dimming up to date.
    void refresh();
    // Keeps the chooser's last folder in session (and starts from the one kept
    // there), so that it outlives the card.
    void rememberFolderIn (juce::ValueTree session);
    // Asks for a user file (asynchronously).
    void chooseFile();
    // What happens with a chosen file: hand it to the load callback, remember its folder, refresh.
    void fileChosen (const juce::File& file);
    bool isLoading() const noexcept { return loadsRunning > 0; }
    // The previous (-1) or next (+1) response: the next factory choice in family
    // order, or with a user file the next audio file of its folder, loaded as a
    // chosen file is. A file that failed to load is stepped past on the next step.
    void step (int direction);

    // By default an asynchronous native chooser titled "Load an impulse response".
    ChooserFunction presentChooser;
    Clock clock;

    int getSlot() const noexcept { return slot; }
    const juce::String& getBadge() const noexcept { return badge; }
    const juce::String& getInfo() const noexcept { return info; }
    bool isWarning() const noexcept { return warning; }
    const juce::File& getLastFolder() const noexcept { return lastFolder; }
    juce::Rectangle<float> getInfoArea() const noexcept { return infoArea; }

    qrl::tarn::TarnlightToggleButton& getOnSwitch() noexcept { return onSwitch; }
    SegmentPicker& getPicker() noexcept { return picker; }
    juce::ComboBox& getList() noexcept { return list; }
    ActionButton& getLoadButton() noexcept { return loadButton; }
    qrl::tarn::TarnlightTextButton& getPreviousButton() noexcept { return previousButton; }
    qrl::tarn::TarnlightTextButton& getNextButton() noexcept { return nextButton; }
    IrView& getView() noexcept { return view; }
    qrl::tarn::TarnlightRotaryKnob& getLevelKnob() noexcept { return levelKnob; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void selectFamily (int family);
    void listChanged();
    void rebuildList (int family);
    int currentChoice();
    void loadFinished (const juce::File& file, bool loaded, const juce::String& error);

    juce::AudioProcessorValueTreeState& state;
    IrLibrary& library;
    const int slot;
    LoadCallback load;
    const char* choiceParameter;

    qrl::tarn::TarnlightToggleButton onSwitch;
    SegmentPicker picker;
    juce::ComboBox list;
    ActionButton loadButton{ "Load" };
    qrl::tarn::TarnlightTextButton previousButton{ juce::String::fromUTF8 ("\xe2\x80\xb9"), 20.0f };
    qrl::tarn::TarnlightTextButton nextButton{ juce::String::fromUTF8 ("\xe2\x80\xba"), 20.0f };
    IrView view;
    qrl::tarn::TarnlightRotaryKnob levelKnob;

    juce::File lastFolder;
    // The last file a step tried, and the slot's path at that moment: a failed
    // file leaves the slot as it was, so the next step continues from the attempt.
    juce::File stepCursor;
    juce::String stepCursorBase;
    juce::File steppingTo; // the file a step is loading
    int loadsRunning = 0;
    juce::String badge, info;
    bool warning = false;
    juce::String errorText;
    juce::uint32 errorShownAt = 0;
    juce::ValueTree folderMemory;

    int listFamily = -1;
    juce::String listUserName;
    bool rebuilding = false;

    juce::Rectangle<float> infoArea;
    std::unique_ptr<juce::FileChooser> pendingChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IrSlotCard)
};
} // namespace cindral::ui
