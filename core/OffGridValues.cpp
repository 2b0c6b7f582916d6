/*
 * Preserves normalised values that a parameter's stored real value cannot express. Both functions
 * walk the same pairs of parameter and state child: noteOffGridValues adds the exact value to the
 * child on saving, and restoreOffGridValues reads it back and sets the parameter. The note must be
 * added after the child's value was written, since it is judged against that value.
 */
#include "core/OffGridValues.h"

#include "presets/StateNames.h"

#include <cmath>

namespace qrl::state
{
namespace
{
    // The same resolution as the preset manager's "already holds the value".
    constexpr float tolerance = 1.0e-6f;

    // Each ranged parameter with its "PARAM" child (only those set parameters).
    template <typename Visit>
    void forEachParameterChild (const juce::ValueTree& state, const juce::AudioProcessor& processor, Visit&& visit)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;
            for (auto child : state)
                if (child.hasType (param::type) && child.getProperty (param::id).toString() == ranged->paramID)
                {
                    // A child without a value is skipped, and the search still ends at the first
                    // child with a matching ID.
                    if (child.hasProperty (param::value))
                        visit (*ranged, child);
                    break;
                }
        }
    }
} // namespace

void noteOffGridValues (juce::ValueTree& state, const juce::AudioProcessor& processor)
{
    forEachParameterChild (state, processor,
                           [] (juce::RangedAudioParameter& parameter, juce::ValueTree child)
                           {
                               const auto stored = static_cast<float> (child.getProperty (param::value));
                               const auto normalised = parameter.getValue();
                               // A switch left at 0.84 is stored as 1, which converts back to 1.0.
                               // The difference of 0.16 exceeds the tolerance, so 0.84 is noted.
                               if (std::abs (parameter.convertTo0to1 (stored) - normalised) > tolerance)
                                   child.setProperty (param::offGrid, static_cast<double> (normalised), nullptr);
                           });
}

void restoreOffGridValues (const juce::ValueTree& state, juce::AudioProcessor& processor)
{
    forEachParameterChild (state, processor,
                           [] (juce::RangedAudioParameter& parameter, const juce::ValueTree& child)
                           {
                               const auto stored = static_cast<float> (child.getProperty (param::value));
                               // A NaN or infinite value leaves the parameter as it is.
                               if (!std::isfinite (stored))
                                   return;

                               auto target = parameter.convertTo0to1 (stored);
                               if (child.hasProperty (param::offGrid))
                               {
                                   // Both sides are compared after conversion to real values. With
                                   // a stored 1, a note of 0.84 also converts to 1 and is used; if
                                   // the value was changed to 0, the note no longer matches and 0
                                   // is restored. A NaN note fails the range test.
                                   const auto noted = static_cast<float> (child.getProperty (param::offGrid));
                                   // A state edited or migrated since it was saved: the value wins.
                                   if (noted >= 0.0f && noted <= 1.0f &&
                                       parameter.convertFrom0to1 (noted) == parameter.convertFrom0to1 (target))
                                       target = noted;
                               }

                               // Parameters already in place are not set again, which spares the
                               // host needless change notifications.
                               if (std::abs (parameter.getValue() - target) > tolerance)
                                   parameter.setValueNotifyingHost (target);
                           });
}
} // namespace qrl::state
