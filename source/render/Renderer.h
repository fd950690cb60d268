#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>

#include "render/RenderOptions.h"

/** Runs an audio file through the processor exactly as a host would, offline. */
namespace Renderer
{
enum ExitCode
{
    success = 0,
    runtimeError = 1,
    usageError = 2
};

/** Parses the arguments and renders; prints the JSON summary to `out` and one-line errors to `err`. */
int run (const juce::StringArray& args, std::ostream& out, std::ostream& err);
} // namespace Renderer
