#include "core/Parameters.h"
#include "ir/Catalogue.h"

#include <gtest/gtest.h>

namespace
{
// The choice list hosts show and the catalogue the library synthesises from are
// kept apart (the user entry sits in the middle of one and not the other); a
// name out of step means a preset or a host picks one IR and hears another.
TEST (IrChoiceNames, EveryFactoryChoiceIsNamedAfterItsCatalogueRow)
{
    const auto& names = cindral::irChoiceNames();
    ASSERT_EQ (names.size(), cindral::ir::numChoices);
    ASSERT_EQ (cindral::ir::numChoices, cindral::ir::catalogueSize + 1);
    EXPECT_EQ (cindral::userIrChoice, cindral::ir::userChoiceIndex);
    EXPECT_EQ (names[cindral::userIrChoice], "User File");

    for (int choice = 0; choice < names.size(); ++choice)
    {
        if (choice == cindral::ir::userChoiceIndex)
            continue;
        SCOPED_TRACE (choice);
        ASSERT_TRUE (cindral::ir::isFactoryChoice (choice));
        const auto* entry = cindral::ir::catalogueEntry (cindral::ir::catalogueIndexForChoice (choice));
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (names[choice], juce::String (entry->name));
    }
}
} // namespace
