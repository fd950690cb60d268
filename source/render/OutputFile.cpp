#include "render/OutputFile.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct OutputFile::Status
{
    juce::String error;
    juce::int64 bytesWritten = 0; // the furthest position any write reached

    void fail (const juce::String& reason)
    {
        if (error.isEmpty())
            error = reason;
    }
};

namespace
{
// Paths of the temporaries that exist right now, for the signal handler: fixed storage,
// written before a file is created and cleared after it is gone or renamed.
constexpr int maxTemporaries = 4;
constexpr size_t maxPathBytes = 4096;
std::array<std::array<char, maxPathBytes>, maxTemporaries> temporaryPaths {};
std::array<std::atomic<bool>, maxTemporaries> slotInUse {};

int claimSlot (const juce::String& path)
{
    const auto utf8 = path.toStdString();

    if (utf8.size() >= maxPathBytes)
        return -1;

    for (int i = 0; i < maxTemporaries; ++i)
    {
        bool expected = false;

        if (slotInUse[static_cast<size_t> (i)].load() || ! slotInUse[static_cast<size_t> (i)].compare_exchange_strong (expected, true))
            continue;

        std::memcpy (temporaryPaths[static_cast<size_t> (i)].data(), utf8.c_str(), utf8.size() + 1);
        return i;
    }

    return -1;
}

void releaseSlot (int slot)
{
    if (slot >= 0)
        slotInUse[static_cast<size_t> (slot)].store (false);
}

extern "C" void removeTemporariesAndReraise (int signalNumber)
{
    for (int i = 0; i < maxTemporaries; ++i)
        if (slotInUse[static_cast<size_t> (i)].load())
            ::unlink (temporaryPaths[static_cast<size_t> (i)].data());

    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

juce::String systemReason() { return juce::String (std::strerror (errno)); }

/** A buffered stream on a file descriptor that records the first failure in a status that
    outlives it, with the system's reason: a short write is retried, so that a full disk or a
    file-size limit shows as its error rather than as a silent short count. */
class CheckedStream final : public juce::OutputStream
{
public:
    CheckedStream (int descriptor, std::shared_ptr<OutputFile::Status> s) : fd (descriptor), status (std::move (s)) {}

    ~CheckedStream() override
    {
        flush();
        ::close (fd);
    }

    void flush() override
    {
        if (writeBuffer() && ::fsync (fd) != 0)
            status->fail (systemReason());
    }

    bool setPosition (juce::int64 newPosition) override
    {
        if (! writeBuffer())
            return false;

        if (::lseek (fd, static_cast<off_t> (newPosition), SEEK_SET) < 0)
        {
            status->fail (systemReason());
            return false;
        }

        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        // The position moves on even after a failure, so a writer's own bookkeeping (which
        // checks header positions) stays consistent; the failure is in the status.
        position += static_cast<juce::int64> (numBytes);

        if (status->error.isNotEmpty())
            return false;

        if (buffered + numBytes > buffer.size() && ! writeBuffer())
            return false;

        if (numBytes >= buffer.size())
        {
            if (! writeAll (static_cast<const char*> (data), numBytes))
                return false;
        }
        else
        {
            std::memcpy (buffer.data() + buffered, data, numBytes);
            buffered += numBytes;
        }

        status->bytesWritten = juce::jmax (status->bytesWritten, position);
        return true;
    }

private:
    bool writeBuffer()
    {
        const bool ok = writeAll (buffer.data(), buffered);
        buffered = 0;
        return ok;
    }

    bool writeAll (const char* data, size_t numBytes)
    {
        while (numBytes > 0)
        {
            const auto n = ::write (fd, data, numBytes);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                status->fail (n < 0 ? systemReason() : juce::String ("nothing could be written"));
                return false;
            }

            data += n;
            numBytes -= static_cast<size_t> (n);
        }

        return true;
    }

    static constexpr size_t bufferBytes = 1 << 16;

    int fd;
    std::shared_ptr<OutputFile::Status> status;
    std::array<char, bufferBytes> buffer {};
    size_t buffered = 0;
    juce::int64 position = 0;
};

} // namespace

OutputFile::OutputFile (const FileTarget& t) : target (t), status (std::make_shared<Status>())
{
    const auto folder = target.resolved.getParentDirectory();
    const auto name = target.resolved.getFileName() + ".lusk-eq-render-" + juce::String (static_cast<int> (::getpid()));
    temporary = folder.getChildFile (name + ".partial");

    for (int attempt = 1; temporary.exists(); ++attempt)
        temporary = folder.getChildFile (name + "-" + juce::String (attempt) + ".partial");

    signalSlot = claimSlot (temporary.getFullPathName());
}

OutputFile::~OutputFile()
{
    if (! committed)
        temporary.deleteFile();

    releaseSlot (signalSlot);
}

std::unique_ptr<juce::OutputStream> OutputFile::open()
{
    // O_EXCL: the temporary is ours alone, never someone else's file or link.
    const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

    if (fd < 0)
    {
        status->fail (systemReason());
        return {};
    }

    return std::make_unique<CheckedStream> (fd, status);
}

bool OutputFile::write (const juce::MemoryBlock& data)
{
    auto stream = open();

    if (stream == nullptr)
        return false;

    stream->write (data.getData(), data.getSize());
    stream.reset();
    return status->error.isEmpty();
}

juce::String OutputFile::getError() const
{
    return status->error;
}

bool OutputFile::commit()
{
    if (status->error.isNotEmpty())
        return false;

    // A write the system took but could not keep shows as a file shorter than what was written.
    if (temporary.getSize() < status->bytesWritten)
    {
        status->fail ("the file is shorter than what was written");
        return false;
    }

    // A replaced file keeps its permissions; a new one gets the usual ones.
    if (target.exists && ::chmod (temporary.getFullPathName().toRawUTF8(), target.mode) != 0)
    {
        status->fail (systemReason());
        return false;
    }

    if (::rename (temporary.getFullPathName().toRawUTF8(), target.resolved.getFullPathName().toRawUTF8()) != 0)
    {
        status->fail (systemReason());
        return false;
    }

    committed = true;
    return true;
}

void OutputFile::removeTemporariesOnSignals()
{
    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
        std::signal (signalNumber, removeTemporariesAndReraise);

    // Past a file-size limit, writes must fail with an error rather than end the program.
    std::signal (SIGXFSZ, SIG_IGN);
}
