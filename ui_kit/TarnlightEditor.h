#pragma once

#include "ui_kit/TarnlightBackground.h"
#include "ui_kit/TarnlightHeader.h"
#include "ui_kit/TarnlightLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qrl::tarn
{
// Base of every product editor of the family: the kit look-and-feel, the
// rendered background, the header and the footer. The product lays out the
// rest of the window in layoutContent.
class TarnlightEditor : public juce::AudioProcessorEditor
{
public:
    TarnlightEditor (juce::AudioProcessor& owner, const juce::String& productName, const juce::String& tagline,
                     const juce::String& version);
    ~TarnlightEditor() override;

    void resized() override;
    // Host scaling: scales the editor and resizes the wrapper it sits in to match.
    void setScaleFactor (float newScale) override;

    TarnlightLookAndFeel& getKitLookAndFeel() noexcept { return lookAndFeel; }
    TarnlightBackground& getBackground() noexcept { return background; }
    TarnlightHeader& getHeader() noexcept { return header; }
    TarnlightFooter& getFooter() noexcept { return footer; }

    // Lays the editor out at width x height and scales that whole layout
    // uniformly to the editor's actual size (the largest that fits), as a
    // player's resizing needs. Off (0 x 0) by default: the shell then fills
    // whatever size it is given.
    void setDesignSize (int width, int height);
    // The factor the layout is drawn at; 1 without a design size.
    float getContentScale() const noexcept { return contentScale; }

    static constexpr int headerHeight = 76;
    static constexpr int backgroundVariant = 6;

protected:
    // Called by resized after the shell has placed its own layers.
    virtual void layoutContent() = 0;

private:
    void scaleChildren();

    TarnlightLookAndFeel lookAndFeel;
    TarnlightBackground background;
    TarnlightHeader header;
    TarnlightFooter footer;
    int designWidth = 0, designHeight = 0;
    float contentScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnlightEditor)
};
} // namespace qrl::tarn
