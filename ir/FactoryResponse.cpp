/*
 * Builds factory audio by choice and gives factory and user audio the same final shaping.
 */
#include "ir/FactoryResponse.h"

#include "ir/Cabinet.h"
#include "ir/Catalogue.h"
#include "ir/IrShaping.h"
#include "ir/Space.h"

namespace cindral::ir
{
juce::AudioBuffer<float> synthesiseFactoryResponse (int choiceIndex, double sampleRate)
{
    if (!isFactoryChoice (choiceIndex))
        return {};

    const int row = catalogueIndexForChoice (choiceIndex);
    auto response = isSpaceEntry (row) ? makeSpace (row, sampleRate) : makeCabinet (row, sampleRate);
    prepareFactoryResponse (response, sampleRate);
    return response;
}

bool shapeResponse (juce::AudioBuffer<float>& buffer, const IrRequest& request, double sampleRate,
                    double sourceSampleRate)
{
    // The order matters: the length applies to what is left after the leading quiet part is gone,
    // and normalising last measures the audio that will really play.
    trimStart (buffer, -60.0, 4);
    applyLength (buffer, request.length, sampleRate);
    normalise (buffer, normaliseModeFromIndex (request.normaliseMode), sampleRate, sourceSampleRate);
    return isPlayable (buffer);
}
} // namespace cindral::ir
