#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

/** Builds the processor and its editor off screen, with software rendering, and writes what
    the editor shows as a PNG at a chosen scale: for the README, for bug reports, and for
    checking what the editor draws. Same settings, errors and exit codes as the renderer. */
namespace Snapshot
{
int run (const juce::StringArray& args, std::ostream& out, std::ostream& err);
} // namespace Snapshot
