#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace cindral::render
{
constexpr int exitSuccess = 0;
constexpr int exitFailure = 1; // the work could not be done
constexpr int exitUsage = 2;   // the command line cannot be used

// The whole tool: the arguments after the program name; results and listings
// go to `out`, errors, notes and the progress bar to `err`; the bar is drawn
// only when `showProgress` (it redraws one line in place, so only on a
// terminal). Message thread, with the framework initialised.
int runCommandLine (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool showProgress = true);
} // namespace cindral::render
