#pragma once

// Shared fixtures of the editor tests: a product processor with its editor,
// parameter access in real units, synthesised mouse clicks and offscreen rendering.

#include "core/CindralProcessor.h"
#include "editor/CindralEditor.h"
#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>

namespace juce
{
// JUCE's own message pump on Linux: what arrives through MessageManager::callAsync.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace editortest
{
// Delivers every message already posted, without waiting for new ones.
inline void drainMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Runs the message queue until condition holds; false after 20 s.
inline bool pumpUntil (const std::function<bool()>& condition)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() - start > 20000)
            return false;
        drainMessages();
        juce::Thread::sleep (2);
    }
    return true;
}

inline float plain (cindral::CindralProcessor& processor, const char* id)
{
    auto* parameter = processor.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// Sets a parameter in real units as the host would (no gesture).
inline void setPlain (cindral::CindralProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

// A press and release at position, as JUCE delivers a click.
inline void click (juce::Component& component, juce::Point<float> position)
{
    component.mouseDown (mouseAt (component, position));
    component.mouseUp (mouseAt (component, position));
}

inline juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// A decaying-noise response written by JUCE's own WAV writer.
inline juce::File writeResponse (const juce::File& file, double rate, int channels, int samples)
{
    juce::AudioBuffer<float> audio (channels, samples);
    juce::Random random (11);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i,
                             (random.nextFloat() * 2.0f - 1.0f) *
                                 std::exp (-static_cast<float> (i) / static_cast<float> (samples / 6)));
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, static_cast<unsigned int> (channels), 24, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, samples);
    return file;
}

// A scratch folder removed with the fixture.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File folder = cindraltest::makeTempFolder ("cindral-editor");
};

// The processor with the editor open on it.
class EditorFixture : public ::testing::Test
{
protected:
    cindral::CindralEditor& open()
    {
        window = std::make_unique<cindral::CindralEditor> (processor);
        return *window;
    }
    void close() { window.reset(); }

    cindral::CindralProcessor processor;
    std::unique_ptr<cindral::CindralEditor> window;
};

// Shows every panel in turn and then the preset browser over the last one,
// calling visit (index, name) on each; the browser is left open.
template <typename Visit>
void forEachPanelThenTheBrowser (cindral::CindralEditor& editor, Visit&& visit)
{
    const char* names[] = { "input", "drive", "amp", "ir", "eq", "output", "browser" };
    static_assert (std::size (names) == cindral::CindralEditor::numPanels + 1);
    for (int panel = 0; panel <= cindral::CindralEditor::numPanels; ++panel)
    {
        if (panel < cindral::CindralEditor::numPanels)
            editor.showPanel (panel);
        else
            editor.getPresetUi().toggleBrowser();
        visit (panel, names[panel]);
    }
}
} // namespace editortest
