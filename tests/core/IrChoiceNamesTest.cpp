#include "core/Parameters.h"
#include "ir/Catalogue.h"

#include "support/BareProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The choice list hosts show and the catalogue the library synthesises from are
// kept apart (the user entry sits in the middle of one and not the other); a
// name out of step means a preset or a host picks one IR and hears another.
TEST (IrChoiceNames, EveryFactoryChoiceIsNamedAfterItsCatalogueRow)
{
    cindraltest::LayoutProcessor holder (cindral::createParameterLayout());
    ASSERT_EQ (cindral::ir::numChoices, cindral::ir::catalogueSize + 1);
    for (const char* id : { "irA", "irB" })
    {
        SCOPED_TRACE (id);
        const auto& names = dynamic_cast<juce::AudioParameterChoice&> (holder.get (id)).choices;
        ASSERT_EQ (names.size(), cindral::ir::numChoices);
        EXPECT_EQ (names[cindral::ir::userChoiceIndex], "User File");
        EXPECT_EQ (cindral::ir::choice::userFile, 18);

        for (int choice = 0; choice < names.size(); ++choice)
        {
            if (choice == cindral::ir::userChoiceIndex)
                continue;
            SCOPED_TRACE (choice);
            ASSERT_TRUE (cindral::ir::isFactoryChoice (choice));
            const auto* entry = cindral::ir::catalogueEntry (cindral::ir::catalogueIndexForChoice (choice));
            ASSERT_NE (entry, nullptr);
            EXPECT_EQ (names[choice], juce::String (entry->name));
            EXPECT_EQ (static_cast<int> (entry->choice), choice);
        }
    }
}
} // namespace
