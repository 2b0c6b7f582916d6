// The libFuzzer program of one entry; CINDRAL_FUZZ_ENTRY names it (a corpus folder name).

#include "fuzz/FuzzEntries.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // JUCE stays set up until the process ends; the shared processor goes first.
    juce::initialiseJuce_GUI();
    cindral::fuzz::prepareProcess();
    const auto entry = cindral::fuzz::entryNamed (CINDRAL_FUZZ_ENTRY);
    if (entry == nullptr)
    {
        std::fprintf (stderr, "no fuzz entry named %s\n", CINDRAL_FUZZ_ENTRY);
        std::abort();
    }
    entry (nullptr, 0);
    std::atexit (cindral::fuzz::finishProcess);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto entry = cindral::fuzz::entryNamed (CINDRAL_FUZZ_ENTRY);
    const auto outcome = entry (data, size);
    if (outcome.problem.isNotEmpty())
    {
        std::fprintf (stderr, "%s: %s\n", CINDRAL_FUZZ_ENTRY, outcome.problem.toRawUTF8());
        std::abort();
    }
    return 0;
}
