#pragma once

#include "capture/CaptureSlot.h"
#include "editor/ActionButton.h"
#include "ui_kit/TarnlightToggleButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace cindral::ui
{
// The capture on the AMP panel: its on and normalise switches, a Load button,
// and what the capture file says of itself (name, gear, type). Writes only
// parameters; files go to the load callback. Message thread.
class CaptureCard : public juce::Component
{
public:
    // (file, error out) -> success.
    using LoadCallback = std::function<bool (const juce::File& file, juce::String& error)>;
    using ChooserFunction =
        std::function<void (const juce::File& startFolder, std::function<void (const juce::File&)> onChosen)>;

    CaptureCard (juce::AudioProcessorValueTreeState& state, capture::CaptureSlot& slot, LoadCallback onLoad);
    ~CaptureCard() override;

    // Reads the slot again (also called whenever it changes).
    void refresh();
    void chooseFile();
    void fileChosen (const juce::File& file);

    // By default an asynchronous native chooser titled "Load a capture".
    ChooserFunction presentChooser;

    const juce::String& getName() const noexcept { return name; }
    const juce::String& getDetails() const noexcept { return details; }
    const juce::String& getMessage() const noexcept { return message; }
    ActionButton& getLoadButton() noexcept { return loadButton; }
    qrl::tarn::TarnlightToggleButton& getOnSwitch() noexcept { return onSwitch; }
    qrl::tarn::TarnlightToggleButton& getNormaliseSwitch() noexcept { return normaliseSwitch; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    capture::CaptureSlot& slot;
    LoadCallback load;
    qrl::tarn::TarnlightToggleButton onSwitch, normaliseSwitch;
    ActionButton loadButton{ "Load" };
    std::unique_ptr<juce::FileChooser> pendingChooser;
    juce::File lastFolder;
    juce::String name, details, message;
    bool warning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptureCard)
};
} // namespace cindral::ui
