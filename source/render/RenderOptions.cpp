#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>

namespace
{
using ParseResult = RenderOptions::ParseResult;

ParseResult fail (const juce::String& message) { return { false, message }; }

int editDistance (const juce::String& a, const juce::String& b)
{
    const int n = a.length();
    const int m = b.length();
    std::vector<int> previous (static_cast<size_t> (m + 1));
    std::vector<int> current (static_cast<size_t> (m + 1));

    for (int j = 0; j <= m; ++j)
        previous[static_cast<size_t> (j)] = j;

    for (int i = 1; i <= n; ++i)
    {
        current[0] = i;

        for (int j = 1; j <= m; ++j)
        {
            const int substitution = previous[static_cast<size_t> (j - 1)]
                                     + (juce::CharacterFunctions::toLowerCase (a[i - 1]) == juce::CharacterFunctions::toLowerCase (b[j - 1]) ? 0 : 1);
            current[static_cast<size_t> (j)] = std::min ({ previous[static_cast<size_t> (j)] + 1, current[static_cast<size_t> (j - 1)] + 1, substitution });
        }

        std::swap (previous, current);
    }

    return previous[static_cast<size_t> (m)];
}

const juce::RangedAudioParameter* findParameter (const juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
            return ranged;

    return nullptr;
}

juce::String nearestParameterId (const juce::AudioProcessor& processor, const juce::String& id)
{
    juce::String best;
    int bestDistance = std::numeric_limits<int>::max();

    for (auto* p : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p))
        {
            const int distance = editDistance (id, ranged->getParameterID());

            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = ranged->getParameterID();
            }
        }
    }

    return best;
}

/** A whole-string decimal number; anything else (empty, trailing text, nan, inf) is refused. */
bool parseNumber (const juce::String& text, double& result)
{
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return false;

    char* end = nullptr;
    result = std::strtod (utf8.c_str(), &end);
    return end == utf8.c_str() + utf8.size() && std::isfinite (result);
}

bool parseInteger (const juce::String& text, int& result)
{
    double value = 0.0;

    if (! parseNumber (text, value) || value != std::floor (value) || std::abs (value) > 1.0e9)
        return false;

    result = static_cast<int> (value);
    return true;
}

ParseResult parseSetting (const juce::String& text, const juce::AudioProcessor& processor, RenderOptions& options)
{
    const int equals = text.indexOfChar ('=');

    if (equals <= 0)
        return fail ("--set expects ID=VALUE, got '" + text + "'");

    const auto id = text.substring (0, equals).trim();
    const auto valueText = text.substring (equals + 1);
    const auto* parameter = findParameter (processor, id);

    if (parameter == nullptr)
        return fail ("unknown parameter ID '" + id + "'; did you mean '" + nearestParameterId (processor, id) + "'?");

    double value = 0.0;

    if (! parseNumber (valueText, value))
        return fail ("value of " + id + " is not a number: '" + valueText + "'");

    const auto& range = parameter->getNormalisableRange();

    if (value < range.start || value > range.end)
        return fail ("value of " + id + " is out of range: " + valueText + " (allowed " + juce::String (range.start) + " .. "
                     + juce::String (range.end) + ")");

    options.settings.push_back ({ id, static_cast<float> (value) });
    return { true, {} };
}

bool isSupportedOutput (const juce::File& file)
{
    return file.hasFileExtension ("wav;aif;aiff;flac");
}
} // namespace

juce::String RenderOptions::usage()
{
    return "usage: lusk-eq-render [options] INPUT OUTPUT\n"
           "  Runs INPUT (WAV, AIFF or FLAC, mono or stereo) through LUSK EQ Rovedi into OUTPUT\n"
           "  (WAV, AIFF or FLAC by its extension) at the input's sample rate.\n"
           "options:\n"
           "  --set ID=VALUE              set a parameter in its own units (repeatable), e.g. --set band53=6\n"
           "  --state FILE                restore a saved plug-in state before processing\n"
           "  --save-state FILE           write the plug-in state after processing\n"
           "  --preset NAME|FILE          apply a factory preset by name, or a .wrenpreset file, before --set\n"
           "  --save-preset FILE          write the settings as a .wrenpreset file after processing\n"
           "  --list-presets              list the factory presets by category\n"
           "  --bits 16|24|32             output bit depth (32 = 32-bit float WAV); default: the input's\n"
           "  --block N                   host block size, 1..8192 (default 512)\n"
           "  --no-latency-compensation   keep the plug-in's latency in the output\n"
           "  --help                      show this text\n";
}

RenderOptions::ParseResult RenderOptions::parse (const juce::StringArray& args, const juce::AudioProcessor& processor, RenderOptions& options)
{
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        auto arg = args[i];
        juce::String inlineValue;
        bool hasInlineValue = false;

        if (arg.startsWith ("--") && arg.containsChar ('='))
        {
            inlineValue = arg.fromFirstOccurrenceOf ("=", false, false);
            arg = arg.upToFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        const auto takeValue = [&] (juce::String& value) -> bool
        {
            if (hasInlineValue)
            {
                value = inlineValue;
                return true;
            }

            if (i + 1 >= args.size())
                return false;

            value = args[++i];
            return true;
        };

        juce::String value;

        if (arg == "--help" || arg == "-h")
        {
            options.showHelp = true;
            return { true, {} };
        }

        if (arg == "--list-presets")
        {
            options.listPresets = true;
            return { true, {} };
        }

        if (arg == "--no-latency-compensation")
        {
            options.compensateLatency = false;
        }
        else if (arg == "--set")
        {
            if (! takeValue (value))
                return fail ("--set needs ID=VALUE");

            if (auto result = parseSetting (value, processor, options); ! result.ok)
                return result;
        }
        else if (arg == "--state" || arg == "--save-state")
        {
            if (! takeValue (value) || value.isEmpty())
                return fail (arg + " needs a file name");

            (arg == "--state" ? options.stateFile : options.saveStateFile) = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (arg == "--preset")
        {
            if (! takeValue (value) || value.trim().isEmpty())
                return fail ("--preset needs a preset name or file");

            options.preset = value;
        }
        else if (arg == "--save-preset")
        {
            if (! takeValue (value) || value.isEmpty())
                return fail ("--save-preset needs a file name");

            options.savePresetFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (arg == "--bits")
        {
            if (! takeValue (value) || ! parseInteger (value, options.bits) || (options.bits != 16 && options.bits != 24 && options.bits != 32))
                return fail ("--bits must be 16, 24 or 32");
        }
        else if (arg == "--block")
        {
            if (! takeValue (value) || ! parseInteger (value, options.blockSize) || options.blockSize < 1 || options.blockSize > maxBlockSize)
                return fail ("--block must be a whole number from 1 to " + juce::String (maxBlockSize));
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            return fail ("unknown option '" + arg + "'");
        }
        else
        {
            positional.add (args[i]);
        }
    }

    if (positional.size() != 2)
        return fail ("expected INPUT and OUTPUT, got " + juce::String (positional.size()) + " file name(s)");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    options.input = cwd.getChildFile (positional[0]);
    options.output = cwd.getChildFile (positional[1]);

    if (! isSupportedOutput (options.output))
        return fail ("OUTPUT must end in .wav, .aif, .aiff or .flac: " + options.output.getFullPathName());

    if (options.bits == 32 && ! options.output.hasFileExtension ("wav"))
        return fail ("--bits 32 (float) needs a .wav OUTPUT");

    const auto resolved = [] (const juce::File& f) { return f.isSymbolicLink() ? f.getLinkedTarget() : f; };

    if (resolved (options.input) == resolved (options.output))
        return fail ("OUTPUT must differ from INPUT");

    return { true, {} };
}
