#pragma once

#include <juce_events/juce_events.h>

#include <iostream>

#include "render/OutputFile.h"

/** The start of a command-line tool: temporaries removed on signals, JUCE initialised, the
    arguments as UTF-8 strings, output on stdout and errors on stderr. */
template <typename Run>
int runCommandLineTool (int argc, char* argv[], Run&& run)
{
    OutputFile::removeTemporariesOnSignals();
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args, std::cout, std::cerr);
}
