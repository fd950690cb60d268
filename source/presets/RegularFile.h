#pragma once

#include <juce_core/juce_core.h>

/** Reads small files that the user or a host hands over (presets, saved states). Only regular
    files are opened, without blocking and up to a size limit: a FIFO or a device never hangs
    the caller, and a huge file is refused instead of read. */
namespace RegularFile
{
struct ReadResult
{
    bool ok = false;
    juce::String error; // the reason, in the operating system's words where it has them
};

ReadResult read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& destination);
} // namespace RegularFile
