/*
 * Checks the parameter layout the host sees: the order and count of the parameters, their names,
 * ranges, defaults and version hints, the skew of the Q range, and the conversions between values
 * and text in both directions, including what unknown values and text fall back to. A single
 * processor serves the whole suite. Parameters are looked up by ID through its parameter state,
 * and the tests only read them. The static ParameterLayout helpers are also called directly, to
 * see values before the parameter snaps or clamps them.
 */
#include <gtest/gtest.h>

#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"

namespace
{
/** One processor for the whole suite: the layout is fixed, and building it takes a moment. */
class ParameterLayoutTest : public ::testing::Test
{
protected:
    // gtest calls this once before the suite's first test, and TearDownTestSuite once after its
    // last, so all tests share one processor.
    static void SetUpTestSuite() { processor = std::make_unique<SorrelQuillonProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    // If the lookup returns null, the EXPECT reports which ID was asked for.
    static juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor->getParameterState().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // An inline static member, so the fixture needs no definition outside the class.
    static inline std::unique_ptr<SorrelQuillonProcessor> processor;
};

TEST_F (ParameterLayoutTest, HostSeesAllParametersInOrder)
{
    const auto& params = processor->getParameters();
    // 491 is the 7 global parameters plus 121 bands with 4 parameters each (7 + 484).
    ASSERT_EQ (params.size(), 491);

    const char* globals[] = { "selectedBand", "active", "mix", "eqMode", "vintageConsole", "punchySustain", "shelfDip" };

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i])->getParameterID(), globals[i]);

    // Band b's parameters start at index 7 + 4b, in the order gain, Q, type, slope. For example,
    // band 2 occupies indices 15 to 18.
    for (int band = 0; band < 121; ++band)
    {
        const juce::String n (band);
        const juce::String expected[] = { "band" + n, "bandQ" + n, "bandType" + n, "bandSlope" + n };

        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (params[7 + 4 * band + k])->getParameterID(), expected[k]);
    }
}

TEST_F (ParameterLayoutTest, NamesRangesDefaultsAndVersions)
{
    struct Case
    {
        const char* id;
        const char* name;
        float start, end, defaultValue;
        int version;
    };

    // Spot checks at both ends of the band range. Band names are note names, from "E0" for band 0
    // to "E10" for band 120. Of these cases, only the slope carries version hint 2.
    const Case cases[] = {
        { "selectedBand", "Selected Band", 0.0f, 120.0f, 60.0f, 1 },
        { "active", "Active", 0.0f, 1.0f, 1.0f, 1 },
        { "mix", "Mix", 0.0f, 1.0f, 1.0f, 1 },
        { "eqMode", "EQ Mode", 0.0f, 5.0f, 0.0f, 1 },
        { "vintageConsole", "Console", 0.0f, 2.0f, 0.0f, 1 },
        { "punchySustain", "Punchy Sustain", 0.4f, 0.9f, 0.6f, 1 },
        { "shelfDip", "Shelf Dip", 0.0f, 1.0f, 0.5f, 1 },
        { "band0", "E0", -12.0f, 12.0f, 0.0f, 1 },
        { "band9", "C#1", -12.0f, 12.0f, 0.0f, 1 },
        { "bandQ53", "A4 Q", 0.5f, 20.0f, 4.318f, 1 },
        { "bandType120", "E10 Type", 0.0f, 7.0f, 0.0f, 1 },
        { "bandSlope0", "E0 Slope", 0.0f, 1.0f, 0.0f, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = param (c.id);
        EXPECT_EQ (p.getName (100), c.name);
        EXPECT_FLOAT_EQ (p.getNormalisableRange().start, c.start);
        EXPECT_FLOAT_EQ (p.getNormalisableRange().end, c.end);
        // The default is stored normalised, so it is mapped back into the real range before it is
        // compared.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), c.defaultValue, 1e-4);
        EXPECT_EQ (p.getVersionHint(), c.version);
    }
}

TEST_F (ParameterLayoutTest, QRangeGivesLowValuesMostOfTheTravel)
{
    auto& q = param ("bandQ10");

    // Expected position is ((v - 0.5) / 19.5)^0.4. For example, the default 4.318 gives about
    // 0.1958^0.4 ≈ 0.52: about a fifth of the range gets half the travel.
    for (float value : { 0.5f, 1.0f, 4.318f, 10.0f, 20.0f })
        EXPECT_NEAR (q.convertTo0to1 (value), std::pow ((value - 0.5f) / 19.5f, 0.4f), 1e-3) << value;
}

TEST_F (ParameterLayoutTest, ValueToText)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Slope text runs linearly across the three points shown: 0 reads "12 dB/oct", 0.5 reads "54",
    // 1 reads "96".
    const Case cases[] = {
        { "mix", 1.0f, "100%" },
        { "mix", 0.0f, "0%" },
        { "punchySustain", 0.6f, "60%" },
        { "shelfDip", 0.45f, "45%" },
        { "eqMode", 0.0f, "Normal" },
        { "eqMode", 1.0f, "Console" },
        { "eqMode", 2.0f, "Punchy" },
        { "eqMode", 3.0f, "Modern" },
        { "eqMode", 4.0f, "Rovedi Clean" },
        { "eqMode", 5.0f, "Rovedi Tube" },
        { "vintageConsole", 0.0f, "British" },
        { "vintageConsole", 1.0f, "American" },
        { "vintageConsole", 2.0f, "Air" },
        { "band3", -3.5f, "-3.5 dB" },
        { "band3", 0.0f, "0.0 dB" },
        { "band3", 12.0f, "12.0 dB" },
        { "bandQ3", 4.318f, "4.3" },
        { "bandQ3", 0.5f, "0.5" },
        { "bandQ3", 20.0f, "20.0" },
        { "bandType3", 0.0f, "Bell" },
        { "bandType3", 1.0f, "Low Shelf" },
        { "bandType3", 2.0f, "High Shelf" },
        { "bandType3", 3.0f, "High Cut" },
        { "bandType3", 4.0f, "Low Cut" },
        { "bandType3", 5.0f, "Notch" },
        { "bandType3", 6.0f, "Band Pass" },
        { "bandType3", 7.0f, "All Pass" },
        { "bandSlope3", 0.0f, "12 dB/oct" },
        { "bandSlope3", 0.5f, "54 dB/oct" },
        { "bandSlope3", 1.0f, "96 dB/oct" },
    };

    for (const auto& c : cases)
    {
        auto& p = param (c.id);
        // getText takes a normalised value, so each real value is converted to 0..1 first.
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 0), c.text) << c.id << " " << c.value;
    }
}

TEST_F (ParameterLayoutTest, OutOfTableValuesFallBackToTheFirstName)
{
    // 2.7 reads as index 2, not 3, so the value is not rounded to the nearest name. 9 and -1 lie
    // outside the six names and give the first one.
    EXPECT_EQ (ParameterLayout::eqModeToText (2.7f), "Punchy");
    EXPECT_EQ (ParameterLayout::eqModeToText (9.0f), "Normal");
    EXPECT_EQ (ParameterLayout::eqModeToText (-1.0f), "Normal");
    EXPECT_EQ (ParameterLayout::consoleToText (7.0f), "British");
    EXPECT_EQ (ParameterLayout::filterTypeToText (8.0f), "Bell");
    EXPECT_EQ (ParameterLayout::filterTypeToText (-1.0f), "Bell");
}

TEST_F (ParameterLayoutTest, TextToValue)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    // Unknown names such as "Loud" or "Shelf" give the first choice. A number past the end, such
    // as "9" for the three-entry console, comes back as the last choice, 2. A bare "45" or a
    // doubled "%%" still parses as a percentage.
    const Case cases[] = {
        { "mix", "45%", 0.45f },
        { "mix", "45", 0.45f },
        { "shelfDip", "30%%", 0.30f },
        // Choices read back from the names they display (any case), or from a number.
        { "eqMode", "Modern", 3.0f },
        { "eqMode", "rovedi tube", 5.0f },
        { "eqMode", "4", 4.0f },
        { "eqMode", "Loud", 0.0f },
        { "vintageConsole", "Air", 2.0f },
        { "vintageConsole", " American ", 1.0f },
        { "vintageConsole", "9", 2.0f },
        { "bandType7", "Notch", 5.0f },
        { "bandType7", "Low Cut", 4.0f },
        { "bandType7", "Shelf", 0.0f },
        { "bandQ7", "2.5", 2.5f },
        { "bandSlope7", "54 dB/oct", 0.5f },
        { "bandSlope7", "12", 0.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = param (c.id);
        // getValueForText returns a normalised value, so it is mapped back to real units before
        // comparison.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.value, 1e-4) << c.id << " '" << c.text << "'";
    }

    // Before the parameter snaps to its 0.1 dB step, the typed value is kept as typed.
    EXPECT_FLOAT_EQ (ParameterLayout::textToGain ("-4.25 dB"), -4.25f);
    // Out-of-range slopes are left for the parameter to clamp.
    EXPECT_GT (ParameterLayout::textToSlope ("200 dB/oct"), 1.0f);
    auto& slope = param ("bandSlope7");
    // Normalising through the parameter clamps the over-range slope to the top of the range, 1.
    EXPECT_FLOAT_EQ (slope.convertFrom0to1 (slope.getValueForText ("200 dB/oct")), 1.0f);
}
} // namespace
