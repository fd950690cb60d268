/*
 * Opens audio files for the renderer with checks beyond JUCE's readers. open admits only readable
 * regular files and chooses WAV, AIFF or FLAC by extension, or else tries each in that order.
 * openChecked builds the reader over a WatchedStream. When a WAV reader refuses, wavRefusal may
 * give a clearer reason. FLAC is fully decoded by flacDamage, while uncompressed data is checked
 * for truncation from where the samples start. checkWritten reuses openChecked on a written file
 * and compares its frame and channel counts.
 */
#include "render/InputAudio.h"

#include <FLAC/stream_decoder.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InputAudio
{
namespace
{
// Format tags from the WAV "fmt " chunk; they are used only to word wavRefusal's message.
constexpr int wavFormatFloat = 3;
constexpr int wavFormatExtensible = 0xfffe;
constexpr int maxReadableBits = 32;
// Only this much of the file's start is searched for the "fmt " chunk.
constexpr size_t headerSniffBytes = 65536;

// A null reader plus the reason.
Opened failure (const juce::String& reason) { return { nullptr, reason }; }

/** Counts where the sample data begins: the first read after the header has been parsed. */
class WatchedStream final : public juce::InputStream
{
public:
    explicit WatchedStream (std::unique_ptr<juce::FileInputStream> s) : inner (std::move (s)) {}

    juce::int64 getTotalLength() override { return inner->getTotalLength(); }
    bool isExhausted() override { return inner->isExhausted(); }
    juce::int64 getPosition() override { return inner->getPosition(); }
    bool setPosition (juce::int64 position) override { return inner->setPosition (position); }

    int read (void* destination, int maxBytes) override
    {
        // Only the first read after watching is switched on is recorded, so reads made while the
        // header is parsed leave firstReadPosition at -1.
        if (watching && firstReadPosition < 0)
            firstReadPosition = inner->getPosition();

        return inner->read (destination, maxBytes);
    }

    bool watching = false;
    juce::int64 firstReadPosition = -1;

private:
    std::unique_ptr<juce::FileInputStream> inner;
};

/** Why JUCE's WAV reader turned the file down, from its "fmt " chunk, where that is the cause. */
juce::String wavRefusal (const juce::File& file)
{
    juce::MemoryBlock head;
    juce::FileInputStream in (file);

    // Fewer than 12 bytes cannot hold the RIFF/WAVE preamble, so no specific reason is given.
    if (in.failedToOpen() || in.readIntoMemoryBlock (head, static_cast<ssize_t> (headerSniffBytes)) < 12)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (head.getData());

    if (std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0)
        return {};

    // Each chunk is an 8-byte id and size, then a body padded to an even length. A chunk at 12
    // with size 17 moves the walk to 12+8+17+1 = 38.
    for (size_t at = 12; at + 8 <= head.getSize();)
    {
        const auto size = juce::ByteOrder::littleEndianInt (bytes + at + 4);

        // The bit depth sits at offset 22, so the chunk must reach at least 24 bytes from its
        // start.
        if (std::memcmp (bytes + at, "fmt ", 4) == 0 && at + 24 <= head.getSize())
        {
            const int tag = juce::ByteOrder::littleEndianShort (bytes + at + 8);
            const int bits = juce::ByteOrder::littleEndianShort (bytes + at + 22);
            const bool isFloat = tag == wavFormatFloat || (tag == wavFormatExtensible && bits == 64);

            // For example, tag 3 with 64 bits gives "64-bit float WAV is not supported". At 32
            // bits or fewer the cause lies elsewhere, and the caller's general message is used.
            if (bits > maxReadableBits)
                return juce::String (bits) + "-bit " + (isFloat ? "float " : "") + "WAV is not supported";

            return {};
        }

        at += 8 + size + (size & 1);
    }

    return {};
}

/** Decodes the whole FLAC stream once: any decoder error, a checksum mismatch or fewer frames
    than STREAMINFO announces makes it damaged. */
juce::String flacDamage (const juce::File& file)
{
    // Shared with the callbacks through the client-data pointer passed to init.
    struct Check
    {
        juce::uint64 announced = 0, decoded = 0;
        bool error = false;
        juce::String reason;
    } check;

    auto* decoder = FLAC__stream_decoder_new();

    if (decoder == nullptr)
        return "cannot start the FLAC decoder";

    // With MD5 checking on, finish reports whether the decoded audio matches the stream's
    // checksum.
    FLAC__stream_decoder_set_md5_checking (decoder, true);

    const auto onWrite = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* data) {
        static_cast<Check*> (data)->decoded += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    // announced stays 0 when STREAMINFO gives no total, and the truncation test below is then
    // skipped.
    const auto onMetadata = [] (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
        if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
            static_cast<Check*> (data)->announced = metadata->data.stream_info.total_samples;
    };
    const auto onError = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data) {
        auto& c = *static_cast<Check*> (data);

        // Only the first error's reason is kept; later errors just leave the flag set.
        if (! c.error)
            c.reason = FLAC__StreamDecoderErrorStatusString[status];

        c.error = true;
    };

    juce::String damage;

    if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), onWrite, onMetadata, onError, &check)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        damage = "cannot decode it as FLAC";
    }
    else
    {
        const bool decodedAll = FLAC__stream_decoder_process_until_end_of_stream (decoder);
        const bool checksumOk = FLAC__stream_decoder_finish (decoder);

        // Checks run in order: decoder error, then incomplete decoding, then missing frames, then
        // checksum. A short stream is therefore reported as truncated rather than as a checksum
        // mismatch.
        if (check.error)
            damage = "the FLAC stream is damaged (" + check.reason + ")";
        else if (! decodedAll)
            damage = "the FLAC stream cannot be decoded to its end";
        else if (check.announced > 0 && check.decoded < check.announced)
            damage = "INPUT is truncated: header says " + juce::String (static_cast<juce::int64> (check.announced)) + " frames, file holds "
                     + juce::String (static_cast<juce::int64> (check.decoded));
        else if (! checksumOk)
            damage = "the FLAC stream does not match its checksum";
    }

    FLAC__stream_decoder_delete (decoder);
    return damage;
}

/** The checks shared by INPUT and a written file: the reader, and every announced frame present. */
Opened openChecked (const juce::File& file, juce::AudioFormat& format)
{
    const bool flac = dynamic_cast<juce::FlacAudioFormat*> (&format) != nullptr;
    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        return failure (stream->getStatus().getErrorMessage());

    // When the reader accepts the stream it owns it, so watched stays valid for as long as reader
    // lives.
    auto* watched = new WatchedStream (std::move (stream));
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (watched, false));

    if (reader == nullptr)
    {
        delete watched; // a reader that refuses the stream leaves it to the caller
        const auto refusal = dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr ? wavRefusal (file) : juce::String();
        return failure (refusal.isNotEmpty() ? refusal : "not a " + format.getFormatName() + " file this program can read");
    }

    if (flac)
    {
        // FLAC frames are compressed, so the byte arithmetic below cannot apply; the whole stream
        // is decoded instead.
        if (const auto damage = flacDamage (file); damage.isNotEmpty())
            return failure (damage);

        return { std::move (reader), {} };
    }

    // Uncompressed data: the frames that fit between the start of the data and the end of
    // the file are all there is.
    const auto bytesPerFrame = static_cast<juce::int64> (reader->numChannels) * (reader->bitsPerSample / 8);

    // For example, two 24-bit channels give 6 bytes per frame, while a depth under 8 bits gives 0
    // and is refused.
    if (bytesPerFrame <= 0)
        return failure ("the header describes no sample format");

    juce::AudioBuffer<float> probe (static_cast<int> (reader->numChannels), 1);
    watched->watching = true;
    // Reading frame 0 makes the reader seek to the start of the sample data, and the watched
    // stream records that position.
    reader->read (&probe, 0, 1, 0, true, true);

    if (watched->firstReadPosition >= 0)
    {
        // For example, a 1,000,044-byte file whose data starts at 44, at 6 bytes per frame, holds
        // 166,666 frames. A header announcing 200,000 frames is then reported as truncated.
        const auto held = juce::jmax<juce::int64> (0, (watched->getTotalLength() - watched->firstReadPosition) / bytesPerFrame);

        if (held < reader->lengthInSamples)
            return failure ("INPUT is truncated: header says " + juce::String (reader->lengthInSamples) + " frames, file holds " + juce::String (held));
    }

    return { std::move (reader), {} };
}
} // namespace

Opened open (const juce::File& file)
{
    // Only regular files: a FIFO or a device would hang or never end.
    struct stat info
    {
    };

    // stat follows links, so a link to a regular file is accepted.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return failure (std::strerror (errno));

    if (! S_ISREG (info.st_mode))
        return failure (S_ISDIR (info.st_mode) ? "it is a folder" : "it is not a regular file");

    if (::access (file.getFullPathName().toRawUTF8(), R_OK) != 0)
        return failure (std::strerror (errno));

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;

    // A known extension settles the format: content that does not match fails without the other
    // formats being tried.
    if (file.hasFileExtension ("flac"))
        return openChecked (file, flac);

    if (file.hasFileExtension ("aif;aiff"))
        return openChecked (file, aiff);

    if (file.hasFileExtension ("wav"))
        return openChecked (file, wav);

    // Another name: whichever of the three formats the content is.
    for (juce::AudioFormat* format : { static_cast<juce::AudioFormat*> (&wav), static_cast<juce::AudioFormat*> (&aiff), static_cast<juce::AudioFormat*> (&flac) })
        if (auto opened = openChecked (file, *format); opened.reader != nullptr)
            return opened;

    return failure ("not a WAV, AIFF or FLAC file");
}

// An empty result means the file reads back with exactly the given frames and channels and passes
// every check in openChecked.
juce::String checkWritten (const juce::File& file, juce::AudioFormat& format, juce::int64 frames, int channels)
{
    auto opened = openChecked (file, format);

    if (opened.reader == nullptr)
        return opened.error;

    if (opened.reader->lengthInSamples != frames || static_cast<int> (opened.reader->numChannels) != channels)
        return "it reads back as " + juce::String (opened.reader->lengthInSamples) + " frames of " + juce::String (opened.reader->numChannels)
               + " channels instead of " + juce::String (frames) + " of " + juce::String (channels);

    return {};
}
} // namespace InputAudio
