#include "editor/displays/LevelMeter.h"

namespace cindral::ui
{
LevelMeter::LevelMeter (int numChannels)
    : channels (numChannels == 2 ? 2 : 1)
{
}

void LevelMeter::setLevel (int, float) {}
float LevelMeter::barLevelDb (int) const noexcept { return floorDb; }
float LevelMeter::holdLevelDb (int) const noexcept { return floorDb; }
void LevelMeter::paint (juce::Graphics&) {}
} // namespace cindral::ui
