#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include "render/FileTarget.h"

/** A new version of a file, written beside it under a recognisable temporary name
    ("NAME.lusk-eq-render-PID.partial") and renamed over it only when complete. Until then the
    old file stays whole; the temporary is removed when this object goes away uncommitted, and
    also when the program is interrupted (SIGINT, SIGTERM, SIGHUP) while it exists. */
class OutputFile
{
public:
    explicit OutputFile (const FileTarget& target);
    ~OutputFile();

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    /** A stream into the temporary file; it remembers every failed write, flush and seek, also
        those made after it has been handed to (and deleted by) an audio writer. Null and an
        error when the temporary cannot be created. */
    std::unique_ptr<juce::OutputStream> open();

    /** Writes all of `data` and checks it. */
    bool write (const juce::MemoryBlock& data);

    /** The first failure seen, in the operating system's words; empty when none. */
    juce::String getError() const;

    /** The temporary file, for checks before the commit. */
    const juce::File& getTemporaryFile() const noexcept { return temporary; }

    /** Checks that the temporary holds at least everything written, gives it the mode of the
        file it replaces and renames it into place. False (with the error) when any of it fails;
        the target is then untouched. */
    bool commit();

    /** Removes any temporary file left by this process on these signals, then lets the signal
        take its usual course. Call once at start-up. */
    static void removeTemporariesOnSignals();

    struct Status; // shared with the streams handed out

private:
    FileTarget target;
    juce::File temporary;
    std::shared_ptr<Status> status;
    int signalSlot = -1;
    bool committed = false;
};
