/*
 * Finds the choice index for an impulse response given by name or number, and builds the shaped
 * factory response for such an index. Failure shows as -1 or as an empty buffer.
 */
#include "tools/render/FactoryIrExport.h"

#include "tools/render/ParameterText.h"

#include "ir/FactoryResponse.h"

namespace cindral::render
{
int irChoiceForName (juce::AudioProcessor& processor, const juce::String& nameOrIndex)
{
    const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (findParameter (processor, "irA"));
    if (choice == nullptr)
        return -1;

    const auto text = nameOrIndex.trim();
    // Digits are taken as an index before names are tried; at most three of them, so the
    // conversion cannot overflow.
    if (text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() <= 3)
    {
        const int index = text.getIntValue();
        return index < choice->choices.size() ? index : -1;
    }
    return choice->choices.indexOf (text, true);
}

juce::AudioBuffer<float> buildFactoryResponse (int choiceIndex, double sampleRate, const IrRequest& shape)
{
    auto response = ir::synthesiseFactoryResponse (choiceIndex, sampleRate);
    if (response.getNumSamples() == 0 || !ir::shapeResponse (response, shape, sampleRate, sampleRate))
        return {};
    return response;
}
} // namespace cindral::render
