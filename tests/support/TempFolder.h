#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace cindraltest
{
// A new, empty folder under the temporary directory whose name no other test
// process can be given at the same moment (CTest runs tests side by side).
inline juce::File makeTempFolder (const juce::String& prefix)
{
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    std::string pattern = base.getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return base.getNonexistentChildFile (prefix, "", false);
    return juce::File (juce::String (pattern));
}
} // namespace cindraltest
