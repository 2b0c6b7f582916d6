#pragma once

// Fixtures of the preset bar and browser tests: the preset UI over a manager whose user folder is a fresh
// temporary folder, synthesised clicks and keys, the message queue drained, and pictures saved for people.

#include "KitTestSupport.h"
#include "presets/ManagerTestSupport.h"
#include "ui_kit/TarnlightLookAndFeel.h"
#include "ui_kit/TarnlightPalette.h"
#include "ui_kit/presets/PresetBrowserLists.h"
#include "ui_kit/presets/TarnlightPresetUi.h"

#include <stdexcept>

namespace juce
{
// JUCE's own message pump on Linux; text fields deliver their change, Return and Escape callbacks through it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace presetuitest
{
// Delivers every message already posted, without waiting for new ones.
inline void drainMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// The same event as counted within a run of clicks (JUCE counts the second press of a double click as 2).
inline juce::MouseEvent withClickCount (const juce::MouseEvent& e, int clicks)
{
    return juce::MouseEvent (e.source, e.position, e.mods, e.pressure, e.orientation, e.rotation, e.tiltX, e.tiltY,
                             e.eventComponent, e.originalComponent, e.eventTime, e.getMouseDownPosition().toFloat(),
                             e.mouseDownTime, clicks, false);
}

// The deepest visible component under point (in root's coordinates) receives the events of one click, or
// of a double click (press, release, press, double click, release), there.
inline void clickAt (juce::Component& root, juce::Point<int> point, int clicks = 1)
{
    auto* target = root.getComponentAt (point);
    ASSERT_NE (target, nullptr);
    const auto event = kittest::mouseAt (*target, target->getLocalPoint (&root, point).toFloat());
    target->mouseDown (event);
    target->mouseUp (event);
    if (clicks == 2)
    {
        const auto second = withClickCount (event, 2);
        target->mouseDown (second);
        target->mouseDoubleClick (second);
        target->mouseUp (second);
    }
}

// A press and release in the middle of component.
inline void click (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown (kittest::mouseAt (component, centre));
    component.mouseUp (kittest::mouseAt (component, centre));
}

// The visible kit text button of root (at any depth) that reads text, else a hidden one; null when there is none.
inline qrl::tarn::TarnlightTextButton* findVisibleButton (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<qrl::tarn::TarnlightTextButton*> (child);
            button != nullptr && button->getText() == text && button->isVisible())
            return button;
        if (auto* found = findVisibleButton (*child, text))
            return found;
    }
    return nullptr;
}

inline qrl::tarn::TarnlightTextButton* findButton (juce::Component& root, const juce::String& text)
{
    if (auto* visible = findVisibleButton (root, text))
        return visible;
    for (auto* child : root.getChildren())
        if (auto* button = dynamic_cast<qrl::tarn::TarnlightTextButton*> (child);
            button != nullptr && button->getText() == text)
            return button;
    return nullptr;
}

// The child of root (at any depth) of type T with this accessible title; null when there is none.
template <typename T>
T* findTitled (juce::Component& root, const juce::String& title)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child); typed != nullptr && child->getTitle() == title)
            return typed;
        if (auto* found = findTitled<T> (*child, title))
            return found;
    }
    return nullptr;
}

// Types text into a field key by key, as the keyboard would, and delivers the change.
inline void type (juce::TextEditor& field, const juce::String& text)
{
    for (auto c : text)
        field.keyPressed (juce::KeyPress (static_cast<int> (c), 0, c));
    drainMessages();
}

inline void press (juce::Component& component, int keyCode)
{
    component.keyPressed (juce::KeyPress (keyCode));
    drainMessages();
}

// The preset UI placed as the product editor places it, over a manager with the small test table.
struct PresetUiHarness
{
    explicit PresetUiHarness (std::vector<qrl::presets::FactoryPreset> table = presettest::testFactoryTable())
        : presets (std::move (table))
        , ui (*presets.manager)
    {
        // As inside the editor, whose look-and-feel every child inherits.
        bar().setLookAndFeel (&lookAndFeel);
        browser().setLookAndFeel (&lookAndFeel);
        bar().setBounds (700, 38, 210, 42);
        browser().setBounds (14, 82, 996, 484);
    }

    qrl::presets::PresetManager& manager() { return *presets.manager; }
    qrl::tarn::TarnlightPresetBar& bar() { return ui.bar(); }
    qrl::tarn::TarnlightPresetBrowser& browser() { return ui.browser(); }

    // A user preset saved from the present settings.
    qrl::presets::PresetResult saveUser (const juce::String& name, const juce::String& category = "User")
    {
        qrl::presets::PresetInfo info;
        info.name = name;
        info.category = category;
        return manager().saveAs (info, false);
    }

    juce::StringArray shownNames()
    {
        juce::StringArray names;
        for (auto index : browser().getRows())
            names.add (manager().entries()[static_cast<size_t> (index)].name);
        return names;
    }

    juce::ListBox& presetList() { return *findTitled<juce::ListBox> (browser(), "Presets"); }
    juce::ListBox& categoryList() { return *findTitled<juce::ListBox> (browser(), "Categories"); }
    juce::TextEditor& searchField() { return *findTitled<juce::TextEditor> (browser(), "Search presets"); }
    juce::TextEditor& nameField() { return *findTitled<juce::TextEditor> (browser(), "Preset name"); }
    juce::TextEditor& descriptionField() { return *findTitled<juce::TextEditor> (browser(), "Description"); }
    juce::ComboBox& categoryBox() { return *findTitled<juce::ComboBox> (browser(), "Category"); }

    qrl::tarn::TarnlightTextButton& button (const juce::String& text)
    {
        auto* found = findButton (browser(), text);
        if (found == nullptr)
            throw std::runtime_error ("no button " + text.toStdString());
        return *found;
    }

    // Clicks row of the preset list at x (in the row's own coordinates).
    void clickRow (int row, int x, int clicks = 1)
    {
        auto& list = presetList();
        const auto rowBounds = list.getRowPosition (row, true);
        clickAt (list, { x, rowBounds.getCentreY() }, clicks);
    }

    void clickCategory (int row)
    {
        auto& list = categoryList();
        clickAt (list, list.getRowPosition (row, true).getCentre());
    }

    presettest::ManagerHarness presets;
    qrl::tarn::TarnlightLookAndFeel lookAndFeel;
    qrl::tarn::TarnlightPresetUi ui;
};

// Saves a picture of component into the build folder and checks that it reads back.
inline void savePicture (juce::Component& component, const juce::String& name, int scale = 1)
{
    juce::Image image (juce::Image::ARGB, component.getWidth() * scale, component.getHeight() * scale, true);
    {
        juce::Graphics g (image);
        g.fillAll (qrl::tarn::palette::background);
        g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
        component.paintEntireComponent (g, true);
    }
    const juce::File file (juce::String (CINDRAL_BINARY_DIR) + "/" + name);
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getWidth(), image.getWidth()) << name;
}
} // namespace presetuitest
