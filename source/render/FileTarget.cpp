#include "render/FileTarget.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String systemReason (int error) { return juce::String (std::strerror (error)); }

/** The canonical path of an existing file or folder; empty when there is none. */
juce::String canonical (const juce::String& path)
{
    char buffer[PATH_MAX];
    return ::realpath (path.toRawUTF8(), buffer) != nullptr ? juce::String::fromUTF8 (buffer) : juce::String();
}
} // namespace

FileTarget FileTarget::of (const juce::File& path)
{
    FileTarget target;
    target.path = path;
    target.resolved = path;

    struct stat linkInfo
    {
    };

    if (::lstat (path.getFullPathName().toRawUTF8(), &linkInfo) != 0)
    {
        // A new file: the folder it goes into may itself be reached through links.
        const auto folder = canonical (path.getParentDirectory().getFullPathName());

        if (folder.isNotEmpty())
            target.resolved = juce::File (folder).getChildFile (path.getFileName());

        return target;
    }

    struct stat info
    {
    };

    if (::stat (path.getFullPathName().toRawUTF8(), &info) != 0)
    {
        // A link that leads nowhere (or in a circle) is not something to write through.
        target.error = "it is a link that cannot be followed: " + systemReason (errno);
        return target;
    }

    target.exists = true;
    target.isDirectory = S_ISDIR (info.st_mode);
    target.device = info.st_dev;
    target.inode = info.st_ino;
    target.mode = info.st_mode & 07777;

    const auto real = canonical (path.getFullPathName());

    if (real.isNotEmpty())
        target.resolved = juce::File (real);

    return target;
}

bool FileTarget::isSameFileAs (const FileTarget& other) const noexcept
{
    if (exists && other.exists)
        return device == other.device && inode == other.inode;

    return resolved == other.resolved;
}

juce::String FileTarget::whyNotWritable() const
{
    if (error.isNotEmpty())
        return error;

    if (isDirectory)
        return systemReason (EISDIR);

    const auto folder = resolved.getParentDirectory().getFullPathName();
    struct stat info
    {
    };

    if (::stat (folder.toRawUTF8(), &info) != 0)
        return "its folder: " + systemReason (errno);

    if (! S_ISDIR (info.st_mode))
        return "its folder: " + systemReason (ENOTDIR);

    // A new file appears by renaming a temporary in the folder: that needs write access there.
    if (::access (folder.toRawUTF8(), W_OK | X_OK) != 0)
        return systemReason (errno);

    return {};
}
