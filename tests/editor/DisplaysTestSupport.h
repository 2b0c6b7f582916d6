#pragma once

// Shared fixtures of the analysis display tests: the product's parameter tree,
// plain-value setters, closed-form filter magnitudes, pixel probes and PNG output.

#include "core/Parameters.h"
#include "support/BareProcessor.h"
#include "ui_kit/KitTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace displaytest
{
// The product's 62 parameters on a processor that does nothing.
struct ProductParameters
{
    cindraltest::LayoutProcessor processor{ cindral::createParameterLayout() };
    juce::AudioProcessorValueTreeState& state = processor.state;

    juce::RangedAudioParameter& get (const char* id) { return processor.get (id); }

    void set (const char* id, float plain)
    {
        auto& p = get (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    float plain (const char* id) { return state.getRawParameterValue (id)->load(); }
};

// Closed-form magnitudes of the bilinear-transformed second-order sections
// (the analogue prototypes at the prewarped frequency).
namespace closedForm
{
    inline double warped (double f, double f0, double rate)
    {
        const double pi = juce::MathConstants<double>::pi;
        return std::tan (pi * f / rate) / std::tan (pi * f0 / rate);
    }

    inline double db (double squaredMagnitude) { return 10.0 * std::log10 (squaredMagnitude); }

    inline double highPass (double f, double f0, double q, double rate)
    {
        const double w = warped (f, f0, rate);
        return db (std::pow (w, 4.0) / (std::pow (1.0 - w * w, 2.0) + std::pow (w / q, 2.0)));
    }

    inline double lowPass (double f, double f0, double q, double rate)
    {
        const double w = warped (f, f0, rate);
        return db (1.0 / (std::pow (1.0 - w * w, 2.0) + std::pow (w / q, 2.0)));
    }

    inline double peaking (double f, double f0, double q, double gainDb, double rate)
    {
        const double w = warped (f, f0, rate);
        const double a = std::pow (10.0, gainDb / 40.0);
        return db ((std::pow (1.0 - w * w, 2.0) + std::pow (w * a / q, 2.0)) /
                   (std::pow (1.0 - w * w, 2.0) + std::pow (w / (a * q), 2.0)));
    }

    inline double lowShelf (double f, double f0, double q, double gainDb, double rate)
    {
        const double w = warped (f, f0, rate);
        const double a = std::pow (10.0, gainDb / 40.0);
        const double s = std::sqrt (a) * w / q;
        return db (a * a * (std::pow (a - w * w, 2.0) + s * s) / (std::pow (1.0 - a * w * w, 2.0) + s * s));
    }

    inline double highShelf (double f, double f0, double q, double gainDb, double rate)
    {
        const double w = warped (f, f0, rate);
        const double a = std::pow (10.0, gainDb / 40.0);
        const double s = std::sqrt (a) * w / q;
        return db (a * a * (std::pow (1.0 - a * w * w, 2.0) + s * s) / (std::pow (a - w * w, 2.0) + s * s));
    }
} // namespace closedForm

// Paints a component offscreen onto an opaque ground at the given scale.
inline juce::Image snapshot (juce::Component& component, float scale = 1.0f, juce::Colour ground = juce::Colours::black)
{
    const auto w = juce::roundToInt (static_cast<float> (component.getWidth()) * scale);
    const auto h = juce::roundToInt (static_cast<float> (component.getHeight()) * scale);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (ground);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

// The row in column x (between rows top and bottom) whose pixel lies closest to
// colour: where a stroked curve of that colour crosses the column.
inline std::optional<int> rowClosestTo (const juce::Image& image, int x, juce::Colour colour, int top, int bottom,
                                        int tolerance = 24)
{
    int best = std::numeric_limits<int>::max();
    std::optional<int> row;
    for (int y = std::max (top, 0); y < std::min (bottom, image.getHeight()); ++y)
    {
        const auto distance = kittest::channelDistance (image.getPixelAt (x, y), colour);
        if (distance < best)
        {
            best = distance;
            row = y;
        }
    }
    if (best > tolerance)
        return std::nullopt;
    return row;
}

// The brightest row of column x between rows top and bottom: where a thin line
// crosses the column when nothing brighter lies in that stretch.
inline int brightestRow (const juce::Image& image, int x, int top, int bottom)
{
    int row = top;
    float best = -1.0f;
    for (int y = std::max (top, 0); y < std::min (bottom, image.getHeight()); ++y)
    {
        const auto brightness = image.getPixelAt (x, y).getPerceivedBrightness();
        if (brightness > best)
        {
            best = brightness;
            row = y;
        }
    }
    return row;
}

// Writes image as a PNG into the build folder (subfolder "displays").
inline void savePng (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (juce::String (CINDRAL_BINARY_DIR) + "/displays");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
} // namespace displaytest
