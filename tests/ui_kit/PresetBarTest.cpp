#include "PresetUiTestSupport.h"

namespace
{
using presetuitest::PresetUiHarness;
using qrl::presets::PresetResult;
namespace palette = qrl::tarn::palette;

// Whether area holds ink of the accent's warm hue: of the palette only the accent family has red well above
// green, and antialiased text in the primary colour stays near grey.
bool hasAccentInk (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (static_cast<int> (pixel.getRed()) - static_cast<int> (pixel.getGreen()) >= 40)
                return true;
        }
    return false;
}

TEST (PresetBar, ShowsTheCurrentPresetItsCategoryAndTheModifiedMark)
{
    PresetUiHarness h;
    auto& bar = h.bar();
    EXPECT_EQ (bar.getTitle(), "Presets");
    EXPECT_EQ (bar.getDisplayName(), "Init");
    EXPECT_EQ (bar.getBadge(), "CLEAN");
    EXPECT_FALSE (bar.isShowingModified());

    h.presets.processor.setReal ("drive", 90.0f);
    bar.refresh();
    EXPECT_EQ (bar.getDisplayName(), "Init *");
    EXPECT_EQ (bar.getBadge(), "MODIFIED");
    EXPECT_TRUE (bar.isShowingModified());

    // The star is drawn in the accent colour in the name row; unmodified, that row has no accent at all.
    const auto nameRow = juce::Rectangle<int> (0, 0, bar.getWidth(), 26);
    EXPECT_TRUE (hasAccentInk (kittest::renderOpaque (bar, palette::background), nameRow));
    h.presets.processor.setReal ("drive", 50.0f);
    bar.refresh();
    EXPECT_EQ (bar.getDisplayName(), "Init");
    EXPECT_FALSE (hasAccentInk (kittest::renderOpaque (bar, palette::background), nameRow));

    ASSERT_TRUE (h.saveUser ("Mine").succeeded());
    bar.refresh();
    EXPECT_EQ (bar.getDisplayName(), "Mine");
    EXPECT_EQ (bar.getBadge(), "USER");

    ASSERT_TRUE (h.manager().remove (h.manager().currentKey()).succeeded());
    bar.refresh();
    EXPECT_EQ (bar.getDisplayName(), "Custom");
    EXPECT_EQ (bar.getBadge(), "CUSTOM");
    EXPECT_FALSE (bar.isShowingModified());
}

// From a starting preset, one arrow with the browser's view as given, and the preset loaded.
struct StepCase
{
    const char* name;
    const char* start;
    juce::String query;
    juce::String category;
    int filter;
    int direction;
    const char* expected;
};

TEST (PresetBar, StepsThroughTheBrowsersListInItsOrder)
{
    // The test table lists Init, Crunchy, Bright, Heavy, Odd; the categories are ordered Drive, Clean, then
    // Ambient, so the browser shows Init, Crunchy, Heavy, Bright, Odd, then the user presets by name.
    const StepCase cases[] = {
        { "next after the first", "Init", {}, {}, 0, 1, "Crunchy" },
        { "next within a category", "Crunchy", {}, {}, 0, 1, "Heavy" },
        { "next across categories", "Heavy", {}, {}, 0, 1, "Bright" },
        { "next into the user presets", "Odd", {}, {}, 0, 1, "alpha 2" },
        { "user presets in natural order", "alpha 2", {}, {}, 0, 1, "Alpha 10" },
        { "next wraps to the first", "Alpha 10", {}, {}, 0, 1, "Init" },
        { "previous wraps to the last", "Init", {}, {}, 0, -1, "Alpha 10" },
        { "category: not in the list, next loads the first", "Init", {}, "Drive", 0, 1, "Crunchy" },
        { "category: not in the list, previous loads the last", "Init", {}, "Drive", 0, -1, "Heavy" },
        { "factory filter skips user presets", "Odd", {}, {}, 1, 1, "Init" },
        { "user filter", "alpha 2", {}, {}, 2, -1, "Alpha 10" },
        { "search text", "Init", "riffs", {}, 0, 1, "Heavy" },
        { "no favourites: all presets", "Init", {}, {}, 3, 1, "Crunchy" },
        { "search matching nothing: all presets", "Bright", "zzz", {}, 0, -1, "Heavy" },
    };

    for (const auto& c : cases)
    {
        PresetUiHarness h;
        ASSERT_TRUE (h.saveUser ("Alpha 10").succeeded());
        ASSERT_TRUE (h.saveUser ("alpha 2").succeeded());
        juce::String startKey;
        for (const auto& entry : h.manager().entries())
            if (entry.name == c.start)
                startKey = entry.key;
        ASSERT_TRUE (h.manager().load (startKey).succeeded()) << c.name;

        auto& view = h.ui.view();
        view.query = c.query;
        view.category = c.category;
        view.filter = c.filter;

        juce::StringArray messages;
        h.bar().onMessage = [&] (const juce::String& message) { messages.add (message); };
        const auto result = h.bar().step (c.direction);
        EXPECT_EQ (result.code, PresetResult::ok) << c.name;
        EXPECT_EQ (h.manager().currentName(), c.expected) << c.name;
        EXPECT_EQ (h.bar().getDisplayName(), c.expected) << c.name << ": the bar shows the new preset at once";
        EXPECT_EQ (messages, juce::StringArray (juce::String())) << c.name;
    }
}

TEST (PresetBar, ArrowButtonsStepAndCarryTheLoadNotes)
{
    PresetUiHarness h;
    h.presets.notes = { "The user IR file is missing.", "Slot A plays silence." };
    auto* previous = presetuitest::findTitled<qrl::tarn::TarnlightTextButton> (h.bar(), "Previous preset");
    auto* next = presetuitest::findTitled<qrl::tarn::TarnlightTextButton> (h.bar(), "Next preset");
    ASSERT_NE (previous, nullptr);
    ASSERT_NE (next, nullptr);
    EXPECT_EQ (previous->getBounds(), juce::Rectangle<int> (0, 0, 18, 26));
    EXPECT_EQ (next->getBounds(), juce::Rectangle<int> (192, 0, 18, 26));
    EXPECT_EQ (h.bar().getNameArea(), juce::Rectangle<int> (20, 0, 170, 26));

    presetuitest::click (*next);
    EXPECT_EQ (h.manager().currentName(), "Crunchy");
    presetuitest::click (*previous);
    presetuitest::click (*previous);
    EXPECT_EQ (h.manager().currentName(), "Odd");

    // With the browser closed the bar shows the notes; with it open, its status line does, word for word.
    EXPECT_EQ (h.bar().getStepMessage(), "The user IR file is missing. Slot A plays silence.");
    EXPECT_TRUE (h.browser().getStatus().isEmpty());
    h.browser().open();
    presetuitest::click (*next);
    EXPECT_EQ (h.browser().getStatus(), "The user IR file is missing. Slot A plays silence.");
    EXPECT_FALSE (h.browser().isStatusError());
}

TEST (PresetBar, FailuresReachTheMessageCallbackAndChangeNothing)
{
    {
        PresetUiHarness h (std::vector<qrl::presets::FactoryPreset>{});
        juce::String message;
        h.bar().onMessage = [&] (const juce::String& m) { message = m; };
        const auto result = h.bar().step (1);
        EXPECT_EQ (result.code, PresetResult::notFound);
        EXPECT_EQ (message, "No presets to step through.");
        EXPECT_EQ (h.bar().getDisplayName(), "Custom");
    }
    {
        // With the browser open, its status line shows a failed step.
        PresetUiHarness h (std::vector<qrl::presets::FactoryPreset>{});
        h.browser().open();
        h.bar().step (1);
        EXPECT_EQ (h.browser().getStatus(), "No presets to step through.");
        EXPECT_TRUE (h.browser().isStatusError());
    }
    {
        // A user preset whose file was replaced by something unreadable after it was listed.
        PresetUiHarness h;
        ASSERT_TRUE (h.saveUser ("Fragile").succeeded());
        ASSERT_TRUE (h.manager().load ("factory:Odd").succeeded());
        ASSERT_TRUE (h.presets.userFile ("Fragile.tlpreset").replaceWithText ("not a preset"));

        const auto result = h.bar().step (1);
        EXPECT_NE (result.code, PresetResult::ok);
        EXPECT_TRUE (result.message.isNotEmpty());
        EXPECT_EQ (h.manager().currentKey(), "factory:Odd");
        EXPECT_EQ (h.bar().getDisplayName(), "Odd");

        // With the browser closed the bar shows it, and the browser does not bring it up later.
        EXPECT_EQ (h.bar().getStepMessage(), result.message);
        EXPECT_EQ (h.bar().getTooltip(), result.message);
        h.browser().open();
        EXPECT_TRUE (h.browser().getStatus().isEmpty());
        h.browser().close();

        // Another preset becoming current clears the bar's message.
        ASSERT_TRUE (h.manager().load ("factory:Init").succeeded());
        h.bar().refresh();
        EXPECT_TRUE (h.bar().getStepMessage().isEmpty());
        EXPECT_TRUE (h.bar().getTooltip().isEmpty());
    }
}

TEST (PresetBar, NameAreaHoversAndOpensAndClosesTheBrowser)
{
    PresetUiHarness h;
    auto& bar = h.bar();
    const auto inName = bar.getNameArea().getCentre().toFloat();

    bar.mouseMove (kittest::mouseAt (bar, inName));
    EXPECT_TRUE (bar.isHovered());
    EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    bar.mouseMove (kittest::mouseAt (bar, { 100.0f, 34.0f })); // the badge row, below the name area
    EXPECT_FALSE (bar.isHovered());
    bar.mouseMove (kittest::mouseAt (bar, inName));
    bar.mouseExit (kittest::mouseAt (bar, { -5.0f, -5.0f }));
    EXPECT_FALSE (bar.isHovered());

    bool closed = false;
    const auto barRefresh = h.browser().onClose;
    h.browser().onClose = [&]
    {
        closed = true;
        barRefresh();
    };

    bar.mouseDown (kittest::mouseAt (bar, inName));
    EXPECT_TRUE (h.browser().isVisible());
    EXPECT_FALSE (closed);

    // A change made while the browser is open shows in the bar as soon as it closes.
    h.presets.processor.setReal ("level", 12.0f);
    bar.mouseDown (kittest::mouseAt (bar, inName));
    EXPECT_FALSE (h.browser().isVisible());
    EXPECT_TRUE (closed);
    EXPECT_EQ (bar.getDisplayName(), "Init *");

    bar.mouseDown (kittest::mouseAt (bar, { 100.0f, 34.0f }));
    EXPECT_FALSE (h.browser().isVisible());
}

TEST (PresetBar, Pictures)
{
    PresetUiHarness h;
    presetuitest::savePicture (h.bar(), "preset_bar_factory.png", 3);
    h.presets.processor.setReal ("drive", 90.0f);
    h.bar().refresh();
    h.bar().mouseMove (kittest::mouseAt (h.bar(), h.bar().getNameArea().getCentre().toFloat()));
    presetuitest::savePicture (h.bar(), "preset_bar_modified_hovered.png", 3);
    ASSERT_TRUE (h.saveUser ("A rather long user preset name that will not fit").succeeded());
    h.bar().mouseExit (kittest::mouseAt (h.bar(), { -1.0f, -1.0f }));
    h.bar().refresh();
    presetuitest::savePicture (h.bar(), "preset_bar_user_long.png", 3);
}
} // namespace
