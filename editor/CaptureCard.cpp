/*
 * Shows the state of one capture slot as three lines of text and lets the user load another file
 * into it. Text flows one way: refresh reads the slot into name, details and message, and paint
 * draws only those cached strings. A load runs from the button through chooseFile and fileChosen
 * to the callback given at construction, then back into refresh. The slot also calls refresh
 * through its onChange hook, which the card holds for its whole life.
 */
#include "editor/CaptureCard.h"

#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightTypography.h"

namespace cindral::ui
{
namespace palette = qrl::tarn::palette;

namespace
{
    // Trims each part and leaves out blank ones, so no separator stands beside a gap: " X ", ""
    // and "Y" joined with a space give "X Y". When all parts are blank the result is empty.
    juce::String joined (std::initializer_list<juce::String> parts, const char* separator)
    {
        juce::StringArray present;
        for (const auto& part : parts)
            if (part.trim().isNotEmpty())
                present.add (part.trim());
        return present.joinIntoString (separator);
    }
} // namespace

CaptureCard::CaptureCard (juce::AudioProcessorValueTreeState& state, capture::CaptureSlot& captureSlot,
                          LoadCallback onLoad)
    : slot (captureSlot)
    , load (std::move (onLoad))
    , onSwitch (state, "captureOn", "Capture")
    , normaliseSwitch (state, "captureNormalise", "Normalise")
    , lastFolder (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory))
{
    setTitle ("Capture");
    loadButton.setTitle ("Load a capture");
    loadButton.onClick = [this] { chooseFile(); };
    for (auto* child : { static_cast<juce::Component*> (&onSwitch), static_cast<juce::Component*> (&normaliseSwitch),
                         static_cast<juce::Component*> (&loadButton) })
        addAndMakeVisible (child);
    // Starts the chooser beside the capture already in the slot; otherwise the documents folder
    // from the initialiser list stays.
    if (slot.path().isNotEmpty())
        lastFolder = juce::File::createFileWithoutCheckingPath (slot.path()).getParentDirectory();
    slot.onChange = [this] { refresh(); };
    refresh();
}

// The hook captures this card, while the slot is only referenced and not owned. Without the reset,
// a later change in the slot would call into a destroyed card.
CaptureCard::~CaptureCard() { slot.onChange = nullptr; }

void CaptureCard::refresh()
{
    const auto& info = slot.metadata();
    juce::String newName, newDetails, newMessage;
    if (slot.isLoaded())
    {
        newName = slot.displayName();
        // The inner call joins make and model with a plain space, so they read as one item between
        // the dots. The author is added in a second call, so it also stands alone correctly when
        // the other fields are blank.
        newDetails =
            joined ({ joined ({ info.gearMake, info.gearModel }, " "), info.gearType, info.toneType }, "  ·  ");
        if (info.modeledBy.isNotEmpty())
            newDetails = joined ({ newDetails, "by " + info.modeledBy }, "  ·  ");
    }
    else if (slot.isMissing())
    {
        newName = slot.displayName();
        newDetails = "The capture file is missing";
    }
    else
    {
        newName = "No capture";
        newDetails = "Load a .nam capture to play it in place of the amp model";
    }
    // A load error has to survive refreshes that the slot triggers, so the text is kept while
    // warning is set. Only fileChosen changes that flag.
    if (!warning)
        newMessage.clear();
    else
        newMessage = message;

    if (newName != name || newDetails != details || newMessage != message)
    {
        name = newName;
        details = newDetails;
        message = newMessage;
        repaint();
    }
}

void CaptureCard::chooseFile()
{
    // The answer can arrive after the editor has closed; the SafePointer is null by then and the
    // choice is dropped. A cancelled dialog yields an empty File, which is ignored too, so the
    // current capture and message stay.
    auto onChosen = [safeCard = juce::Component::SafePointer<CaptureCard> (this)] (const juce::File& file)
    {
        if (safeCard != nullptr && file != juce::File())
            safeCard->fileChosen (file);
    };
    if (presentChooser)
    {
        presentChooser (lastFolder, std::move (onChosen));
        return;
    }
    // Kept in a member because launchAsync returns at once and the chooser must live until its
    // callback has run.
    pendingChooser = std::make_unique<juce::FileChooser> ("Load a capture", lastFolder, "*.nam", true);
    pendingChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                 [onChosen] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
}

void CaptureCard::fileChosen (const juce::File& file)
{
    // Remembered before the load is tried, so after a failure the next chooser still opens in the
    // folder just visited.
    lastFolder = file.getParentDirectory();
    juce::String error;
    // A missing callback counts as a failed load.
    const bool loaded = load != nullptr && load (file, error);
    warning = !loaded;
    message = loaded ? juce::String() : file.getFileName() + ": " + error;
    refresh();
    // The message was assigned before refresh, which therefore compares it with itself and sees no
    // change. This repaint makes a new or cleared error appear even when name and details stay the
    // same.
    repaint();
}

void CaptureCard::resized()
{
    const auto w = getWidth();
    onSwitch.setBounds (110, 8, 96, 24);
    normaliseSwitch.setBounds (212, 8, 118, 24);
    loadButton.setBounds (w - 14 - 84, 8, 84, 24);
}

void CaptureCard::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    qrl::tarn::drawPanel (g, getLocalBounds().toFloat(), 1.0f);

    g.setColour (palette::textPrimary.withAlpha (static_cast<juce::uint8> (230)));
    qrl::tarn::drawTrackedText (g, "CAPTURE", { 14.0f, 9.0f, 92.0f, 22.0f },
                                qrl::tarn::withTracking (qrl::tarn::serifFont (13.0f, juce::Font::bold), 0.2f),
                                juce::Justification::centredLeft);
    qrl::tarn::drawTrackedText (g, name, { 14.0f, 42.0f, w - 28.0f, 24.0f },
                                qrl::tarn::withTracking (qrl::tarn::serifFont (15.0f), 0.04f),
                                juce::Justification::centredLeft);

    g.setColour (palette::textSecondary.withAlpha (static_cast<juce::uint8> (217)));
    qrl::tarn::drawTrackedText (g, details.toUpperCase(), { 14.0f, 70.0f, w - 28.0f, 20.0f },
                                qrl::tarn::withTracking (qrl::tarn::serifFont (10.0f), 0.14f),
                                juce::Justification::centredLeft);
    if (message.isNotEmpty())
    {
        g.setColour (palette::accentLight);
        qrl::tarn::drawTrackedText (g, message.toUpperCase(), { 14.0f, 96.0f, w - 28.0f, 20.0f },
                                    qrl::tarn::withTracking (qrl::tarn::serifFont (10.0f), 0.12f),
                                    juce::Justification::centredLeft);
    }
}
} // namespace cindral::ui
