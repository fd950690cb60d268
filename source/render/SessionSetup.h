#pragma once

#include <juce_core/juce_core.h>

#include <vector>

#include "render/RenderOptions.h"

class SorrelQuillonProcessor;

/** What the command-line tools set up before they work: a saved state restored, then a
    preset applied, then each --set in order. Errors are thrown as a Failure with the exit
    code to give: 2 for a wrong name on the command line, 1 for a file that cannot be used. */
namespace SessionSetup
{
enum ExitCode
{
    readError = 1,
    usageError = 2
};

struct Failure
{
    int code;
    juce::String message;
};

struct Session
{
    juce::File stateFile;
    juce::String preset; // a preset's name or a ".wrenpreset" file
    std::vector<RenderOptions::ParameterSetting> settings;
};

void apply (const Session& session, SorrelQuillonProcessor& processor);
} // namespace SessionSetup
