#include <juce_events/juce_events.h>

#include <iostream>

#include "render/OutputFile.h"
#include "render/Snapshot.h"

int main (int argc, char* argv[])
{
    OutputFile::removeTemporariesOnSignals();
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return Snapshot::run (args, std::cout, std::cerr);
}
