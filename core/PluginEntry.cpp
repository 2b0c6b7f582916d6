#include "core/CindralProcessor.h"

// The framework's plug-in creation entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new cindral::CindralProcessor(); }
