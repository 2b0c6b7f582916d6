/*
 * Lets a test drive and inspect a component without a window. Mouse events are built here and
 * passed straight to the component's handlers, the component is rendered into an image, and its
 * pixels are compared as premultiplied channels with a tolerance. The parameter side works on a
 * processor with a fixed parameter set and a listener that tallies value changes and gestures. The
 * free functions are inline so that several test sources can include the header.
 */
#pragma once

// Shared fixtures of the UI kit tests: a small processor with a parameter tree,
// a gesture counter, synthesised mouse events and offscreen rendering.

#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace kittest
{
// The base processor is constructed before state, so passing *this to the tree from the
// initialiser list works.
class TestProcessor : public cindraltest::BareProcessor
{
public:
    // The null undo manager means that parameter changes are not recorded for undo.
    TestProcessor()
        : state (*this, nullptr, "Params", makeLayout())
    {
    }

    // Static because it runs in the constructor's initialiser list, before state exists.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        using namespace juce;
        AudioProcessorValueTreeState::ParameterLayout layout;
        // Symmetric range, so the default of 0 dB sits at a normalised 0.5.
        layout.add (std::make_unique<AudioParameterFloat> (ParameterID{ "gain", 1 }, "Gain",
                                                           NormalisableRange<float> (-24.0f, 24.0f, 0.1f), 0.0f,
                                                           AudioParameterFloatAttributes().withLabel ("dB")));
        layout.add (std::make_unique<AudioParameterFloat> (ParameterID{ "amount", 1 }, "Amount",
                                                           NormalisableRange<float> (0.0f, 10.0f), 0.0f));
        layout.add (std::make_unique<AudioParameterChoice> (ParameterID{ "shape", 1 }, "Shape",
                                                            StringArray{ "Soft", "Hard", "Fold" }, 0));
        // Starts at index 1, "Tube", which is 1 / 5 = 0.2 normalised, so a control still showing
        // its first entry can be told from one that follows the parameter.
        layout.add (std::make_unique<AudioParameterChoice> (
            ParameterID{ "mode", 1 }, "Mode", StringArray{ "Clean", "Tube", "Crunch", "Fuzz", "Broken", "Abyss" }, 1));
        layout.add (
            std::make_unique<AudioParameterChoice> (ParameterID{ "single", 1 }, "Single", StringArray{ "Only" }, 0));
        layout.add (std::make_unique<AudioParameterBool> (ParameterID{ "power", 1 }, "Power", false));
        layout.add (std::make_unique<AudioParameterBool> (ParameterID{ "bypass", 1 }, "Bypass", true));
        return layout;
    }

    juce::AudioProcessorValueTreeState state;
};

// Counts what the host would see of one parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // The parameter is held by reference and must outlive the counter, whose destructor
    // unregisters from it.
    explicit GestureCounter (juce::AudioProcessorParameter& watched)
        : parameter (watched)
    {
        parameter.addListener (this);
    }
    ~GestureCounter() override { parameter.removeListener (this); }

    // The value arrives normalised, 0 to 1. The counters are plain ints, so change the parameter
    // from the test's own thread.
    void parameterValueChanged (int, float newValue) override
    {
        ++changes;
        lastValue = newValue;
    }
    // The conditional yields the member itself, so the increment lands on begins or ends.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0;
    int ends = 0;
    int changes = 0;
    // Outside the normalised range, so it still reads as "no change seen yet".
    float lastValue = -1.0f;
};

// A mouse event at position (relative to component), as JUCE would deliver it.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::Point<float> downPosition)
{
    // One time serves for event and press, with a click count of 1 and no drag flag.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downPosition, now, 1, false);
}

inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    // Equal positions give a drag distance of zero.
    return mouseAt (component, position, position);
}

// Paints component and its children into an opaque image at scale 1.
inline juce::Image renderOpaque (juce::Component& component, juce::Colour ground = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (ground);
    // The true ignores the component's own alpha, so a faded component is painted at full
    // strength.
    component.paintEntireComponent (g, true);
    return image;
}

// Largest difference of the premultiplied channels (alpha included).
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    // Premultiplied, so two fully transparent colours compare equal whatever their hue.
    const auto pa = a.getPixelARGB();
    const auto pb = b.getPixelARGB();
    return std::max ({ std::abs (pa.getAlpha() - pb.getAlpha()), std::abs (pa.getRed() - pb.getRed()),
                       std::abs (pa.getGreen() - pb.getGreen()), std::abs (pa.getBlue() - pb.getBlue()) });
}

// Whether any pixel of area differs from ground by more than tolerance.
inline bool hasInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground, int tolerance = 8)
{
    // Clipped first because pixels outside an image read as transparent and would count as ink. An
    // area wholly outside gives false.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance (image.getPixelAt (x, y), ground) > tolerance)
                return true;
    return false;
}

inline bool imagesIdentical (const juce::Image& a, const juce::Image& b)
{
    // Sizes are compared first so that the loops below stay inside both images.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace kittest
