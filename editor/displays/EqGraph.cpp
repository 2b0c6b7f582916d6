#include "editor/displays/EqGraph.h"

namespace cindral::ui
{
EqGraph::EqGraph (juce::AudioProcessorValueTreeState& parameterState)
    : state (parameterState)
{
}

EqGraph::~EqGraph() { endGestures(); }

dsp::PostEqValues EqGraph::currentValues() const { return {}; }

double EqGraph::responseDb (const dsp::PostEqValues&, double) { return 0.0; }

float EqGraph::frequencyToX (double) const noexcept { return 0.0f; }
double EqGraph::xToFrequency (float) const noexcept { return 20.0; }
float EqGraph::gainToY (double) const noexcept { return 0.0f; }
double EqGraph::yToGain (float) const noexcept { return 0.0; }
juce::Point<float> EqGraph::handlePosition (int) const { return {}; }
int EqGraph::hitTest (juce::Point<float>) const { return -1; }

void EqGraph::paint (juce::Graphics&) {}
void EqGraph::mouseMove (const juce::MouseEvent&) {}
void EqGraph::mouseExit (const juce::MouseEvent&) {}
void EqGraph::mouseDown (const juce::MouseEvent&) {}
void EqGraph::mouseDrag (const juce::MouseEvent&) {}
void EqGraph::mouseUp (const juce::MouseEvent&) {}
void EqGraph::mouseDoubleClick (const juce::MouseEvent&) {}
void EqGraph::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
void EqGraph::timerCallback() {}

float EqGraph::plainValue (const juce::RangedAudioParameter*) const { return 0.0f; }
juce::String EqGraph::signature() const { return {}; }
void EqGraph::endGestures() {}
} // namespace cindral::ui
