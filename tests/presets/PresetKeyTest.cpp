/*
 * Pins down the text form of preset keys: a kind prefix, a colon and a name. Stored texts are
 * parsed and written back, and keys built from a file or a factory name must come out in that same
 * form.
 */
#include "presets/PresetKey.h"

#include <gtest/gtest.h>

namespace
{
using qrl::presets::PresetKey;
using qrl::presets::PresetKind;

// The texts states, A/B slots and favourites already hold must keep naming the same presets.
TEST (PresetKey, ReadsTheStoredTextsAndWritesThemBackUnchanged)
{
    struct Case
    {
        const char* text;
        PresetKind kind;
        const char* name;
    };
    const Case cases[] = {
        { "factory:Default", PresetKind::factory, "Default" },
        { "factory:Glass: Morning", PresetKind::factory, "Glass: Morning" }, // only the first colon separates
        { "factory:", PresetKind::factory, "" },
        { "user:My Tone.tlpreset", PresetKind::user, "My Tone.tlpreset" },
        { "user:factory:x.tlpreset", PresetKind::user, "factory:x.tlpreset" },
    };
    for (const auto& c : cases)
    {
        const auto key = PresetKey::parse (c.text);
        // Has to stop the test, since the lines below dereference the optional.
        ASSERT_TRUE (key.has_value()) << c.text;
        EXPECT_EQ (key->kind(), c.kind) << c.text;
        EXPECT_EQ (key->name(), juce::String (c.name)) << c.text;
        EXPECT_EQ (key->toString(), juce::String (c.text));
    }

    // The folder is dropped and the file name kept with its extension, so the key does not depend
    // on where the presets live.
    EXPECT_EQ (PresetKey::userFile (juce::File ("/tmp/presets/Lead (2).tlpreset")).toString(),
               "user:Lead (2).tlpreset");
    EXPECT_EQ (PresetKey::factory ("Default").toString(), "factory:Default");
}

// Prefixes are case-sensitive, leading space is not trimmed, and a bare "user" without its colon
// is no key.
TEST (PresetKey, TextInNeitherFormNamesNoPreset)
{
    for (const auto* text : { "", "Default", "Factory:Default", "USER:a.tlpreset", " factory:Default", "user" })
        EXPECT_FALSE (PresetKey::parse (text).has_value()) << '"' << text << '"';
}
} // namespace
