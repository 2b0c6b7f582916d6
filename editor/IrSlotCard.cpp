/*
 * Runs one IR slot's card: choosing a family and a response, stepping, loading files and showing
 * the result. The choice parameter is the source of truth: clicks write it, and refresh, called
 * after the actions and ten times a second, copies parameter and library state into the widgets.
 * Files from the chooser and from stepping both pass through fileChosen, which starts the load,
 * and loadFinished, which records the outcome. A load may finish at once or much later, so its
 * bookkeeping is set before it starts and its callback holds the card weakly.
 */
#include "editor/IrSlotCard.h"

#include "editor/IrChoices.h"
#include "editor/IrStepping.h"
#include "ir/Catalogue.h"
#include "presets/StateNames.h"
#include "ui_kit/TarnlightDrawing.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/TarnlightParameterHelpers.h"
#include "ui_kit/TarnlightTypography.h"

#include <algorithm>

namespace cindral::ui
{
namespace palette = qrl::tarn::palette;

namespace
{
    juce::String badgeFor (int status)
    {
        switch (status)
        {
            case IrDisplay::noFile:
                return "NO FILE";
            case IrDisplay::factory:
                return "FACTORY";
            case IrDisplay::userFile:
                return "USER FILE";
            case IrDisplay::missing:
                return "MISSING";
            case IrDisplay::invalid:
                return "ERROR";
            default:
                return {};
        }
    }

    // A stereo user file of 0.5 seconds at 48 kHz without a long tail reads "0.500 s / STEREO /
    // CABINET / 48.0 KHZ FILE". From one second up the length has one decimal. Without a length
    // there is nothing to describe, so the display's message is used.
    juce::String infoFor (const IrDisplay& display)
    {
        if (display.lengthSeconds <= 0.0)
            return display.message.toUpperCase();

        auto text =
            juce::String (display.lengthSeconds, display.lengthSeconds < 1.0 ? 3 : 1) + " s  /  " +
            (display.numChannels > 1 ? "STEREO" : "MONO") + "  /  " +
            (display.longTail ? "AMBIENCE " + juce::String (display.decaySeconds, 1) + " S" : juce::String ("CABINET"));
        if (display.status == IrDisplay::userFile)
            text << "  /  " << juce::String (display.sourceSampleRate / 1000.0, 1) << " KHZ FILE";
        return text;
    }

    juce::File documentsFolder()
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        return folder.isDirectory() ? folder : juce::File();
    }

    const juce::Identifier& folderProperty (int slot)
    {
        return slot == 0 ? qrl::state::editor::irFolderA : qrl::state::editor::irFolderB;
    }

    void addChoice (juce::ComboBox& box, int choice)
    {
        // IDs are the choice plus one because a JUCE combo box keeps ID 0 for no selection.
        if (const auto* entry = ir::catalogueEntry (ir::catalogueIndexForChoice (choice)))
            box.addItem (entry->name, choice + 1);
    }
} // namespace

// Any positive slotIndex means B, anything else A. Later initialisers read slot, so the class has
// to declare it ahead of them.
IrSlotCard::IrSlotCard (juce::AudioProcessorValueTreeState& treeState, IrLibrary& irLibrary, int slotIndex,
                        LoadCallback onLoad)
    : state (treeState)
    , library (irLibrary)
    , slot (slotIndex <= 0 ? 0 : 1)
    , load (std::move (onLoad))
    , choiceParameter (irChoiceParameter (slot))
    , onSwitch (treeState, irOnParameter (slot), "On")
    , picker (juce::StringArray (ir::group::names.data(), static_cast<int> (ir::group::names.size())))
    , view (irLibrary, slot)
    , levelKnob (treeState, irLevelParameter (slot), "Level")
    , lastFolder (documentsFolder())
{
    setTitle (slot == 0 ? "IR A" : "IR B");
    clock = [] { return juce::Time::getMillisecondCounter(); };

    picker.onSelect = [this] (int family) { selectFamily (family); };
    list.onChange = [this] { listChanged(); };
    list.setTitle (slot == 0 ? "IR A response" : "IR B response");
    loadButton.onClick = [this] { chooseFile(); };
    previousButton.setTitle (slot == 0 ? "Previous IR A response" : "Previous IR B response");
    nextButton.setTitle (slot == 0 ? "Next IR A response" : "Next IR B response");
    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };

    for (auto* child : std::initializer_list<juce::Component*>{ &onSwitch, &picker, &list, &previousButton, &nextButton,
                                                                &loadButton, &view, &levelKnob })
        addAndMakeVisible (child);

    // Filled once now so the card does not open blank; from then on the timer picks up parameter
    // changes made elsewhere, finished builds and expired errors.
    refresh();
    startTimer (100);
}

IrSlotCard::~IrSlotCard() { stopTimer(); }

void IrSlotCard::timerCallback() { refresh(); }

int IrSlotCard::currentChoice() { return currentIrChoice (state, slot); }

void IrSlotCard::rebuildList (int family)
{
    // Makes listChanged ignore the list while it is filled, so a rebuild cannot write the choice
    // parameter.
    const juce::ScopedValueSetter<bool> guard (rebuilding, true);
    list.clear (juce::dontSendNotification);
    switch (family)
    {
        case realFamily:
        case impossibleFamily:
        case otherworldFamily:
            // The whole range is walked because a family's choices need not be adjacent.
            for (int choice = 0; choice < ir::numChoices; ++choice)
            {
                // The metal cabinets came after the user entry; they keep a heading of their own.
                if (family == realFamily && choice == ir::choice::modern4x12Tight)
                    list.addSectionHeading ("Metal cabinets (synthetic)");
                if (irFamilyOfChoice (choice) == family)
                    addChoice (list, choice);
            }
            break;
        default:
            // Remembered so that refresh notices when the slot's user name changes and this single
            // entry has to be renamed.
            listUserName = library.userName (slot);
            list.addItem (listUserName.isEmpty() ? juce::String ("No file") : listUserName, ir::userChoiceIndex + 1);
            break;
    }
    listFamily = family;
}

// Writes no parameter, so the timer and the click handlers can all call it. The list is rebuilt
// before its selection is set, because an ID can be selected only once its item exists.
void IrSlotCard::refresh()
{
    const auto choice = currentChoice();
    const auto family = irFamilyOfChoice (choice);
    if (picker.selected != family)
    {
        picker.selected = family;
        picker.repaint();
    }

    if (family != listFamily || (family == userFamily && library.userName (slot) != listUserName))
        rebuildList (family);

    if (list.getSelectedId() != choice + 1)
    {
        const juce::ScopedValueSetter<bool> guard (rebuilding, true);
        list.setSelectedId (choice + 1, juce::dontSendNotification);
    }

    juce::String newBadge, newInfo;
    bool newWarning = false;
    const auto display = library.display (slot);
    // The library's display may still describe another choice; it is shown only when its index
    // matches the parameter.
    if (display != nullptr && display->irIndex == choice)
    {
        newBadge = badgeFor (display->status);
        // This compares the text from badgeFor, so a badge reworded there has to be reworded here
        // too.
        newWarning = newBadge == "NO FILE" || newBadge == "MISSING" || newBadge == "ERROR";
        newInfo = infoFor (*display);
    }
    else
    {
        // Nothing is built before the processor has a sample rate (a Standalone app without a device).
        newInfo = library.hasSampleRate() ? "BUILDING..." : "NO AUDIO DEVICE RUNNING";
    }

    // Unsigned difference: right across the clock's wrap.
    if (errorText.isNotEmpty() && clock() - errorShownAt < static_cast<juce::uint32> (errorMilliseconds))
    {
        // An error replaces the info text but leaves the badge, and a running load below replaces
        // both the display's info and the error.
        newInfo = errorText.toUpperCase();
        newWarning = true;
    }

    if (loadsRunning > 0)
    {
        newInfo = "LOADING...";
        newWarning = false;
    }

    // Nothing to step through: a user choice without a file it was loaded from.
    const auto canStep = ir::isFactoryChoice (choice) || juce::File::isAbsolutePath (library.userPath (slot));
    previousButton.setEnabled (canStep);
    nextButton.setEnabled (canStep);

    const auto dimmed = plainValue (state, irOnParameter (slot)) < 0.5f;
    // Comparing first avoids a repaint on every tick; the badge and info below do the same.
    if (dimmed != view.isDimmed())
    {
        view.setDimmed (dimmed);
        view.repaint();
    }

    if (newBadge != badge || newInfo != info || newWarning != warning)
    {
        badge = newBadge;
        info = newInfo;
        warning = newWarning;
        repaint();
    }
}

void IrSlotCard::selectFamily (int family)
{
    // A slot that already holds a user IR switches to it. Without one the chooser opens and the
    // parameter stays as it is for now.
    if (family == userFamily)
    {
        if (library.hasUserIr (slot))
            qrl::tarn::setParameterPlain (state, choiceParameter, static_cast<float> (ir::userChoiceIndex));
        else
            chooseFile();
    }
    else if (irFamilyOfChoice (currentChoice()) != family)
    {
        // Family value 1 gives choice 6 and 2 gives 12, so this relies on each factory family
        // starting at a multiple of six. Clicking the family already in use keeps the current
        // choice.
        qrl::tarn::setParameterPlain (state, choiceParameter, static_cast<float> (6 * family));
    }
    refresh(); // the picker, badge and info follow the click now, not on the next poll
}

void IrSlotCard::listChanged()
{
    if (rebuilding)
        return;
    const auto id = list.getSelectedId();
    // ID 0 means nothing is selected; ID 8 sets choice 7.
    if (id > 0)
        qrl::tarn::setParameterPlain (state, choiceParameter, static_cast<float> (id - 1));
    refresh();
}

void IrSlotCard::chooseFile()
{
    // The dialog is asynchronous and the card may be gone when it answers, so the callback checks
    // a SafePointer. An empty File means the dialog was cancelled.
    juce::Component::SafePointer<IrSlotCard> safeCard (this);
    auto onChosen = [safeCard] (const juce::File& file)
    {
        if (safeCard != nullptr && file != juce::File())
            safeCard->fileChosen (file);
    };

    // When set, presentChooser replaces the native dialog and gets the same start folder and
    // callback.
    if (presentChooser)
    {
        presentChooser (lastFolder, std::move (onChosen));
        return;
    }

    // Kept in a member because the FileChooser has to live until its asynchronous callback has
    // run.
    pendingChooser =
        std::make_unique<juce::FileChooser> ("Load an impulse response", lastFolder, "*.wav;*.aif;*.aiff;*.flac", true);
    pendingChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                 [onChosen] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
}

void IrSlotCard::rememberFolderIn (juce::ValueTree session)
{
    // Copies of a ValueTree refer to the same data, so fileChosen later writes the folder into the
    // session itself.
    folderMemory = session;
    const juce::File kept (folderMemory.getProperty (folderProperty (slot)).toString());
    // A folder that was never stored or no longer exists leaves lastFolder unchanged.
    if (juce::File::isAbsolutePath (kept.getFullPathName()) && kept.isDirectory())
        lastFolder = kept;
}

IrSlotCard::LoadCallback
IrSlotCard::immediately (std::function<bool (int slot, const juce::File& file, juce::String& error)> loadNow)
{
    // Adapts a blocking loader to the callback form: done runs before the returned function does.
    // A null loadNow reports a failed load.
    return [loadNow = std::move (loadNow)] (int slot, const juce::File& file, LoadDone done)
    {
        juce::String error;
        const auto loaded = loadNow != nullptr && loadNow (slot, file, error);
        done (loaded, error);
    };
}

void IrSlotCard::fileChosen (const juce::File& file)
{
    // Remembered before the load, so a file that fails still moves the chooser to its folder.
    lastFolder = file.getParentDirectory();
    if (folderMemory.isValid())
        folderMemory.setProperty (folderProperty (slot), lastFolder.getFullPathName(), nullptr);
    if (load == nullptr)
    {
        loadFinished (file, false, {});
        return;
    }

    // Counted before load is called, since a loader made by immediately calls loadFinished before
    // load returns.
    ++loadsRunning;
    refresh();
    juce::Component::SafePointer<IrSlotCard> safeCard (this);
    load (slot, file,
          [safeCard, file] (bool loaded, const juce::String& error)
          {
              if (safeCard != nullptr)
                  safeCard->loadFinished (file, loaded, error);
          });
}

void IrSlotCard::loadFinished (const juce::File& file, bool loaded, const juce::String& error)
{
    // The path without a loader never raised the count, so it is kept from falling below zero.
    loadsRunning = std::max (0, loadsRunning - 1);
    if (loaded)
    {
        errorText.clear();
    }
    else
    {
        errorText = file.getFileName() + ": " + error;
        errorShownAt = clock();
    }
    // A step goes on from the file it tried, loaded or not.
    if (file == steppingTo)
    {
        stepCursor = file;
        stepCursorBase = library.userPath (slot);
        steppingTo = juce::File();
    }
    // Comes last so that it sees the lowered count and the new error text.
    refresh();
}

void IrSlotCard::step (int direction)
{
    const auto choice = currentChoice();
    if (ir::isFactoryChoice (choice))
    {
        qrl::tarn::setParameterPlain (state, choiceParameter,
                                      static_cast<float> (steppedFactoryChoice (choice, direction)));
        refresh();
        return;
    }

    // One file at a time: the next step goes on from the file the running load tries.
    const auto loadedPath = library.userPath (slot);
    if (!juce::File::isAbsolutePath (loadedPath) || loadsRunning > 0)
        return;
    // Suppose a.wav is loaded and a step to b.wav failed, leaving the path on a.wav: the path
    // still equals stepCursorBase, so the next step starts from b.wav instead of trying it again.
    // Once another file takes the slot, the path no longer matches and stepping starts from that
    // file.
    const auto from = stepCursorBase == loadedPath && stepCursor != juce::File() ? stepCursor : juce::File (loadedPath);
    const auto next = steppedFile (from, direction);
    if (next == juce::File())
        return;

    // Set before fileChosen, because a load that finishes at once compares its file with
    // steppingTo inside that call.
    steppingTo = next;
    fileChosen (next);
}

void IrSlotCard::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto cw = std::max (0.0f, w - 28.0f);
    auto remaining = std::max (0.0f, h - 16.0f);
    // Hands out height from the top until none is left, so in a low card the later rows shrink to
    // nothing. A card of 374 x 318 starts with 302; the header, picker and list rows with their
    // gaps use 90 and leave 212.
    const auto take = [&remaining] (float wanted)
    {
        const auto got = std::min (remaining, wanted);
        remaining -= got;
        return got;
    };
    const auto place = [] (juce::Component& c, float x, float y, float width, float height)
    { c.setBounds (juce::Rectangle<float> (x, y, width, height).toNearestInt()); };

    const auto hh = take (22.0f);
    auto switchX = 14.0f + std::min (cw, 70.0f);
    const auto rightOfSwitch = cw - std::min (cw, 70.0f);
    // With cw at 100 only 30 is left for the 46 wide switch, so it moves left by 8 and overhangs
    // equally on both sides.
    if (rightOfSwitch < 46.0f)
        switchX -= (46.0f - rightOfSwitch) / 2.0f;
    place (onSwitch, switchX, 8.0f + (hh - 20.0f) / 2.0f, 46.0f, 20.0f);
    auto y = 8.0f + hh;

    y += take (8.0f);
    const auto pickerHeight = take (22.0f);
    place (picker, 14.0f, y, cw, pickerHeight);
    y += pickerHeight;

    y += take (6.0f);
    const auto rowHeight = take (24.0f);
    const auto buttonWidth = std::min (cw, 70.0f);
    const auto rest = cw - buttonWidth;
    const auto listWidth = rest - std::min (rest, 8.0f);
    // The list and the gaps keep the first 60 of listWidth. At 268 the step buttons get their full
    // 22 each and the list 218; at 80 they get 10 each, and at 60 or less they vanish and the list
    // takes everything.
    const auto stepWidth = std::min (22.0f, std::max (0.0f, listWidth - 60.0f) / 2.0f);
    const auto boxWidth = listWidth - (stepWidth > 0.0f ? 2.0f * stepWidth + 6.0f : 0.0f);
    place (list, 14.0f, y, boxWidth, rowHeight);
    place (previousButton, 14.0f + boxWidth + 4.0f, y, stepWidth, rowHeight);
    place (nextButton, 14.0f + boxWidth + 6.0f + stepWidth, y, stepWidth, rowHeight);
    place (loadButton, 14.0f + rest, y, buttonWidth, rowHeight);
    y += rowHeight;

    y += take (8.0f);
    // The bottom band is served before the view: of 212 it takes 92 and the view keeps 120. At a
    // card height of 198 or less the view has no height.
    const auto bottomBand = std::min (remaining, 92.0f);
    place (view, 14.0f, y, cw, remaining - bottomBand);

    const auto knobWidth = std::min (cw, 96.0f);
    place (levelKnob, 14.0f + cw - knobWidth, h - 4.0f - bottomBand, knobWidth, std::max (0.0f, bottomBand - 4.0f));
    // Shares the bottom band with the level knob and stops 6 short of it, so long text cannot run
    // under the knob.
    infoArea = { 14.0f, h - 2.0f - bottomBand, std::max (0.0f, cw - knobWidth - 6.0f), 26.0f };
}

void IrSlotCard::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    qrl::tarn::drawPanel (g, getLocalBounds().toFloat(), 1.0f);

    // The cast picks withAlpha's 0 to 255 overload, where 230 is about 90 % opaque; the float
    // values further down are fractions of 1.
    g.setColour (palette::textPrimary.withAlpha (static_cast<juce::uint8> (230)));
    qrl::tarn::drawTrackedText (g, slot == 0 ? "IR  A" : "IR  B", { 14.0f, 8.0f, 80.0f, 22.0f },
                                qrl::tarn::withTracking (qrl::tarn::serifFont (15.0f, juce::Font::bold), 0.2f),
                                juce::Justification::centredLeft);

    if (badge.isNotEmpty())
    {
        const auto font = qrl::tarn::withTracking (qrl::tarn::serifFont (9.0f), 0.25f);
        // The badge grows leftwards with its text: its right edge stays 14 from the card's, with
        // 18 of padding in all.
        const auto bw = qrl::tarn::trackedTextWidth (badge, font) + 18.0f;
        const auto colour = warning ? palette::accentLight : palette::textSecondary;
        g.setColour (colour.withAlpha (warning ? 0.18f : 0.08f));
        g.fillRoundedRectangle ({ w - 14.0f - bw, 10.0f, bw, 18.0f }, 9.0f);
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (204)));
        // Inset by half a pixel so that the 1 pixel stroke falls inside the filled shape.
        g.drawRoundedRectangle ({ w - 13.5f - bw, 10.5f, std::max (0.0f, bw - 1.0f), 17.0f }, 9.0f, 1.0f);
        qrl::tarn::drawTrackedText (g, badge, { w - 14.0f - bw, 10.5f, bw, 18.0f }, font, juce::Justification::centred);
    }

    g.setColour (palette::textSecondary.withAlpha (static_cast<juce::uint8> (217)));
    // A long file name or a load error takes a second line rather than shrinking.
    qrl::tarn::drawTrackedLines (g, info.toUpperCase(), infoArea,
                                 qrl::tarn::withTracking (qrl::tarn::serifFont (9.0f), 0.16f),
                                 juce::Justification::centredLeft, 2);
}
} // namespace cindral::ui
