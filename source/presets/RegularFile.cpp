/*
 * Reads a whole small file into memory with POSIX calls. The file is opened without blocking, then
 * fstat on the same descriptor checks that it is a regular file and within the limit before
 * anything is read. Every failure returns a reason string, and the descriptor is closed on every
 * return.
 */
#include "presets/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile
{
namespace
{
ReadResult failure (const juce::String& reason) { return { false, reason }; }
// This must be called right after the failing call, before anything else can change errno.
juce::String systemReason() { return juce::String (std::strerror (errno)); }

/** Closes the descriptor on every way out. */
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
};
} // namespace

ReadResult read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& destination)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const Descriptor descriptor { ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) };

    if (descriptor.fd < 0)
        return failure (systemReason());

    struct stat info
    {
    };

    // Checking through the open descriptor means the type and size belong to the file actually
    // being read, even if the path changes meanwhile.
    if (::fstat (descriptor.fd, &info) != 0)
        return failure (systemReason());

    if (! S_ISREG (info.st_mode))
        return failure (S_ISDIR (info.st_mode) ? "it is a folder" : "it is not a regular file");

    const auto size = static_cast<size_t> (info.st_size);

    if (size > maxBytes)
        return failure ("it is larger than " + juce::String (static_cast<juce::int64> (maxBytes)) + " bytes");

    destination.setSize (size, false);
    size_t done = 0;

    while (done < size)
    {
        // Each call may return fewer bytes than requested, so the loop keeps going until size
        // bytes are in or the file ends.
        const auto n = ::read (descriptor.fd, static_cast<char*> (destination.getData()) + done, size - done);

        // A read interrupted by a signal is retried, not reported.
        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
            return failure (systemReason());

        if (n == 0)
            break; // shrank while being read: keep what is there

        done += static_cast<size_t> (n);
    }

    // This trims the block to the bytes actually read when the file shrank; a file that grew is
    // read only up to its size at fstat.
    destination.setSize (done, false);
    return { true, {} };
}
} // namespace RegularFile
