#include "DisplaysTestSupport.h"

#include "editor/displays/IrView.h"
#include "ui_kit/TarnlightPalette.h"

#include <atomic>

namespace
{
using cindral::IrDisplay;
using cindral::IrLibrary;
using cindral::ui::IrView;
namespace palette = qrl::tarn::palette;

// A view that counts its renders.
struct CountingIrView : IrView
{
    using IrView::IrView;
    void render (juce::Graphics& g, juce::Rectangle<float> bounds, double t) override
    {
        ++renders;
        IrView::render (g, bounds, t);
    }
    int renders = 0;
};

struct IrViewWithLibrary : ::testing::Test
{
    std::atomic<int> index[2]{ { 0 }, { 11 } }; // a cabinet and "Glass Cathedral"
    cindral::IrHandoff handoffA, handoffB;
    IrLibrary library{ handoffA, handoffB, [this] (int slot) {
                          return IrLibrary::Request{ index[slot].load(), 1.0f, 0 };
                      } };

    void build()
    {
        library.setSampleRate (48000.0);
        ASSERT_TRUE (library.waitUntilIdle());
    }
};

// Decay from 0 to -60 dB, a 60 ms waveform of one cycle and a falling response.
IrDisplay syntheticDisplay (bool longTail)
{
    IrDisplay d;
    d.irIndex = 3;
    d.status = IrDisplay::factory;
    d.longTail = longTail;
    d.lengthSeconds = 2.46;
    for (int i = 0; i < 256; ++i)
        d.envelopeDb.push_back (-60.0f * static_cast<float> (i) / 255.0f);
    for (int k = 0; k < 160; ++k)
    {
        const auto v = std::sin (2.0f * juce::MathConstants<float>::pi * static_cast<float> (k) / 159.0f);
        d.waveform.push_back (std::min (v, 0.0f));
        d.waveform.push_back (std::max (v, 0.0f));
    }
    for (int j = 0; j < 96; ++j)
        d.responseDb.push_back (-48.0f * static_cast<float> (j) / 95.0f);
    return d;
}

juce::Image draw (const IrDisplay* display, bool dimmed, int w = 374, int h = 150)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    IrView::drawDisplay (g, { 0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h) }, display, dimmed);
    return image;
}

TEST (IrView, StatusTextStandsInForMissingPictures)
{
    IrDisplay d;
    EXPECT_EQ (IrView::statusText (nullptr), "Building...");
    EXPECT_EQ (IrView::statusText (&d), "Building..."); // nothing built yet (index -1)
    d.irIndex = 18;
    const struct
    {
        int status;
        const char* text;
    } cases[] = { { IrDisplay::noFile, "No file loaded" },
                  { IrDisplay::missing, "Missing  /  load to relink" },
                  { IrDisplay::invalid, "The file is not a readable audio file." },
                  { IrDisplay::factory, "Building..." },
                  { IrDisplay::userFile, "Building..." } };
    d.message = "The file is not a readable audio file.";
    for (const auto& c : cases)
    {
        d.status = c.status;
        EXPECT_EQ (IrView::statusText (&d), c.text) << c.status;
    }
}

TEST (IrView, LongTailIsDrawnAsItsDecayEnvelope)
{
    // Area (10, 12, 354, 126): baseline 134, 120 pixels for 60 dB.
    const auto d = syntheticDisplay (true);
    const auto image = draw (&d, false);
    for (const int i : { 32, 128, 200 })
    {
        const auto x = 10.0f + static_cast<float> (i) * 354.0f / 255.0f;
        const auto expected = 134.0f - (d.envelopeDb[static_cast<size_t> (i)] + 60.0f) / 60.0f * 120.0f;
        EXPECT_NEAR (static_cast<float> (displaytest::brightestRow (image, juce::roundToInt (x), 12, 130)), expected,
                     1.5f)
            << i;
    }
    // Dimmed: the same curve in the muted colour.
    const auto dimmed = draw (&d, true);
    const auto x = juce::roundToInt (10.0f + 128.0f * 354.0f / 255.0f);
    const auto litRow = displaytest::brightestRow (image, x, 12, 130);
    const auto dimRow = displaytest::brightestRow (dimmed, x, 12, 130);
    EXPECT_EQ (litRow, dimRow);
    EXPECT_LT (kittest::channelDistance (dimmed.getPixelAt (x, dimRow), palette::textMuted),
               kittest::channelDistance (dimmed.getPixelAt (x, dimRow), palette::accent));
    EXPECT_LT (kittest::channelDistance (image.getPixelAt (x, litRow), palette::accent),
               kittest::channelDistance (image.getPixelAt (x, litRow), palette::textMuted));
}

TEST (IrView, ShortResponseIsDrawnAsWaveformOverItsMagnitude)
{
    // Area (10, 12, 354, 126): centre line 75; the waveform's peak reaches 0.45 h = 56.7 pixels.
    const auto d = syntheticDisplay (false);
    const auto image = draw (&d, false);

    // The positive peak of the cycle (pair 40) spans from the centre up to 75 - 56.7.
    const auto peakX = juce::roundToInt (10.0f + 40.0f * 354.0f / 159.0f);
    EXPECT_TRUE (kittest::hasInk (image, { peakX - 1, 20, 3, 3 }, juce::Colours::black));
    EXPECT_FALSE (kittest::hasInk (image, { peakX - 1, 13, 3, 4 }, juce::Colours::black, 30));
    // The negative peak (pair 120) reaches below the centre by the same amount.
    const auto troughX = juce::roundToInt (10.0f + 120.0f * 354.0f / 159.0f);
    EXPECT_TRUE (kittest::hasInk (image, { troughX - 1, 128, 3, 3 }, juce::Colours::black));

    // The response line: band 0 at 0 dB sits 0.35 h = 44 pixels above the bottom (138).
    EXPECT_TRUE (kittest::hasInk (image, { 10, 92, 3, 4 }, juce::Colours::black));
}

TEST (IrView, EmptyEnvelopeShowsTheStatusText)
{
    auto d = syntheticDisplay (true);
    d.envelopeDb.clear();
    d.status = IrDisplay::missing;
    const auto withText = draw (&d, false);
    // Text in the middle of the area, no curve near the baseline.
    EXPECT_TRUE (kittest::hasInk (withText, { 100, 65, 174, 20 }, juce::Colours::black, 40));
    EXPECT_FALSE (kittest::hasInk (withText, { 20, 120, 334, 14 }, juce::Colours::black, 40));
}

TEST_F (IrViewWithLibrary, RerendersOnlyWhenABuildCompletesOrTheDimmedFlagChanges)
{
    build();
    CountingIrView view (library, 1);
    view.setSize (374, 150);
    displaytest::snapshot (view);
    displaytest::snapshot (view);
    EXPECT_EQ (view.renders, 1);

    view.setDimmed (true);
    const auto dimmed = displaytest::snapshot (view);
    EXPECT_EQ (view.renders, 2);
    view.setDimmed (true);
    displaytest::snapshot (view);
    EXPECT_EQ (view.renders, 2);

    // A new build moves the completed-build counter.
    const auto key = view.contentKey();
    index[1] = 12;
    ASSERT_TRUE (library.waitUntilIdle());
    EXPECT_NE (view.contentKey(), key);
    displaytest::snapshot (view);
    EXPECT_EQ (view.renders, 3);

    // Even a build back to the earlier choice repaints once.
    index[1] = 11;
    ASSERT_TRUE (library.waitUntilIdle());
    const auto again = displaytest::snapshot (view);
    EXPECT_EQ (view.renders, 4);
    EXPECT_TRUE (kittest::imagesIdentical (dimmed, again));
}

TEST_F (IrViewWithLibrary, ViewShowsBuildingUntilTheFirstBuild)
{
    IrView view (library, 0);
    view.setSize (374, 150);
    const auto before = displaytest::snapshot (view);
    build();
    const auto after = displaytest::snapshot (view);
    EXPECT_FALSE (kittest::imagesIdentical (before, after));
    EXPECT_FALSE (library.display (0)->longTail);
    // The cabinet's waveform fills the area around the centre line.
    EXPECT_TRUE (kittest::hasInk (after, { 10, 40, 80, 30 }, juce::Colours::black, 40));
}
} // namespace
