#pragma once

#include <juce_graphics/juce_graphics.h>

// The maker's twelve colours. Every kit and product drawing picks from these
// (plus JUCE's opaque black, opaque white and transparent black).
namespace qrl::tarn::palette
{
inline const juce::Colour background{ 0xff171416 };
inline const juce::Colour panel{ 0xff211d20 };
inline const juce::Colour panelRaised{ 0xff252124 };
inline const juce::Colour divider{ 0xff3a3134 };
inline const juce::Colour track{ 0xff484043 };
inline const juce::Colour outline{ 0xff594a4c };
inline const juce::Colour textMuted{ 0xff807779 };
inline const juce::Colour textSecondary{ 0xffa69a99 };
inline const juce::Colour textPrimary{ 0xfff0e3d8 };
inline const juce::Colour accent{ 0xffc98280 };
inline const juce::Colour accentLight{ 0xffdfa09a };
inline const juce::Colour accentDeep{ 0xff9a5a5a };
} // namespace qrl::tarn::palette
