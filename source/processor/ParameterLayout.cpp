/*
 * Builds the host parameter layout and the text conversions its parameters use. The global
 * parameters come first, then four per band (gain, Q, type, slope), with IDs made by the bandXxxId
 * helpers. Choice-like settings are floats stepped by 1: their value is truncated to an index into
 * a name list, and text is turned back into an index through textToChoice.
 */
#include "processor/ParameterLayout.h"

#include "dsp/FrequencyTable.h"
#include "dsp/QuillonEngine.h"

namespace ParameterLayout
{
namespace
{
constexpr int slopeVersion = 2; // the slope parameters arrived in the second parameter version
constexpr int baseVersion = 1;
constexpr float qSkew = 0.4f; // gives the low Q values most of the control's travel
constexpr float minSlopeDbPerOct = 12.0f;
constexpr float slopeSpanDbPerOct = 84.0f; // 12..96 dB/oct
constexpr const char* gainSuffix = " dB";
constexpr const char* slopeSuffix = " dB/oct";

// Adapts percentToText to the (value, maximum length) signature that AudioParameterFloat expects;
// the length is ignored.
juce::String percentFromValue (float v, int) { return percentToText (v); }

// Every float parameter goes through here so that each one gets both a value-to-text and a
// text-to-value function.
std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, int version, const juce::String& name,
                                                      juce::NormalisableRange<float> range, float defaultValue,
                                                      std::function<juce::String (float, int)> toText,
                                                      std::function<float (const juce::String&)> fromText)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, version }, name, range, defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (toText)).withValueFromStringFunction (std::move (fromText)));
}

/** The index of a name in `names` (ignoring case), or the number the text starts with; 0 when
    neither fits, so that hosts can set choices by the text they display. */
float textToChoice (const juce::String& text, const juce::StringArray& names)
{
    // Worked cases with the EQ mode names: "  console " matches index 1 whatever its case, "3
    // bands" starts with a digit and gives 3, "9" is clamped to the last index 5, and "-1" or
    // "abc" falls through to 0.
    const auto trimmed = text.trim();

    for (int i = 0; i < names.size(); ++i)
        if (trimmed.equalsIgnoreCase (names[i]))
            return static_cast<float> (i);

    // getIntValue reads the leading digits, and jlimit keeps the result a valid index.
    if (trimmed.isNotEmpty() && juce::CharacterFunctions::isDigit (trimmed[0]))
        return static_cast<float> (juce::jlimit (0, names.size() - 1, trimmed.getIntValue()));

    return 0.0f;
}

const juce::StringArray& eqModeNames()
{
    static const juce::StringArray names { "Normal", "Console", "Punchy", "Modern", "Rovedi Clean", "Rovedi Tube" };
    return names;
}

const juce::StringArray& consoleNames()
{
    static const juce::StringArray names { "British", "American", "Air" };
    return names;
}

const juce::StringArray& filterTypeNames()
{
    // Built once, on first use, from the engine's own filter type names, so the text a host shows
    // and the text it sends back come from the same list.
    static const juce::StringArray names = [] {
        juce::StringArray list;
        for (int type = 0; type < QuillonEngine::numFilterTypes; ++type)
            list.add (QuillonEngine::getFilterTypeName (type));
        return list;
    }();
    return names;
}
} // namespace

juce::String bandGainId (int band) { return "band" + juce::String (band); }
juce::String bandQId (int band) { return "bandQ" + juce::String (band); }
juce::String bandTypeId (int band) { return "bandType" + juce::String (band); }
juce::String bandSlopeId (int band) { return "bandSlope" + juce::String (band); }

// Example: 0.456 becomes 45.6, which rounds to "46%".
juce::String percentToText (float value) { return juce::String (juce::roundToInt (100.0f * value)) + "%"; }

float textToPercent (const juce::String& text)
{
    // trimCharactersAtEnd removes any trailing '%' characters, so "46%" and "46" both give 0.46.
    return static_cast<float> (text.trimCharactersAtEnd ("%").getDoubleValue() / 100.0);
}

juce::String eqModeToText (float value)
{
    const int mode = static_cast<int> (value);
    // The value is truncated (2.9 gives 2), and anything outside the list shows the first name:
    // 5.0 gives "Rovedi Tube", but 6.0 gives "Normal".
    return eqModeNames()[mode >= 0 && mode < eqModeNames().size() ? mode : 0];
}

float textToEqMode (const juce::String& text) { return textToChoice (text, eqModeNames()); }

juce::String consoleToText (float value)
{
    const int console = static_cast<int> (value);
    return consoleNames()[console >= 0 && console < consoleNames().size() ? console : 0];
}

float textToConsole (const juce::String& text) { return textToChoice (text, consoleNames()); }

float textToFilterType (const juce::String& text) { return textToChoice (text, filterTypeNames()); }

juce::String gainToText (float valueDb) { return juce::String (valueDb, 1) + gainSuffix; }

float textToGain (const juce::String& text)
{
    // trimCharactersAtEnd treats " dB" as a set of characters and strips any trailing space, 'd'
    // or 'B', so "-3.5 dB" and "-3.5" both read as -3.5.
    return static_cast<float> (text.trimCharactersAtEnd (gainSuffix).getDoubleValue());
}

juce::String qToText (float q) { return juce::String (q, 1); }

float textToQ (const juce::String& text) { return static_cast<float> (text.getDoubleValue()); }

juce::String filterTypeToText (float value) { return QuillonEngine::getFilterTypeName (static_cast<int> (value)); }

juce::String slopeToText (float value)
{
    // The stored value is normalised from 0 to 1. Example: 0.5 gives 12 + 84 * 0.5 = 54, shown as
    // "54 dB/oct"; 1.0 gives 96.
    return juce::String (juce::roundToInt (minSlopeDbPerOct + slopeSpanDbPerOct * value)) + slopeSuffix;
}

float textToSlope (const juce::String& text)
{
    const double dbPerOct = text.trimCharactersAtEnd (slopeSuffix).getDoubleValue();
    // The inverse of slopeToText: "54 dB/oct" gives (54 - 12) / 84 = 0.5. The result is not
    // clamped here, so "6" gives about -0.07.
    return static_cast<float> ((dbPerOct - minSlopeDbPerOct) / slopeSpanDbPerOct);
}

juce::AudioProcessorValueTreeState::ParameterLayout create()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // A skew of 1 maps the control's travel evenly across the range.
    const auto linear = [] (float start, float end, float interval) { return juce::NormalisableRange<float> (start, end, interval, 1.0f); };

    // Parameters are added in a fixed order, and that order sets their indices in the host: the
    // globals first, then the bands.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { Ids::selectedBand, baseVersion }, "Selected Band",
                                                           0, FrequencyTable::numBands - 1, defaultSelectedBand));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { Ids::active, baseVersion }, "Active", true));
    layout.add (makeFloat (Ids::mix, baseVersion, "Mix", linear (0.0f, 1.0f, 0.01f), 1.0f, percentFromValue, textToPercent));
    // Six steps from 0 to 5, one for each EQ mode name; the console parameter below has three
    // steps for its three names.
    layout.add (makeFloat (
        Ids::eqMode, baseVersion, "EQ Mode", linear (0.0f, 5.0f, 1.0f), 0.0f,
        [] (float v, int) { return eqModeToText (v); }, textToEqMode));
    layout.add (makeFloat (
        Ids::vintageConsole, baseVersion, "Console", linear (0.0f, 2.0f, 1.0f), 0.0f,
        [] (float v, int) { return consoleToText (v); }, textToConsole));
    layout.add (makeFloat (Ids::punchySustain, baseVersion, "Punchy Sustain", linear (0.4f, 0.9f, 0.01f), 0.6f,
                           percentFromValue, textToPercent));
    layout.add (makeFloat (Ids::shelfDip, baseVersion, "Shelf Dip", linear (0.0f, 1.0f, 0.01f), 0.5f, percentFromValue, textToPercent));

    const auto& table = FrequencyTable::getBandTable();

    for (int band = 0; band < FrequencyTable::numBands; ++band)
    {
        // The band's display name comes from the frequency table as UTF-8 and is used as the
        // prefix of all four of its parameter names.
        const auto name = juce::String::fromUTF8 (table[static_cast<size_t> (band)].name.c_str());

        layout.add (makeFloat (
            bandGainId (band), baseVersion, name, linear (QuillonEngine::minGainDb, QuillonEngine::maxGainDb, 0.1f), 0.0f,
            [] (float v, int) { return gainToText (v); }, textToGain));
        // The Q range uses qSkew, unlike the linear ranges, and a step of 0.001 so that defaultQ
        // can be held exactly.
        layout.add (makeFloat (
            bandQId (band), baseVersion, name + " Q", juce::NormalisableRange<float> (minQ, maxQ, 0.001f, qSkew), defaultQ,
            [] (float v, int) { return qToText (v); }, textToQ));
        // The type is stored as a float from 0 to 7 in steps of 1, and it is truncated to a filter
        // type index when read.
        layout.add (makeFloat (
            bandTypeId (band), baseVersion, name + " Type", linear (0.0f, 7.0f, 1.0f), 0.0f,
            [] (float v, int) { return filterTypeToText (v); }, textToFilterType));
        // Only the slope parameters carry slopeVersion; every other parameter uses baseVersion.
        layout.add (makeFloat (
            bandSlopeId (band), slopeVersion, name + " Slope", linear (0.0f, 1.0f, 0.01f), 0.0f,
            [] (float v, int) { return slopeToText (v); }, textToSlope));
    }

    return layout;
}
} // namespace ParameterLayout
