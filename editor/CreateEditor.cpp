#include "core/CindralProcessor.h"
#include "editor/CindralEditor.h"

namespace cindral
{
// Defined beside the editor so that the processor's layer includes nothing from the editor's.
juce::AudioProcessorEditor* CindralProcessor::createEditor() { return new CindralEditor (*this); }
} // namespace cindral
