#include "OutputFile.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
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

/** Forwards to a file stream and records what went wrong, in a status that outlives it. */
class CheckedStream final : public juce::OutputStream
{
public:
    CheckedStream (std::unique_ptr<juce::FileOutputStream> file, std::shared_ptr<OutputFile::Status> s)
        : inner (std::move (file)), status (std::move (s))
    {
    }

    ~CheckedStream() override { flush(); }

    void flush() override
    {
        inner->flush();
        check();
    }

    bool setPosition (juce::int64 position) override
    {
        const bool ok = inner->setPosition (position);

        if (! ok)
            status->fail ("cannot seek: " + inner->getStatus().getErrorMessage());

        return ok;
    }

    juce::int64 getPosition() override { return inner->getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        const bool ok = inner->write (data, numBytes);

        if (ok)
            status->bytesWritten = juce::jmax (status->bytesWritten, inner->getPosition());
        else
            check();

        return ok && status->error.isEmpty();
    }

private:
    void check()
    {
        if (inner->getStatus().failed())
            status->fail (inner->getStatus().getErrorMessage());
    }

    std::unique_ptr<juce::FileOutputStream> inner;
    std::shared_ptr<OutputFile::Status> status;
};

juce::String systemReason() { return juce::String (std::strerror (errno)); }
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
    auto file = std::make_unique<juce::FileOutputStream> (temporary);

    if (file->failedToOpen())
    {
        status->fail (file->getStatus().getErrorMessage());
        return {};
    }

    return std::make_unique<CheckedStream> (std::move (file), status);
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
