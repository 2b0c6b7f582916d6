/*
 * Tests one impulse response card on a real processor, without the editor around it. The fixture
 * builds the card with a loader that runs at once, a clock the test sets and a chooser that only
 * records its request, so a file choice is made by calling the stored callback. User actions go
 * from the card to the parameters and the library. Changes from the other direction reach the card
 * when refresh() is called, and settle() first lets the library finish building. Parameter values,
 * the picker, the list, the badge and the info line are then compared with the library's state.
 */
#include "EditorTestSupport.h"

#include "editor/IrSlotCard.h"

namespace
{
using cindral::ui::IrSlotCard;
using editortest::plain;
using editortest::setPlain;

// A card of its own on the product processor, with the chooser and the clock in the test's hands.
class IrCard : public ::testing::Test
{
protected:
    // Replaces any card made before, so a reference from an earlier call is dead after the next
    // one.
    IrSlotCard& makeCard (int slot)
    {
        // The loader finishes inside the call, so a test can check the outcome right after
        // fileChosen() without pumping messages.
        card = std::make_unique<IrSlotCard> (
            processor.parameters, processor.getLibrary(), slot,
            IrSlotCard::immediately ([this] (int s, const juce::File& file, juce::String& error)
                                     { return processor.loadUserIr (s, file, error); }));
        card->setSize (374, 318);
        card->clock = [this] { return now; };
        // Opens no dialog: it keeps the start folder and the callback, and the test later answers
        // as the user would.
        card->presentChooser = [this] (const juce::File& start, std::function<void (const juce::File&)> onChosen)
        {
            chooserStart = start;
            pendingChoice = std::move (onChosen);
        };
        return *card;
    }

    // Waits for the builder to catch up with the present requests, then lets the card look.
    void settle()
    {
        processor.prepareToPlay (48000.0, 256);
        card->refresh();
    }

    void clickSegment (int family)
    {
        auto& picker = card->getPicker();
        // Aims at the middle of a quarter of the picker: at 346 px wide, family 2 gives 2.5 * 346
        // / 4 = 216.25.
        editortest::click (
            picker, { (static_cast<float> (family) + 0.5f) * static_cast<float> (picker.getWidth()) / 4.0f, 10.0f });
    }

    cindral::CindralProcessor processor;
    // Declared after the processor, and so destroyed before it: the card is built on the
    // processor's parameters and library.
    std::unique_ptr<IrSlotCard> card;
    // An unsigned 32-bit millisecond count, so that a test can run it past its maximum back to
    // zero.
    juce::uint32 now = 1000;
    juce::File chooserStart;
    std::function<void (const juce::File&)> pendingChoice;
    editortest::ScratchFolder scratch;
};

TEST_F (IrCard, LaysItsChildrenOutAsDesigned)
{
    // The figures hold for the 374 by 318 size set in makeCard(). The picker, the load button, the
    // view and the level knob share a right edge at 360, for example 290 + 70, which leaves the
    // same 14 px margin as on the left.
    auto& c = makeCard (0);
    EXPECT_EQ (c.getOnSwitch().getBounds(), juce::Rectangle<int> (84, 9, 46, 20));
    EXPECT_EQ (c.getPicker().getBounds(), juce::Rectangle<int> (14, 38, 346, 22));
    EXPECT_EQ (c.getList().getBounds(), juce::Rectangle<int> (14, 66, 218, 24));
    EXPECT_EQ (c.getPreviousButton().getBounds(), juce::Rectangle<int> (236, 66, 22, 24));
    EXPECT_EQ (c.getNextButton().getBounds(), juce::Rectangle<int> (260, 66, 22, 24));
    EXPECT_EQ (c.getLoadButton().getBounds(), juce::Rectangle<int> (290, 66, 70, 24));
    EXPECT_EQ (c.getView().getBounds(), juce::Rectangle<int> (14, 98, 346, 120));
    EXPECT_EQ (c.getLevelKnob().getBounds(), juce::Rectangle<int> (264, 222, 96, 88));
    EXPECT_EQ (c.getInfoArea(), juce::Rectangle<float> (14, 224, 244, 26));
    EXPECT_EQ (c.getTitle(), "IR A");
}

TEST_F (IrCard, ShowsBuildingUntilTheLibraryHasTheChoiceThenItsFacts)
{
    // No sample rate yet (a Standalone app without a device): nothing is being built, and the card says why.
    auto& c = makeCard (0);
    EXPECT_EQ (c.getInfo(), "NO AUDIO DEVICE RUNNING");
    EXPECT_EQ (cindral::ui::IrView::statusText (processor.getLibrary().display (0).get(), false),
               "No audio device running");
    EXPECT_EQ (c.getBadge(), "");
    EXPECT_FALSE (c.isWarning());

    settle();
    const auto display = processor.getLibrary().display (0);
    // Choice 1 is what slot 0 holds before anything is set; later tests rely on it when they
    // expect an unchanged irA of 1.
    ASSERT_EQ (display->irIndex, 1);
    EXPECT_EQ (c.getBadge(), "FACTORY");
    // Makes sure the three-decimal form applies, as the card writes lengths under one second with
    // three decimals and longer ones with one.
    ASSERT_LT (display->lengthSeconds, 1.0);
    EXPECT_EQ (c.getInfo(), juce::String (display->lengthSeconds, 3) + " s  /  " +
                                (display->numChannels > 1 ? "STEREO" : "MONO") + "  /  CABINET");

    // A new choice reads "BUILDING..." until its snapshot arrives.
    setPlain (processor, "irA", 11.0f);
    c.refresh();
    // The builder works on its own and may already be done here, so the waiting text is only
    // checked while the old snapshot is still in place.
    if (processor.getLibrary().display (0)->irIndex != 11)
    {
        EXPECT_EQ (c.getInfo(), "BUILDING...");
        EXPECT_EQ (c.getBadge(), "");
    }
    settle();
    const auto space = processor.getLibrary().display (0);
    ASSERT_EQ (space->irIndex, 11);
    // A long-tail response ends its info line with the decay time, where the cabinet above ended
    // with CABINET.
    ASSERT_TRUE (space->longTail);
    EXPECT_TRUE (c.getInfo().endsWith ("AMBIENCE " + juce::String (space->decaySeconds, 1) + " S"));
    EXPECT_TRUE (
        c.getInfo().startsWith (juce::String (space->lengthSeconds, space->lengthSeconds < 1.0 ? 3 : 1) + " s  /  "));
}

TEST_F (IrCard, FamilyPickerAndListSetTheChoice)
{
    auto& c = makeCard (1);
    setPlain (processor, "irB", 3.0f);
    c.refresh();
    EXPECT_EQ (c.getPicker().selected, 0);
    // Six classic and six metal cabinets. The heading is not counted here, though the menu
    // iterator below does visit it.
    EXPECT_EQ (c.getList().getNumItems(), 12);
    // List ids are the choice plus one, since JUCE reserves id 0 for no selection: choice 3 has id
    // 4.
    EXPECT_EQ (c.getList().getSelectedId(), 4);
    // The classic cabinets, then the metal ones (appended after the user entry) under their own heading.
    juce::StringArray order;
    for (juce::PopupMenu::MenuItemIterator item (*c.getList().getRootMenu()); item.next();)
        order.add (item.getItem().isSectionHeader ? juce::String ("heading") : juce::String (item.getItem().itemID));
    EXPECT_EQ (order.joinIntoString (" "), "1 2 3 4 5 6 heading 20 21 22 23 24 25");

    // The metal section of the Real list sets choices 19..24 and keeps the Real segment.
    c.getList().setSelectedId (22, juce::sendNotificationSync);
    // Id 22 is choice 21, which lies beyond the user entry at 18 but still belongs to the Real
    // family.
    EXPECT_EQ (plain (processor, "irB"), 21.0f);
    c.refresh();
    EXPECT_EQ (c.getPicker().selected, 0);

    // The picker and the list follow a click at once, before the card's next poll.
    clickSegment (1);
    // Clicking another family takes its first choice: 6 for Impossible and, further down, 12 for
    // Otherworld.
    EXPECT_EQ (plain (processor, "irB"), 6.0f);
    EXPECT_EQ (c.getPicker().selected, 1);
    EXPECT_EQ (c.getList().getNumItems(), 6);
    c.getList().setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (plain (processor, "irB"), 9.0f);
    clickSegment (1); // already Impossible: nothing
    EXPECT_EQ (plain (processor, "irB"), 9.0f);

    clickSegment (2);
    EXPECT_EQ (plain (processor, "irB"), 12.0f);

    // A host change moves the card without being taken for a user choice.
    setPlain (processor, "irB", 0.0f);
    c.refresh();
    EXPECT_EQ (c.getPicker().selected, 0);
    EXPECT_EQ (c.getList().getSelectedId(), 1);
    // Refreshing must not write back: had the card treated its own list update as a user's pick,
    // the parameter could have moved.
    EXPECT_EQ (plain (processor, "irB"), 0.0f);
}

TEST_F (IrCard, TheUserFamilyWithoutAFileAsksForOneAndKeepsTheChoice)
{
    auto& c = makeCard (0);
    clickSegment (3);
    // The click must only ask for a file. The parameter stays at 1 until a file has loaded, so the
    // slot never points at a user entry that is empty.
    ASSERT_TRUE (pendingChoice != nullptr);
    EXPECT_EQ (plain (processor, "irA"), 1.0f);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (chooserStart, documents.isDirectory() ? documents : juce::File());

    // Cancelled: nothing happens.
    pendingChoice (juce::File());
    // An empty File is how the chooser reports a cancel; the picker must also return to, or stay
    // on, the family of the current choice.
    EXPECT_EQ (plain (processor, "irA"), 1.0f);
    EXPECT_EQ (c.getPicker().selected, 0);
}

TEST_F (IrCard, AUserFileIsLoadedNamedAndDescribed)
{
    auto& c = makeCard (0);
    const auto file = editortest::writeResponse (scratch.folder.getChildFile ("Room Mic.wav"), 44100.0, 2, 22050);
    c.getLoadButton().mouseUp (editortest::mouseAt (c.getLoadButton(), { 5.0f, 5.0f }));
    ASSERT_TRUE (pendingChoice != nullptr);
    pendingChoice (file);

    EXPECT_EQ (plain (processor, "irA"), 18.0f);
    EXPECT_EQ (c.getLastFolder(), scratch.folder);
    EXPECT_EQ (c.getPicker().selected, 3);
    ASSERT_EQ (c.getList().getNumItems(), 1);
    // The user choice is 18, so its single list entry has id 19.
    EXPECT_EQ (c.getList().getItemId (0), 19);
    EXPECT_EQ (c.getList().getItemText (0), processor.getLibrary().userName (0));

    settle();
    EXPECT_EQ (c.getBadge(), "USER FILE");
    EXPECT_TRUE (c.getInfo().endsWith ("  /  44.1 KHZ FILE")) << c.getInfo();
    EXPECT_TRUE (c.getInfo().contains (" s  /  STEREO  /  ")) << c.getInfo();

    // The next chooser starts where the last file was.
    clickSegment (0);
    // The slot is back on a factory choice here, yet the remembered folder still decides where the
    // chooser opens.
    c.getLoadButton().mouseUp (editortest::mouseAt (c.getLoadButton(), { 5.0f, 5.0f }));
    EXPECT_EQ (chooserStart, scratch.folder);

    // With a user IR in the slot the User segment selects it directly.
    pendingChoice = nullptr;
    // The stored callback was cleared just before, so a non-null one afterwards could only come
    // from this click opening the chooser.
    clickSegment (3);
    EXPECT_EQ (pendingChoice, nullptr);
    EXPECT_EQ (plain (processor, "irA"), 18.0f);
}

TEST_F (IrCard, AFailedLoadShowsTheFileAndTheReasonForSixSeconds)
{
    auto& c = makeCard (1);
    settle();
    // Taken after settling, so that the text is final and can be compared once the warning has
    // gone.
    const auto infoBefore = c.getInfo();
    const auto broken = scratch.folder.getChildFile ("broken.wav");
    broken.replaceWithText ("not audio");

    // The second start lets the millisecond counter wrap in the middle of the six seconds.
    for (const juce::uint32 start : { 1000u, 0xFFFFFFFFu - 2500u })
    {
        now = start;
        c.fileChosen (broken);
        EXPECT_EQ (plain (processor, "irB"), 11.0f);
        EXPECT_TRUE (c.getInfo().startsWith ("BROKEN.WAV: ")) << c.getInfo();
        EXPECT_GT (c.getInfo().length(), juce::String ("BROKEN.WAV: ").length());
        EXPECT_TRUE (c.isWarning());

        // At 5999 ms the message must still stand, and one millisecond later it must be gone.
        now += 5999;
        c.refresh();
        EXPECT_TRUE (c.getInfo().startsWith ("BROKEN.WAV: ")) << start;
        now += 1;
        c.refresh();
        EXPECT_EQ (c.getInfo(), infoBefore) << start;
        EXPECT_FALSE (c.isWarning());
    }
}

TEST_F (IrCard, SwitchingTheSlotOffDimsTheViewOnly)
{
    auto& c = makeCard (0);
    settle();
    const auto badge = c.getBadge();
    const auto info = c.getInfo();
    EXPECT_FALSE (c.getView().isDimmed());

    setPlain (processor, "irAOn", 0.0f);
    c.refresh();
    EXPECT_TRUE (c.getView().isDimmed());
    EXPECT_EQ (c.getBadge(), badge);
    EXPECT_EQ (c.getInfo(), info);
}

TEST_F (IrCard, AMissingUserFileIsAWarning)
{
    // Receives the library's saved state, which is edited and read back to act as a session whose
    // file has disappeared.
    juce::ValueTree parent ("State");
    {
        auto& c = makeCard (0);
        const auto file = editortest::writeResponse (scratch.folder.getChildFile ("gone.wav"), 48000.0, 1, 4800);
        c.fileChosen (file);
        ASSERT_EQ (plain (processor, "irA"), 18.0f);
    }
    // A state that names the file by path only, after the file went away.
    processor.getLibrary().writeState (parent);
    auto userIrs = parent.getChildWithName ("UserIRs");
    ASSERT_TRUE (userIrs.isValid());
    for (auto child : userIrs)
        for (int i = child.getNumProperties(); --i >= 0;)
            if (child.getPropertyName (i).toString().containsIgnoreCase ("data"))
                child.removeProperty (child.getPropertyName (i), nullptr);
    scratch.folder.getChildFile ("gone.wav").deleteFile();
    // Read only after the file is deleted; with the data properties removed too, neither source of
    // the response is left.
    processor.getLibrary().readState (parent);
    ASSERT_TRUE (processor.getLibrary().isUserMissing (0));

    settle();
    EXPECT_EQ (card->getBadge(), "MISSING");
    EXPECT_TRUE (card->isWarning());
    EXPECT_EQ (card->getInfo(), processor.getLibrary().display (0)->message.toUpperCase());
}

TEST_F (IrCard, AChoiceArrivingAfterTheCardIsGoneIsDropped)
{
    makeCard (0).chooseFile();
    ASSERT_TRUE (pendingChoice != nullptr);
    // The callback is held by the fixture and outlives the card, as an open dialog would. It must
    // notice that its card is gone and load nothing, even though the file itself is valid.
    card.reset();
    pendingChoice (editortest::writeResponse (scratch.folder.getChildFile ("late.wav"), 48000.0, 1, 4800));
    EXPECT_FALSE (processor.getLibrary().hasUserIr (0));
    EXPECT_EQ (plain (processor, "irA"), 1.0f);
}
} // namespace
