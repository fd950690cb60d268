#include "Renderer.h"

#include <cmath>
#include <unistd.h>

#include "../presets/PresetManager.h"
#include "../processor/SorrelQuillonProcessor.h"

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
constexpr size_t maxPresetSuggestions = 3;

struct Failure
{
    int code;
    juce::String message;
};

/** Peak and mean square over every channel and sample seen. */
struct LevelMeter
{
    double peak = 0.0;
    double sumOfSquares = 0.0;
    juce::int64 count = 0;

    void add (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* data = buffer.getReadPointer (channel, start);

            for (int i = 0; i < numSamples; ++i)
            {
                peak = std::max (peak, static_cast<double> (std::abs (data[i])));
                sumOfSquares += static_cast<double> (data[i]) * data[i];
            }
        }

        count += static_cast<juce::int64> (buffer.getNumChannels()) * numSamples;
    }

    static juce::String toDb (double linear)
    {
        // Silence has no level in dB; JSON has no -infinity, so it reads null.
        return linear > 0.0 ? juce::String (20.0 * std::log10 (linear), 2) : juce::String ("null");
    }

    juce::String toJson() const
    {
        const double rms = count > 0 ? std::sqrt (sumOfSquares / static_cast<double> (count)) : 0.0;
        return "{\"peakDbfs\":" + toDb (peak) + ",\"rmsDbfs\":" + toDb (rms) + "}";
    }
};

int chooseBits (const RenderOptions& options, const juce::AudioFormatReader& reader)
{
    if (options.bits != 0)
        return options.bits;

    const bool floatCapable = options.output.hasFileExtension ("wav");

    if (reader.usesFloatingPointData || reader.bitsPerSample > maxIntegerBits)
        return floatCapable ? floatBits : maxIntegerBits;

    return juce::jlimit (minBits, maxIntegerBits, static_cast<int> (reader.bitsPerSample));
}

std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
{
    if (file.hasFileExtension ("flac"))
        return std::make_unique<juce::FlacAudioFormat>();

    if (file.hasFileExtension ("aif;aiff"))
        return std::make_unique<juce::AiffAudioFormat>();

    return std::make_unique<juce::WavAudioFormat>();
}

/** Writes through a temporary file beside the target, renamed into place only on success. */
bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    juce::TemporaryFile temp (target);
    return temp.getFile().replaceWithData (data.getData(), data.getSize()) && temp.overwriteTargetFileWithTemporary();
}

void restoreState (const RenderOptions& options, SorrelQuillonProcessor& processor)
{
    if (options.stateFile == juce::File())
        return;

    juce::MemoryBlock state;

    if (! options.stateFile.existsAsFile() || ! options.stateFile.loadFileAsData (state))
        throw Failure { runtimeError, "cannot read state file " + options.stateFile.getFullPathName() };

    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

/** Edit distance ignoring case, for suggesting preset names. */
int distance (const juce::String& a, const juce::String& b)
{
    const auto x = a.toLowerCase(), y = b.toLowerCase();
    std::vector<int> row (static_cast<size_t> (y.length() + 1));

    for (size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int> (j);

    for (int i = 1; i <= x.length(); ++i)
    {
        int diagonal = row[0];
        row[0] = i;

        for (int j = 1; j <= y.length(); ++j)
        {
            const int above = row[static_cast<size_t> (j)];
            row[static_cast<size_t> (j)] = std::min ({ above + 1, row[static_cast<size_t> (j - 1)] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }

    return row.back();
}

/** The factory presets closest to `name`, for a usage error. */
juce::String suggestPresets (const PresetManager& presets, const juce::String& name)
{
    std::vector<std::pair<int, juce::String>> ranked;

    for (const auto& info : presets.getPresets())
        if (info.isFactory)
            ranked.push_back ({ info.name.containsIgnoreCase (name) ? 0 : distance (name, info.name), info.name });

    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    juce::StringArray nearest;

    for (size_t i = 0; i < ranked.size() && i < maxPresetSuggestions; ++i)
        nearest.add ("\"" + ranked[i].second + "\"");

    return nearest.joinIntoString (", ");
}

void applyPreset (const RenderOptions& options, SorrelQuillonProcessor& processor)
{
    if (options.preset.isEmpty())
        return;

    PresetManager presets (processor);
    presets.rescan();
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.preset);
    std::unique_ptr<juce::XmlElement> xml;

    if (file.existsAsFile() || options.preset.endsWithIgnoreCase (PresetManager::fileExtension))
    {
        juce::MemoryBlock data;

        if (! file.existsAsFile() || ! file.loadFileAsData (data))
            throw Failure { runtimeError, "cannot read preset file " + file.getFullPathName() };

        xml = PresetManager::parsePreset (data.getData(), data.getSize());

        if (xml == nullptr)
            throw Failure { runtimeError, file.getFullPathName() + " is not a preset (a UTF-8 XML document with a WrenPreset root)" };
    }
    else
    {
        const auto* info = presets.findPreset (options.preset);

        if (info == nullptr || ! info->isFactory)
            throw Failure { usageError, "no factory preset is called \"" + options.preset + "\"; nearest: " + suggestPresets (presets, options.preset) };

        xml = presets.readPresetXml (*info);

        if (xml == nullptr)
            throw Failure { runtimeError, "cannot read the factory preset \"" + options.preset + "\"" };
    }

    presets.applyXml (*xml);
}

void listPresets (SorrelQuillonProcessor& processor, std::ostream& out)
{
    PresetManager presets (processor, juce::File()); // factory presets only
    presets.rescan();

    for (const auto& [category, members] : presets.getMenuSections())
    {
        out << category.toStdString() << ":\n";

        for (int index : members)
            out << "  " << presets.getPresets()[static_cast<size_t> (index)].name.toStdString() << "\n";
    }
}

void applySettings (const RenderOptions& options, SorrelQuillonProcessor& processor)
{
    auto& parameters = processor.getParameterState();

    for (const auto& setting : options.settings)
        if (auto* parameter = parameters.getParameter (setting.id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
}

class Progress
{
public:
    Progress (std::ostream& stream, juce::int64 total, double seconds)
        : err (stream), totalFrames (total), enabled (seconds > progressMinSeconds && isatty (STDERR_FILENO))
    {
    }

    void update (juce::int64 done)
    {
        if (! enabled || totalFrames <= 0)
            return;

        const int percent = static_cast<int> (100 * done / totalFrames);

        if (percent != lastPercent)
        {
            lastPercent = percent;
            err << "\rrendering " << percent << "%" << std::flush;
        }
    }

    void finish()
    {
        if (enabled)
            err << "\r" << std::string (16, ' ') << "\r" << std::flush;
    }

private:
    std::ostream& err;
    juce::int64 totalFrames;
    bool enabled;
    int lastPercent = -1;
};

int render (const RenderOptions& options, SorrelQuillonProcessor& processor, std::ostream& out, std::ostream& err)
{
    // Settings first, so that a wrong preset name is a usage error whatever the files.
    restoreState (options, processor);
    applyPreset (options, processor);
    applySettings (options, processor);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader;

    if (options.input.existsAsFile())
        reader.reset (formats.createReaderFor (options.input));

    if (reader == nullptr)
        throw Failure { runtimeError, "cannot read " + options.input.getFullPathName() + ": missing, unreadable or not a WAV, AIFF or FLAC file" };

    const int numChannels = static_cast<int> (reader->numChannels);

    if (numChannels < 1 || numChannels > maxInputChannels)
        throw Failure { runtimeError, "INPUT has " + juce::String (numChannels) + " channels; only mono and stereo are supported" };

    const double sampleRate = reader->sampleRate;
    const juce::int64 totalFrames = reader->lengthInSamples;
    const int blockSize = options.blockSize;

    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    if (! processor.setBusesLayout (layout))
        throw Failure { runtimeError, "the processor refused a " + juce::String (numChannels) + "-channel layout" };

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.setNonRealtime (true);
    processor.prepareToPlay (sampleRate, blockSize);

    if (! processor.settleMatchedDesigns (matchedDesignTimeoutMs))
        err << "warning: matched bell designs were not ready in time; this render may differ from the next\n";

    const int latency = options.compensateLatency ? processor.getLatencySamples() : 0;
    const int bits = chooseBits (options, *reader);
    const auto format = formatFor (options.output);

    if (! format->getPossibleBitDepths().contains (bits))
        throw Failure { usageError, juce::String (bits) + "-bit output is not possible in " + options.output.getFileName() };

    juce::TemporaryFile temp (options.output);
    std::unique_ptr<juce::FileOutputStream> stream (temp.getFile().createOutputStream());

    if (stream == nullptr || stream->failedToOpen() || ! options.output.getParentDirectory().isDirectory())
        throw Failure { runtimeError, "cannot write " + options.output.getFullPathName() };

    auto* const fileStream = stream.get();

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels), bits, {}, 0));

    if (writer == nullptr)
        throw Failure { runtimeError, "cannot create a " + juce::String (bits) + "-bit " + format->getFormatName() + " writer" };

    stream.release(); // the writer owns the stream now

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    LevelMeter inputLevel, outputLevel;
    Progress progress (err, totalFrames, sampleRate > 0 ? static_cast<double> (totalFrames) / sampleRate : 0.0);

    // The latency is removed by feeding `latency` extra frames of silence and dropping as
    // many frames from the start of the output, so that the output lines up with the input.
    const juce::int64 framesToProcess = totalFrames + latency;
    juce::int64 framesToSkip = latency;

    for (juce::int64 position = 0; position < framesToProcess; position += blockSize)
    {
        const int n = static_cast<int> (std::min<juce::int64> (blockSize, framesToProcess - position));
        buffer.setSize (numChannels, n, false, false, true);
        buffer.clear();

        const int inputFrames = static_cast<int> (juce::jlimit<juce::int64> (0, n, totalFrames - position));

        if (inputFrames > 0)
        {
            if (! reader->read (&buffer, 0, inputFrames, position, true, true))
                throw Failure { runtimeError, "read error in " + options.input.getFullPathName() };

            inputLevel.add (buffer, 0, inputFrames);
        }

        processor.processBlock (buffer, midi);

        const int skip = static_cast<int> (std::min<juce::int64> (framesToSkip, n));
        framesToSkip -= skip;

        if (n - skip > 0)
        {
            outputLevel.add (buffer, skip, n - skip);

            if (! writer->writeFromAudioSampleBuffer (buffer, skip, n - skip))
                throw Failure { runtimeError, "cannot write " + options.output.getFullPathName() };
        }

        progress.update (position + n);
    }

    progress.finish();
    processor.releaseResources();

    fileStream->flush();

    if (fileStream->getStatus().failed())
        throw Failure { runtimeError, "cannot write " + options.output.getFullPathName() + ": " + fileStream->getStatus().getErrorMessage() };

    writer.reset();

    if (! temp.overwriteTargetFileWithTemporary())
        throw Failure { runtimeError, "cannot move the rendered file into place at " + options.output.getFullPathName() };

    if (options.saveStateFile != juce::File())
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        if (! writeFileAtomically (options.saveStateFile, state))
            throw Failure { runtimeError, "cannot write state file " + options.saveStateFile.getFullPathName() };
    }

    if (options.savePresetFile != juce::File())
    {
        PresetManager presets (processor);
        const auto xml = presets.createPresetXml (options.savePresetFile.getFileNameWithoutExtension());

        if (! PresetManager::writePresetFile (*xml, options.savePresetFile))
            throw Failure { runtimeError, "cannot write preset file " + options.savePresetFile.getFullPathName() };
    }

    out << "{\"sampleRate\":" << juce::String (sampleRate).toStdString() << ",\"channels\":" << numChannels
        << ",\"frames\":" << totalFrames << ",\"latencySamples\":" << processor.getLatencySamples()
        << ",\"input\":" << inputLevel.toJson().toStdString() << ",\"output\":" << outputLevel.toJson().toStdString() << "}"
        << std::endl;

    return success;
}
} // namespace

int run (const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    SorrelQuillonProcessor processor;
    RenderOptions options;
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
