/*
 * Runs one offline render. run parses the command line and answers --help and --list-presets;
 * otherwise it calls render, turning any thrown Failure into a message on err and that failure's
 * exit code. render checks the files, applies state, preset and settings, then opens and checks
 * INPUT. It prepares the processor for the input's channel count and rate, then streams blocks
 * through it into a writer on a temporary OUTPUT. The written file is read back, and the state and
 * preset results are written to their own temporaries. Only then are all of them renamed into
 * place, OUTPUT first, and one JSON line on out reports formats and levels.
 */
#include "render/Renderer.h"

#include <optional>
#include <unistd.h>

#include "presets/PresetManager.h"
#include "processor/SorrelQuillonProcessor.h"
#include "render/FileTarget.h"
#include "render/InputAudio.h"
#include "render/LevelMeter.h"
#include "render/OutputFile.h"
#include "render/SessionSetup.h"

namespace Renderer
{
namespace
{
constexpr double progressMinSeconds = 5.0; // shorter renders finish before progress would help
constexpr int floatBits = 32;
constexpr int maxIntegerBits = 24;
constexpr int minBits = 16;
constexpr int maxInputChannels = 2;
constexpr int matchedDesignTimeoutMs = 10000; // only waits as long as the designs take

using Failure = SessionSetup::Failure;

juce::String pathOf (const juce::File& file) { return file.getFullPathName(); }

// An explicit --bits wins. Otherwise, float input or integer input wider than 24 bits gives 32-bit
// float for WAV and 24 bits elsewhere. Other integer input keeps its depth clamped to 16..24, so
// 8-bit input becomes 16. Whatever the format does not offer is refused later in render.
int chooseBits (const RenderOptions& options, const juce::AudioFormatReader& reader)
{
    if (options.bits != 0)
        return options.bits;

    const bool floatCapable = options.output.hasFileExtension ("wav");

    if (reader.usesFloatingPointData || reader.bitsPerSample > maxIntegerBits)
        return floatCapable ? floatBits : maxIntegerBits;

    return juce::jlimit (minBits, maxIntegerBits, static_cast<int> (reader.bitsPerSample));
}

// Chosen by extension, as parse accepts them; anything that is neither FLAC nor AIFF is WAV, which
// parse has already limited to .wav.
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
{
    if (file.hasFileExtension ("flac"))
        return std::make_unique<juce::FlacAudioFormat>();

    if (file.hasFileExtension ("aif;aiff"))
        return std::make_unique<juce::AiffAudioFormat>();

    return std::make_unique<juce::WavAudioFormat>();
}

/** The files of one run, resolved, and checked before anything is read or rendered. */
struct RunFiles
{
    // All four roles are resolved even when unused; savesState and savesPreset say whether state
    // and preset take part.
    FileTarget input, output, state, preset;

    explicit RunFiles (const RenderOptions& options)
        : input (FileTarget::of (options.input)),
          output (FileTarget::of (options.output)),
          state (FileTarget::of (options.saveStateFile)),
          preset (FileTarget::of (options.savePresetFile)),
          savesState (options.saveStateFile != juce::File()),
          savesPreset (options.savePresetFile != juce::File())
    {
    }

    /** Two roles naming one file would overwrite the input or one result with another. */
    void refuseSharedFiles() const
    {
        struct Role
        {
            const char* name;
            const FileTarget* target;
            bool used;
        };

        // INPUT counts only when it exists, so a missing input is reported by the reader rather
        // than as a clash; OUTPUT always counts. Each pair is compared once, and the later role in
        // this list is named first in the message.
        const Role roles[] = { { "INPUT", &input, input.exists }, { "OUTPUT", &output, true }, { "the --save-state file", &state, savesState }, { "the --save-preset file", &preset, savesPreset } };

        for (size_t a = 0; a < std::size (roles); ++a)
            for (size_t b = a + 1; b < std::size (roles); ++b)
                if (roles[a].used && roles[b].used && roles[a].target->isSameFileAs (*roles[b].target))
                    throw Failure { usageError, juce::String (roles[b].name) + " must differ from " + roles[a].name + " (both are "
                                                    + pathOf (roles[b].target->resolved) + ")" };
    }

    /** Every destination must take a new file now, so that none fails after OUTPUT is replaced. */
    void refuseUnwritableDestinations() const
    {
        const auto check = [] (const FileTarget& target) {
            if (const auto reason = target.whyNotWritable(); reason.isNotEmpty())
                throw Failure { runtimeError, "cannot write " + pathOf (target.path) + ": " + reason };
        };

        // Runs after the settings are applied but before INPUT is opened, so an unwritable
        // destination fails before any rendering time is spent.
        check (output);

        if (savesState)
            check (state);

        if (savesPreset)
            check (preset);
    }

    bool savesState, savesPreset;
};

void listPresets (SorrelQuillonProcessor& processor, std::ostream& out)
{
    PresetManager presets (processor, juce::File()); // factory presets only
    presets.rescan();

    // Each section holds indexes into getPresets(), in menu order.
    for (const auto& [category, members] : presets.getMenuSections())
    {
        out << category.toStdString() << ":\n";

        for (int index : members)
            out << "  " << presets.getPresets()[static_cast<size_t> (index)].name.toStdString() << "\n";
    }
}

/** A percentage on a terminal for long renders; the line is cleared when it goes away, also
    when an error ends the render, so the error starts on a clean line. */
class Progress
{
public:
    // Enabled only when the audio lasts more than progressMinSeconds and stderr is a terminal, so
    // redirected output never receives carriage returns.
    Progress (std::ostream& stream, juce::int64 total, double seconds)
        : err (stream), totalFrames (total), enabled (seconds > progressMinSeconds && isatty (STDERR_FILENO))
    {
    }

    ~Progress() { clear(); }

    void update (juce::int64 done)
    {
        if (! enabled || totalFrames <= 0)
            return;

        // Multiplies before dividing, in 64-bit integers: 1000 of 3000 frames gives 33. A line is
        // written only when the whole percentage changes.
        const int percent = static_cast<int> (100 * done / totalFrames);

        if (percent != lastPercent)
        {
            lastPercent = percent;
            err << "\rrendering " << percent << "%" << std::flush;
        }
    }

    void clear()
    {
        // Sixteen spaces cover "rendering 100%" (14 characters); nothing is printed if no
        // percentage was ever shown.
        if (enabled && lastPercent >= 0)
            err << "\r" << std::string (16, ' ') << "\r" << std::flush;

        // Reset, so the destructor's clear after an explicit clear prints nothing more.
        lastPercent = -1;
    }

private:
    std::ostream& err;
    juce::int64 totalFrames;
    bool enabled;
    int lastPercent = -1;
};

juce::MemoryBlock stateOf (SorrelQuillonProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// The preset is named after the file name without its extension; the XML text is stored as its
// UTF-8 bytes without a terminator.
juce::MemoryBlock presetOf (SorrelQuillonProcessor& processor, const juce::File& file)
{
    PresetManager presets (processor);
    const auto text = presets.createPresetXml (file.getFileNameWithoutExtension())->toString();
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

void commit (OutputFile& file, const juce::File& target)
{
    if (! file.commit())
        throw Failure { runtimeError, "cannot write " + pathOf (target) + ": " + file.getError() };
}

int render (const RenderOptions& options, SorrelQuillonProcessor& processor, std::ostream& out, std::ostream& err)
{
    // The shared-file check comes first, before any setting is applied or file is read.
    const RunFiles files (options);
    files.refuseSharedFiles();

    // Settings next, so that a wrong preset name is a usage error whatever the files.
    SessionSetup::apply ({ options.stateFile, options.preset, options.settings }, processor);

    files.refuseUnwritableDestinations();

    // Opened by the resolved path, while messages name the path as the user gave it.
    const auto opened = InputAudio::open (files.input.resolved);

    if (opened.reader == nullptr)
        throw Failure { runtimeError, "cannot read " + pathOf (options.input) + ": " + opened.error };

    auto& reader = *opened.reader;
    const int numChannels = static_cast<int> (reader.numChannels);

    if (numChannels < 1 || numChannels > maxInputChannels)
        throw Failure { runtimeError, "INPUT has " + juce::String (numChannels) + " channels; only mono and stereo are supported" };

    const double sampleRate = reader.sampleRate;
    const juce::int64 totalFrames = reader.lengthInSamples;
    const int blockSize = options.blockSize;
    const int bits = chooseBits (options, reader);
    const auto format = formatFor (options.output);

    // Both explicit and derived depths are checked here against the format's own list of depths.
    if (! format->getPossibleBitDepths().contains (bits))
        throw Failure { usageError, juce::String (bits) + "-bit output is not possible in " + options.output.getFileName() };

    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    // Input and output buses get the same canonical set, mono or stereo.
    if (! processor.setBusesLayout (layout))
        throw Failure { runtimeError, "the processor refused a " + juce::String (numChannels) + "-channel layout" };

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.setNonRealtime (true);
    processor.prepareToPlay (sampleRate, blockSize);

    // A timeout is only a warning; the render goes on.
    if (! processor.settleMatchedDesigns (matchedDesignTimeoutMs))
        err << "warning: matched bell designs were not ready in time; this render may differ from the next\n";

    // Read only after prepareToPlay. Without compensation it is zero here, so no frames are padded
    // or dropped, though the JSON still reports the processor's latency.
    const int latency = options.compensateLatency ? processor.getLatencySamples() : 0;

    OutputFile outputFile (files.output);
    auto stream = outputFile.open();
    std::unique_ptr<juce::AudioFormatWriter> writer;

    // createWriterFor gets the raw pointer. Ownership passes to the writer only when one is
    // returned, so the release waits until writer is known to be non-null.
    if (stream != nullptr)
        writer.reset (format->createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bits, {}, 0));

    if (writer == nullptr)
        throw Failure { runtimeError, "cannot write " + pathOf (options.output) + ": "
                                          + (outputFile.getError().isNotEmpty() ? outputFile.getError()
                                                                                : "no " + juce::String (bits) + "-bit " + format->getFormatName() + " writer") };

    stream.release(); // the writer owns the stream now

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    LevelMeter inputLevel, outputLevel;
    // Judged on the input's duration in seconds; a zero sample rate gives 0 seconds and disables
    // it.
    Progress progress (err, totalFrames, sampleRate > 0 ? static_cast<double> (totalFrames) / sampleRate : 0.0);

    // The latency is removed by feeding `latency` extra frames of silence and dropping as
    // many frames from the start of the output, so that the output lines up with the input.
    const juce::int64 framesToProcess = totalFrames + latency;
    juce::int64 framesToSkip = latency;

    // With 1000 input frames, a latency of 64 and blocks of 512, the blocks have 512, 512 and 40
    // frames. The first 64 output frames are dropped, so 448 + 512 + 40 = 1000 frames are written.
    for (juce::int64 position = 0; position < framesToProcess; position += blockSize)
    {
        const int n = static_cast<int> (std::min<juce::int64> (blockSize, framesToProcess - position));
        // avoidReallocating keeps the first, largest block's storage for the shorter last block.
        // The clear makes frames past the input's end silence, which is the padding that flushes
        // the latency.
        buffer.setSize (numChannels, n, false, false, true);
        buffer.clear();

        // The input frames in this block: all n while the input lasts, fewer in the block that
        // reaches its end, and zero in blocks that are only padding.
        const int inputFrames = static_cast<int> (juce::jlimit<juce::int64> (0, n, totalFrames - position));

        if (inputFrames > 0)
        {
            // Reads into the buffer from sample 0, over the cleared samples; the two true flags
            // take the reader's left and right channels.
            if (! reader.read (&buffer, 0, inputFrames, position, true, true))
                throw Failure { runtimeError, "cannot read " + pathOf (options.input) + " at frame " + juce::String (position) };

            // Only real input frames are measured, never the padding.
            inputLevel.add (buffer, 0, inputFrames);
        }

        processor.processBlock (buffer, midi);

        // The skip can span blocks: a latency of 700 with blocks of 512 drops the whole first
        // block and 188 frames of the second.
        const int skip = static_cast<int> (std::min<juce::int64> (framesToSkip, n));
        framesToSkip -= skip;

        if (n - skip > 0)
        {
            // Measures exactly the frames that are written, after the dropped ones.
            outputLevel.add (buffer, skip, n - skip);

            if (! writer->writeFromAudioSampleBuffer (buffer, skip, n - skip))
                throw Failure { runtimeError, "cannot write " + pathOf (options.output) + ": " + outputFile.getError() };
        }

        progress.update (position + n);
    }

    // The writer is reset after the loop, so the header is written with the final length. The
    // error check must follow it, because writing the header can fail too.
    processor.releaseResources();
    writer.reset(); // writes the header (and a FLAC stream's end) through the checked stream
    progress.clear();

    if (outputFile.getError().isNotEmpty())
        throw Failure { runtimeError, "cannot write " + pathOf (options.output) + ": " + outputFile.getError() };

    // Checked against the input's frame count, which equals the frames written once the latency is
    // dropped.
    if (const auto problem = InputAudio::checkWritten (outputFile.getTemporaryFile(), *format, totalFrames, numChannels); problem.isNotEmpty())
        throw Failure { runtimeError, "cannot write " + pathOf (options.output) + ": the written file is incomplete (" + problem + ")" };

    // Every result is written completely before the first one replaces anything.
    std::optional<OutputFile> stateFile, presetFile;

    // emplace creates each OutputFile only when its result is wanted. An uncommitted one removes
    // its temporary when the optional goes away, including when a later step throws.
    if (files.savesState && ! stateFile.emplace (files.state).write (stateOf (processor)))
        throw Failure { runtimeError, "cannot write state file " + pathOf (options.saveStateFile) + ": " + stateFile->getError() };

    if (files.savesPreset && ! presetFile.emplace (files.preset).write (presetOf (processor, options.savePresetFile)))
        throw Failure { runtimeError, "cannot write preset file " + pathOf (options.savePresetFile) + ": " + presetFile->getError() };

    // OUTPUT is committed first; if a later commit fails, OUTPUT has already been replaced while
    // that result's old file stays.
    commit (outputFile, options.output);

    if (stateFile)
        commit (*stateFile, options.saveStateFile);

    if (presetFile)
        commit (*presetFile, options.savePresetFile);

    const auto sampleType = [] (bool isFloat) { return isFloat ? "\"float\"" : "\"integer\""; };
    const auto formatName = [] (const juce::String& name) { return name.upToFirstOccurrenceOf (" ", false, false).toStdString(); }; // "WAV file" -> "WAV"
    // The sample rate goes through juce::String so that a fractional rate keeps its digits.
    out << "{\"sampleRate\":" << juce::String (sampleRate).toStdString() << ",\"channels\":" << numChannels
        << ",\"frames\":" << totalFrames << ",\"latencySamples\":" << processor.getLatencySamples()
        << ",\"input\":{\"format\":\"" << formatName (reader.getFormatName()) << "\",\"bits\":" << reader.bitsPerSample
        << ",\"sampleType\":" << sampleType (reader.usesFloatingPointData) << "," << inputLevel.toJsonMembers().toStdString()
        << "},\"output\":{\"format\":\"" << formatName (format->getFormatName()) << "\",\"bits\":" << bits
        << ",\"sampleType\":" << sampleType (bits == floatBits) << "," << outputLevel.toJsonMembers().toStdString() << "}}" << std::endl;

    return success;
}
} // namespace

int run (const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    SorrelQuillonProcessor processor;
    RenderOptions options;
    // The processor exists before parsing because parameter IDs and ranges are checked against it.
    const auto parsed = RenderOptions::parse (args, processor, options);

    if (! parsed.ok)
    {
        err << "lusk-eq-render: " << parsed.error.toStdString() << " (see --help)" << std::endl;
        return usageError;
    }

    if (options.showHelp)
    {
        out << RenderOptions::usage().toStdString();
        return success;
    }

    if (options.listPresets)
    {
        listPresets (processor, out);
        return success;
    }

    // Only Failure is caught, and it carries its own exit code, usageError or runtimeError.
    try
    {
        return render (options, processor, out, err);
    }
    catch (const Failure& failure)
    {
        err << "lusk-eq-render: " << failure.message.toStdString() << std::endl;
        return failure.code;
    }
}
} // namespace Renderer
