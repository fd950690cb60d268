#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** A file the renderer reads or writes, known by what it is rather than how it is spelled:
    every link is followed, and an existing file is identified by device and inode. */
struct FileTarget
{
    juce::File path;     // as given on the command line
    juce::File resolved; // after every link: where the bytes live, or will
    bool exists = false;
    bool isDirectory = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;    // permission bits of an existing file
    juce::String error; // why it cannot be resolved (a broken link, a link loop)

    static FileTarget of (const juce::File& path);

    /** Both name the same file: the same inode, or the same resolved path when either is new. */
    bool isSameFileAs (const FileTarget& other) const noexcept;

    /** Empty when a new version can be renamed into place here; otherwise the reason. */
    juce::String whyNotWritable() const;
};
