/*
 * Checks which components the editor shows, where they sit, and how the chosen panel is kept in
 * the processor's parameter state. The tests build the editor through the fixture's open() on a
 * processor that outlives it, so what one editor leaves in parameters.state is what the next one
 * starts from. visiblePanel() works the answer out from component visibility and storedPanel()
 * reads the uiPanel property, which lets a test compare the editor's own getShownPanel() with
 * both. Visibility, chain strip and stored value have to agree after opening and after a switch.
 */
#include "EditorTestSupport.h"

#include "editor/MorphBar.h"
#include "editor/StatusView.h"

#include <algorithm>
#include <set>

namespace
{
using cindral::CindralEditor;
using editortest::EditorFixture;

class EditorLayout : public EditorFixture
{
protected:
    // The panel whose components are the visible ones; -1 when that is not exactly one panel.
    int visiblePanel()
    {
        // Stays -1 until a fully visible panel is found, then holds its index.
        int shown = -1;
        for (int index = 0; index < CindralEditor::numPanels; ++index)
        {
            // The INPUT panel shows either its gate scope or the tuner's parts.
            auto& input = window->getInputPanel();
            // Counting these would make a fully shown INPUT panel look partly hidden, because some
            // of them are off at any time. They are left out of the tally, so their own visibility
            // is not checked here.
            const std::set<juce::Component*> alternating{ &input.gateScope, &input.tunerView, &input.tunerMute,
                                                          &input.referenceDown, &input.referenceUp };
            int visible = 0;
            // A local list, so the erase below does not touch the editor's own.
            auto components = window->panelComponents (index);
            components.erase (std::remove_if (components.begin(), components.end(),
                                              [&] (juce::Component* c) { return alternating.count (c) > 0; }),
                              components.end());
            for (auto* component : components)
                visible += component->isVisible() ? 1 : 0;
            // The check for more than 0 matters when nothing is left in the list: 0 visible of 0
            // would otherwise count as a shown panel.
            if (visible == static_cast<int> (components.size()) && visible > 0)
            {
                // A second complete panel makes the answer ambiguous. A panel that is only partly
                // visible gives -1 as well, through the last branch.
                if (shown >= 0)
                    return -1;
                shown = index;
            }
            else if (visible != 0)
                return -1;
        }
        return shown;
    }

    // Reads the processor and not the window, so it also works with the editor closed. The result
    // is a void var while the property is unset.
    juce::var storedPanel() { return processor.parameters.state.getProperty ("uiPanel"); }
};

TEST_F (EditorLayout, OpensAtItsFixedSizeWithTheShellTexts)
{
    auto& editor = open();
    EXPECT_EQ (editor.getWidth(), 1024);
    EXPECT_EQ (editor.getHeight(), 600);
    EXPECT_TRUE (editor.isResizable());
    EXPECT_EQ (editor.getHeader().getDividers(), std::vector<float> ({ 583.0f, 925.0f }));
    EXPECT_FLOAT_EQ (editor.getHeader().textWidth, 652.0f);
    EXPECT_TRUE (editor.getBypassSwitch().isVisible());
    EXPECT_TRUE (editor.getChainStrip().isVisible());
    EXPECT_TRUE (editor.getPresetUi().bar().isVisible());
    EXPECT_FALSE (editor.getPresetUi().browser().isVisible());

    // The browser lies above everything but the corner resizer and the tooltips.
    const auto& children = editor.getChildren();
    const auto browserAt = children.indexOf (&editor.getPresetUi().browser());
    // indexOf() gives -1 for a component that is not a child, and the loop would then start at 0
    // and test the whole list.
    ASSERT_GE (browserAt, 0);
    // JUCE paints later children over earlier ones, so what follows the browser in the list is
    // what lies above it.
    for (auto i = browserAt + 1; i < children.size(); ++i)
        EXPECT_TRUE (children[i] == &editor.getTooltipWindow() ||
                     dynamic_cast<juce::ResizableCornerComponent*> (children[i]) != nullptr);
    EXPECT_TRUE (processor.hasEditor());
}

// The editor carries its own tooltip window, so the tips that preset rows and
// controls set are shown inside the plug-in window.
TEST_F (EditorLayout, OwnsATooltipWindowThatFindsThePresetRowsTips)
{
    auto& editor = open();
    auto& tips = editor.getTooltipWindow();
    EXPECT_EQ (tips.getParentComponent(), &editor);

    editor.getPresetUi().toggleBrowser();
    // Searches depth first, testing a child before its descendants, so the result is the first tip
    // in child order. The type is spelled out as std::function because the lambda calls itself by
    // name, which an auto variable would not allow.
    std::function<juce::Component*(juce::Component&)> firstWithTip = [&] (juce::Component& parent) -> juce::Component*
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (child);
                client != nullptr && client->getTooltip().isNotEmpty())
                return child;
            if (auto* found = firstWithTip (*child))
                return found;
        }
        return nullptr;
    };
    auto* row = firstWithTip (editor.getPresetUi().browser());
    ASSERT_NE (row, nullptr);
    // The first tip found must belong to the first preset, so a component with a tip placed ahead
    // of the rows in the browser would break this test.
    const auto& first = processor.presetManager()->entries().front();
    EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (row)->getTooltip(), first.name);
    EXPECT_TRUE (tips.isAlwaysOnTop());
}

TEST_F (EditorLayout, ComponentsSitWhereTheLayoutPutsThem)
{
    auto& editor = open();
    // Bounds are x, y, width and height within the parent. Parts of several panels are listed
    // although a fresh editor shows only the IR panel, so hidden panels must be laid out too.
    // Edges line up across entries: the chain strip ends at 28 + 968 = 996, and so does card B at
    // 622 + 374.
    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
        { &editor.getPresetUi().bar(), { 700, 38, 210, 42 } },
        { &editor.getPresetUi().browser(), { 14, 82, 996, 484 } },
        { &editor.getBypassSwitch(), { 940, 39, 56, 24 } },
        { &editor.getChainStrip(), { 28, 88, 968, 50 } },
        { &editor.getInputPanel().gateScope, { 28, 152, 440, 408 } },
        { &editor.getInputPanel().inputMeter, { 480, 152, 10, 408 } },
        { editor.controlFor ("gateRelease"), { 872, 380, 124, 160 } },
        { editor.controlFor ("bias"), { 612, 380, 128, 160 } },
        { editor.controlFor ("tightFreq"), { 484, 432, 104, 128 } },
        { editor.controlFor ("master"), { 868, 380, 128, 160 } },
        { &editor.getIrPanel().cardB, { 622, 150, 374, 318 } },
        { &editor.getMorphBar(), { 414, 326, 196, 30 } },
        { editor.controlFor ("irLength"), { 835, 476, 124, 96 } },
        { editor.controlFor ("eqLpf"), { 908, 436, 80, 120 } },
        { &editor.getOutputPanel().outputMeter, { 60, 160, 36, 392 } },
        { &editor.getStatusView(), { 370, 152, 626, 408 } },
    };
    for (const auto& [component, bounds] : placed)
    {
        ASSERT_NE (component, nullptr);
        EXPECT_EQ (component->getBounds(), bounds) << component->getTitle();
    }
}

TEST_F (EditorLayout, AStateWithoutAPanelOpensOnTheIrPanel)
{
    // Guards the premise: with a value already stored, the test would exercise restoring instead
    // of the default.
    ASSERT_FALSE (processor.parameters.state.hasProperty ("uiPanel"));
    auto& editor = open();
    EXPECT_EQ (editor.getShownPanel(), 3);
    EXPECT_EQ (visiblePanel(), 3);
    EXPECT_EQ (editor.getChainStrip().selected, 3);
    // Opening alone writes the default back into the state.
    EXPECT_EQ (static_cast<int> (storedPanel()), 3);
}

TEST_F (EditorLayout, TheStoredPanelIsRestoredAndOutOfRangeValuesAreClamped)
{
    // Panels run from 0 to 5, so 9 becomes 5 and -3 becomes 0. A number held as text, as in "2",
    // is accepted too.
    for (const auto& [stored, shown] :
         { std::pair{ juce::var (0), 0 }, std::pair{ juce::var (4), 4 }, std::pair{ juce::var (9), 5 },
           std::pair{ juce::var (-3), 0 }, std::pair{ juce::var ("2"), 2 } })
    {
        // Set before open(), since the panel a new editor starts on is what is being tested.
        processor.parameters.state.setProperty ("uiPanel", stored, nullptr);
        auto& editor = open();
        EXPECT_EQ (editor.getShownPanel(), shown) << stored.toString();
        EXPECT_EQ (visiblePanel(), shown) << stored.toString();
        EXPECT_EQ (editor.getChainStrip().selected, shown);
        // The corrected value replaces the stored one: after opening with 9, the property reads 5.
        EXPECT_EQ (static_cast<int> (storedPanel()), shown);
        close();
    }
}

TEST_F (EditorLayout, ShowPanelSwitchesVisibilityAndStoresTheChoice)
{
    auto& editor = open();
    // The editor opens on panel 3, so 3 comes last; every step then is a real change of panel.
    for (const auto index : { 0, 1, 2, 4, 5, 3 })
    {
        editor.showPanel (index);
        EXPECT_EQ (visiblePanel(), index);
        EXPECT_EQ (editor.getChainStrip().selected, index);
        EXPECT_EQ (static_cast<int> (storedPanel()), index);
    }
    // An index past the end is clamped to the last panel, as with stored values.
    editor.showPanel (17);
    EXPECT_EQ (visiblePanel(), 5);
}

TEST_F (EditorLayout, ThePanelChoiceTravelsWithThePluginState)
{
    open().showPanel (1);
    // The editor is gone before the state is taken, so the choice has to come from the processor.
    close();
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    cindral::CindralProcessor restored;
    restored.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    // Declared after its processor and therefore destroyed before it, which the editor needs
    // because it works on that processor.
    std::unique_ptr<juce::AudioProcessorEditor> reopened (restored.createEditor());
    auto* reopenedEditor = dynamic_cast<CindralEditor*> (reopened.get());
    ASSERT_NE (reopenedEditor, nullptr);
    EXPECT_EQ (reopenedEditor->getShownPanel(), 1);
}

TEST_F (EditorLayout, EveryPanelComponentIsAChildAndPanelsDoNotShareComponents)
{
    auto& editor = open();
    std::set<juce::Component*> seen;
    for (int index = 0; index < CindralEditor::numPanels; ++index)
        for (auto* component : editor.panelComponents (index))
        {
            EXPECT_EQ (component->getParentComponent(), &editor);
            // insert() reports false for a pointer already in the set, which catches a component
            // listed twice in one panel as well as one shared by two.
            EXPECT_TRUE (seen.insert (component).second);
        }
    // Exact counts: adding a component to a panel or taking one away means changing its number
    // here.
    EXPECT_EQ (editor.panelComponents (0).size(), 17u); // with the tuner's switch, view, mute and reference buttons
    EXPECT_EQ (editor.panelComponents (1).size(), 16u);
    EXPECT_EQ (editor.panelComponents (2).size(), 10u);
    EXPECT_EQ (editor.panelComponents (3).size(), 11u);
    EXPECT_EQ (editor.panelComponents (4).size(), 13u);
    EXPECT_EQ (editor.panelComponents (5).size(), 3u);
}
} // namespace
