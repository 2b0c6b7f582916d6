#include "tools/render/Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>

#include <unistd.h>

int main (int argc, char** argv)
{
    // The processor and its preset manager expect a message thread; this one is it.
    const juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return cindral::render::runCommandLine (arguments, std::cout, std::cerr, ::isatty (STDERR_FILENO) == 1);
}
