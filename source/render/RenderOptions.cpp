/*
 * Parses the renderer's command line into RenderOptions and checks each --set against the
 * processor's ranged parameters, suggesting the nearest ID by case-insensitive edit distance when
 * one is unknown. parse walks the arguments once and accepts both "--opt value" and "--opt=value".
 * It returns at the first error and stops early for --help or --list-presets. It then resolves the
 * two positional names against the working directory and checks the output's extension and bit
 * depth. parseSetting is shared with other tools and appends to the caller's vector, so settings
 * keep the order given.
 */
#include "render/RenderOptions.h"

#include <cmath>
#include <cstdlib>

#include "dsp/FrequencyTable.h"

namespace
{
using ParseResult = RenderOptions::ParseResult;

ParseResult fail (const juce::String& message) { return { false, message }; }

// Levenshtein distance with unit costs for insertion, deletion and substitution, comparing
// characters case-insensitively and keeping only two rows of the table. For example, "bnad5"
// against "band5" is 2 (two substitutions), and "Band5" against "band5" is 0.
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
        // Column zero: turning the first i characters of a into an empty string takes i deletions.
        current[0] = i;

        for (int j = 1; j <= m; ++j)
        {
            const int substitution = previous[static_cast<size_t> (j - 1)]
                                     + (juce::CharacterFunctions::toLowerCase (a[i - 1]) == juce::CharacterFunctions::toLowerCase (b[j - 1]) ? 0 : 1);
            // Deletion, insertion, or substitution (free when the characters are equal ignoring
            // case); the cheapest wins.
            current[static_cast<size_t> (j)] = std::min ({ previous[static_cast<size_t> (j)] + 1, current[static_cast<size_t> (j - 1)] + 1, substitution });
        }

        // After the swap, previous holds row i, so the final answer is read from previous rather
        // than current.
        std::swap (previous, current);
    }

    return previous[static_cast<size_t> (m)];
}

// An exact, case-sensitive match on the parameter ID; parameters that are not ranged are never
// found.
const juce::RangedAudioParameter* findParameter (const juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
            return ranged;

    return nullptr;
}

// A strictly smaller distance is needed to replace the best, so on a tie the first parameter in
// processor order is kept. The result is empty only when the processor has no ranged parameters.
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
    // Trimmed first, because trailing spaces would otherwise count as trailing text after the
    // number.
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return false;

    char* end = nullptr;
    result = std::strtod (utf8.c_str(), &end);
    // end must reach the last byte: "6dB" stops at "d" and is refused. isfinite refuses "nan" and
    // "inf", which strtod itself accepts.
    return end == utf8.c_str() + utf8.size() && std::isfinite (result);
}

bool parseInteger (const juce::String& text, int& result)
{
    double value = 0.0;

    // Whole numbers only, so "24" and "24.0" pass and "24.5" fails; the 1e9 bound keeps the cast
    // to int in range.
    if (! parseNumber (text, value) || value != std::floor (value) || std::abs (value) > 1.0e9)
        return false;

    result = static_cast<int> (value);
    return true;
}

} // namespace

RenderOptions::ParseResult RenderOptions::parseSetting (const juce::String& text, const juce::AudioProcessor& processor, std::vector<ParameterSetting>& settings)
{
    // equals <= 0 refuses both a missing "=" (-1) and an empty ID such as "=6" (0).
    const int equals = text.indexOfChar ('=');

    if (equals <= 0)
        return fail ("--set expects ID=VALUE, got '" + text + "'");

    const auto id = text.substring (0, equals).trim();
    // Only the first "=" splits, so any later "=" stays in the value and makes it fail as a
    // number. Surrounding spaces are trimmed by parseNumber.
    const auto valueText = text.substring (equals + 1);
    const auto* parameter = findParameter (processor, id);

    if (parameter == nullptr)
    {
        // A band family with a band number past the table: name the numbers that exist.
        const auto family = id.trimCharactersAtEnd ("0123456789");

        if (family != id && juce::StringArray { "band", "bandQ", "bandType", "bandSlope" }.contains (family))
            return fail ("unknown parameter ID '" + id + "': bands are numbered " + family + "0.." + family
                         + juce::String (FrequencyTable::numBands - 1));

        return fail ("unknown parameter ID '" + id + "'; did you mean '" + nearestParameterId (processor, id) + "'?");
    }

    double parsed = 0.0;

    if (! parseNumber (valueText, parsed))
        return fail ("value of " + id + " is not a number: '" + valueText + "'");

    // Compared as the parameter stores it: "0.4" is exactly the range's single-precision 0.4.
    const auto value = static_cast<float> (parsed);
    const auto& range = parameter->getNormalisableRange();

    // The bounds are inclusive, and the value is only checked against them, not snapped to the
    // range's interval.
    if (value < range.start || value > range.end)
        return fail ("value of " + id + " is out of range: " + valueText + " (allowed " + juce::String (range.start) + " .. "
                     + juce::String (range.end) + ")");

    // Appended, not replaced: a repeated ID leaves two entries in the order given.
    settings.push_back ({ id, value });
    return { true, {} };
}

namespace
{

bool isSupportedOutput (const juce::File& file)
{
    // hasFileExtension compares ignoring case, so "OUT.WAV" is accepted too.
    return file.hasFileExtension ("wav;aif;aiff;flac");
}
} // namespace

juce::String RenderOptions::usage()
{
    // Nothing ties this text to parse: the limits it states (block 1..8192, bits 16, 24 or 32) and
    // the option list must be changed here by hand alongside the code.
    return "usage: lusk-eq-render [options] INPUT OUTPUT\n"
           "  Runs INPUT (WAV, AIFF or FLAC, mono or stereo) through LUSK EQ Rovedi into OUTPUT\n"
           "  (WAV, AIFF or FLAC by its extension) at the input's sample rate. OUTPUT is written\n"
           "  beside itself as NAME.lusk-eq-render-PID.partial and renamed into place when complete;\n"
           "  an existing OUTPUT keeps its permissions, and a link is written through to its target.\n"
           "\n"
           "options:\n"
           "  --set ID=VALUE              set a parameter in its own units (repeatable), e.g. --set band53=6\n"
           "  --state FILE                restore a saved plug-in state before processing\n"
           "  --save-state FILE           write the plug-in state after processing\n"
           "  --preset NAME|FILE          apply a preset by name (factory or user, any case), or a\n"
           "                              .wrenpreset file\n"
           "  --save-preset FILE          write the settings as a .wrenpreset file after processing\n"
           "  --list-presets              list the factory presets by category\n"
           "  --bits 16|24|32             output bit depth (32 = 32-bit float WAV); default: the input's,\n"
           "                              float or 32-bit input gives 32-bit float WAV or 24-bit AIFF/FLAC\n"
           "  --block N                   host block size, 1..8192 (default 512)\n"
           "  --no-latency-compensation   keep the plug-in's latency in the output\n"
           "  --help                      show this text\n"
           "\n"
           "order: --state is restored first, then --preset is applied, then every --set in the\n"
           "  order given; a later setting of the same parameter wins.\n"
           "\n"
           "parameters (--set ID=VALUE, in these units):\n"
           "  bandN        gain of band N (0..120), -12..12 dB; band N sits on semitone E0 + N,\n"
           "               20.6 Hz (band0) to 21.1 kHz (band120), A4 = 440 Hz is band53\n"
           "  bandQN       Q of band N, 0.5..20\n"
           "  bandTypeN    type of band N: 0 Bell, 1 Low Shelf, 2 High Shelf, 3 High Cut, 4 Low Cut,\n"
           "               5 Notch, 6 Band Pass, 7 All Pass\n"
           "  bandSlopeN   slope of band N, 0..1: bell order 1..10 (mesa), shelf stages 1..8,\n"
           "               cut steepness 12 + 84 x slope dB/oct\n"
           "  selectedBand 0..120      active   0 off, 1 on      mix   0..1 (dry..wet)\n"
           "  eqMode       0 Normal, 1 Console, 2 Punchy, 3 Modern, 4 Rovedi Clean, 5 Rovedi Tube\n"
           "  vintageConsole  0 British, 1 American, 2 Air (Console mode)\n"
           "  punchySustain   0.4..0.9 (Punchy mode)      shelfDip   0..1 (Modern mode)\n"
           "\n"
           "output: one line of JSON on success:\n"
           "  {\"sampleRate\", \"channels\", \"frames\", \"latencySamples\",\n"
           "   \"input\":  {\"format\", \"bits\", \"sampleType\" (\"integer\"|\"float\"), \"peakDbfs\", \"rmsDbfs\", \"nonFiniteSamples\"},\n"
           "   \"output\": {the same members, for the file written}}\n"
           "  Levels are over the finite samples; null means silence. nonFiniteSamples counts NaN and\n"
           "  infinite samples, which are left out of the levels.\n"
           "\n"
           "exit codes:\n"
           "  0  every requested file was written completely\n"
           "  1  a file could not be read or written (nothing was replaced; the message says why)\n"
           "  2  the command line is wrong (nothing was read or written)\n";
}

RenderOptions::ParseResult RenderOptions::parse (const juce::StringArray& args, const juce::AudioProcessor& processor, RenderOptions& options)
{
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        // A copy, because arg may be cut down to the option name below; args[i] keeps the whole
        // text for positionals.
        auto arg = args[i];
        juce::String inlineValue;
        bool hasInlineValue = false;

        // Only "--" options are split at "=", so a positional file name containing "=" stays
        // whole. The split is at the first "=", so "--set=band5=6" gives the value "band5=6".
        if (arg.startsWith ("--") && arg.containsChar ('='))
        {
            inlineValue = arg.fromFirstOccurrenceOf ("=", false, false);
            arg = arg.upToFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        // Uses the inline value when there is one; otherwise it consumes the next argument by
        // advancing i, so that argument is never examined again as an option or a positional. An
        // inline value may be empty, as in "--state=".
        const auto takeValue = [&] (juce::String& value) -> bool {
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

        // Help and the preset list return at once: later arguments are ignored and the positional
        // checks are skipped, while errors in earlier arguments have already returned.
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

        // Takes no value; "--no-latency-compensation=x" splits to the same name and its inline
        // value is ignored.
        if (arg == "--no-latency-compensation")
        {
            options.compensateLatency = false;
        }
        else if (arg == "--set")
        {
            if (! takeValue (value))
                return fail ("--set needs ID=VALUE");

            // Each setting is checked as it is met, so the first bad one ends parsing.
            if (auto result = parseSetting (value, processor, options.settings); ! result.ok)
                return result;
        }
        else if (arg == "--state" || arg == "--save-state")
        {
            // Relative names resolve against the working directory; getChildFile keeps an absolute
            // path as it is.
            if (! takeValue (value) || value.isEmpty())
                return fail (arg + " needs a file name");

            (arg == "--state" ? options.stateFile : options.saveStateFile) = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (arg == "--preset")
        {
            // Stored as given rather than resolved to a file, since it may be a preset name; text
            // that is only whitespace is refused.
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

    // Exactly two names, INPUT then OUTPUT; a value consumed by an option is never counted here.
    if (positional.size() != 2)
        return fail ("expected INPUT and OUTPUT, got " + juce::String (positional.size()) + " file name(s)");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    options.input = cwd.getChildFile (positional[0]);
    options.output = cwd.getChildFile (positional[1]);

    // Only OUTPUT's extension is checked here; INPUT's format is found when it is opened.
    if (! isSupportedOutput (options.output))
        return fail ("OUTPUT must end in .wav, .aif, .aiff or .flac: " + options.output.getFullPathName());

    // 32 bits means float, which only a .wav OUTPUT takes.
    if (options.bits == 32 && ! options.output.hasFileExtension ("wav"))
        return fail ("--bits 32 (float) needs a .wav OUTPUT");

    return { true, {} };
}
