#include "content/FactoryPresets.h"
#include "core/Parameters.h"

#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The product's parameter layout on a bare processor, so the table can be checked against the real ranges.
struct LayoutProcessor : cindraltest::LayoutProcessor
{
    LayoutProcessor()
        : cindraltest::LayoutProcessor (cindral::createParameterLayout())
    {
    }
};

bool isStepped (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr ||
           dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr;
}

TEST (FactoryPresetRanges, EveryRowValueNamesAParameterAndLiesInsideItsRange)
{
    LayoutProcessor processor;
    for (const auto& preset : cindral::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        for (const auto& [id, value] : preset.values)
        {
            auto* parameter = processor.state.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id << " is not a parameter";
            EXPECT_NE (id, "bypass");

            const auto& range = parameter->getNormalisableRange();
            EXPECT_GE (value, range.start) << id;
            EXPECT_LE (value, range.end) << id;
            if (isStepped (*parameter))
            {
                EXPECT_EQ (value, std::round (value)) << id << ": switches and choices take whole numbers";
            }
        }
    }
}

TEST (FactoryPresetRanges, LoadingARowReproducesEveryListedValue)
{
    // What a load sets is the value after the parameter's step snapping and skew; a value off the step grid
    // or outside the range would come back different from what the row promises.
    LayoutProcessor processor;
    for (const auto& preset : cindral::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        for (const auto& [id, value] : preset.values)
        {
            auto* parameter = processor.state.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            const float loaded = parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
            EXPECT_NEAR (loaded, value, 1.0e-4f * std::max (1.0f, std::abs (value))) << id;
            EXPECT_EQ (preset.valueFor (*parameter), value) << id;
        }
    }
}

TEST (FactoryPresetRanges, IrChoicesAreFactoryResponses)
{
    for (const auto& preset : cindral::factoryPresets())
        for (const auto& [id, value] : preset.values)
        {
            if (id != "irA" && id != "irB")
                continue;
            const int choice = static_cast<int> (value);
            EXPECT_TRUE (choice >= 0 && choice < cindral::ir::numChoices) << preset.name;
            EXPECT_NE (choice, cindral::ir::choice::userFile) << preset.name << " " << id << " picks the user file";
        }
}
} // namespace
