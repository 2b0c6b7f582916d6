#include "tools/render/FactoryIrExport.h"

#include "tools/render/ParameterText.h"

#include "ir/Cabinet.h"
#include "ir/Catalogue.h"
#include "ir/IrShaping.h"
#include "ir/Space.h"

#include <cmath>

namespace cindral::render
{
namespace
{
    float realValue (juce::AudioProcessor& processor, const char* id, float fallback)
    {
        auto* parameter = findParameter (processor, id);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : fallback;
    }
} // namespace

int irChoiceForName (juce::AudioProcessor& processor, const juce::String& nameOrIndex)
{
    const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (findParameter (processor, "irA"));
    if (choice == nullptr)
        return -1;

    const auto text = nameOrIndex.trim();
    if (text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() <= 3)
    {
        const int index = text.getIntValue();
        return index < choice->choices.size() ? index : -1;
    }
    return choice->choices.indexOf (text, true);
}

IrShape irShapeFromParameters (juce::AudioProcessor& processor)
{
    IrShape shape;
    const float lengthPercent = realValue (processor, "irLength", 100.0f);
    shape.length = juce::jlimit (0.05f, 1.0f, std::round (lengthPercent * 10.0f) / 1000.0f);
    shape.normaliseMode =
        juce::jlimit (0, 2, static_cast<int> (std::lround (realValue (processor, "irNormalise", 0.0f))));
    return shape;
}

juce::AudioBuffer<float> buildFactoryResponse (int choiceIndex, double sampleRate, const IrShape& shape)
{
    if (!ir::isFactoryChoice (choiceIndex))
        return {};

    const int row = ir::catalogueIndexForChoice (choiceIndex);
    auto response = ir::isSpaceEntry (row) ? ir::makeSpace (row, sampleRate) : ir::makeCabinet (row, sampleRate);
    ir::prepareFactoryResponse (response, sampleRate);

    ir::trimStart (response, -60.0, 4);
    ir::applyLength (response, shape.length, sampleRate);
    ir::normalise (response, ir::normaliseModeFromIndex (shape.normaliseMode), sampleRate, sampleRate);
    if (!ir::isPlayable (response))
        return {};
    return response;
}
} // namespace cindral::render
