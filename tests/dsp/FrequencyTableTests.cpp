/*
 * Checks the static semitone band table and its lookups. The table must hold 121 equal-tempered
 * semitones from E0 to E10, with sharp-only names and note and octave indices consistent with each
 * index. findNearestBand must pick the nearest band on a log scale, clamp out-of-range input, and
 * give ties to the lower band. The default strip anchor bands are checked last.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/FrequencyTable.h"

namespace
{
// Shared reference used by every test below.
const auto& table = FrequencyTable::getBandTable();

TEST (FrequencyTable, HoldsTheSemitonesFromE0ToE10)
{
    // Ten octaves of 12 semitones plus the closing E10 give 121 entries.
    ASSERT_EQ (table.size(), 121u);

    struct Case
    {
        int band;
        const char* name;
        double frequencyHz;
    };
    const Case cases[] = {
        { 0, "E0", 20.602 },
        { 7, "B0", 30.868 },
        { 8, "C1", 32.703 },
        { 9, "C#1", 34.648 },
        { 53, "A4", 440.000 },
        { 67, "B5", 987.767 },
        { 100, "G#8", 6644.875 },
        { 119, "D#10", 19912.127 },
        { 120, "E10", 21096.164 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.band);
        EXPECT_EQ (table[static_cast<size_t> (c.band)].name, c.name);
        EXPECT_NEAR (table[static_cast<size_t> (c.band)].frequency, c.frequencyHz, 0.0005);
    }

    // Exact equality, not EXPECT_NEAR: every other frequency is derived from this one.
    EXPECT_EQ (table[53].frequency, 440.0); // the tuning reference is exact
}

TEST (FrequencyTable, EntriesAreOneSemitoneApartWithConsistentNotesAndOctaves)
{
    const double semitone = std::pow (2.0, 1.0 / 12.0);

    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (i);
        // Band 0 is E, four semitones above C0. For example, band 53 gives 57: note 9, octave 4,
        // which is A4.
        const int semitoneFromC0 = static_cast<int> (i) + 4;
        EXPECT_EQ (table[i].note, semitoneFromC0 % 12);
        EXPECT_EQ (table[i].octave, semitoneFromC0 / 12);
        // Names use sharps only and contain no spaces.
        EXPECT_EQ (table[i].name.find ('b'), std::string::npos);
        EXPECT_EQ (table[i].name.find (' '), std::string::npos);

        if (i > 0)
        {
            // Neighbouring bands must have a ratio of 2^(1/12) within 1e-12, so no rounding builds
            // up along the table.
            EXPECT_NEAR (table[i].frequency / table[i - 1].frequency, semitone, 1e-12);
        }
    }
}

TEST (FrequencyTable, NoteNamesUseSharpsAndPlainOctaveDigits)
{
    EXPECT_EQ (FrequencyTable::noteToString (FrequencyTable::CSharp, 1), "C#1");
    EXPECT_EQ (FrequencyTable::noteToString (FrequencyTable::ASharp, 10), "A#10");
    EXPECT_EQ (FrequencyTable::noteToString (FrequencyTable::C, 0), "C0");
}

TEST (FrequencyTable, NearestBandOnALogScale)
{
    struct Case
    {
        double frequencyHz;
        int band;
    };
    // Out-of-range input is clamped: 1 Hz maps to band 0 and 100 kHz maps to band 120.
    const Case cases[] = { { 440.0, 53 }, { 1.0, 0 }, { 100000.0, 120 }, { 1000.0, 67 }, { 20.0, 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (FrequencyTable::findNearestBand (c.frequencyHz).first, c.band) << c.frequencyHz;

    // The second value is 0 when the frequency lands exactly on a band.
    EXPECT_EQ (FrequencyTable::findNearestBand (440.0).second, 0.0);
}

TEST (FrequencyTable, MidpointsSplitBetweenNeighboursAndTiesGoLow)
{
    for (size_t band = 0; band + 1 < table.size(); ++band)
    {
        SCOPED_TRACE (band);
        const double lower = table[band].frequency;
        const double upper = table[band + 1].frequency;
        // The geometric mean is equally far from both neighbours on a log scale, and the 1e-9
        // relative nudge decides which side wins.
        const double midpoint = std::sqrt (lower * upper);
        constexpr double nudge = 1.0e-9;

        EXPECT_EQ (FrequencyTable::findNearestBand (midpoint * (1.0 - nudge)).first, static_cast<int> (band));
        EXPECT_EQ (FrequencyTable::findNearestBand (midpoint * (1.0 + nudge)).first, static_cast<int> (band + 1));

        // Where the two distances come out identical in floating point, the lower band wins.
        if (std::abs (std::log (lower / midpoint)) == std::abs (std::log (upper / midpoint)))
        {
            EXPECT_EQ (FrequencyTable::findNearestBand (midpoint).first, static_cast<int> (band));
        }
    }
}

TEST (FrequencyTable, DefaultAnchorBands)
{
    // Band 67 is B5 (987.767 Hz) from the table case above.
    const std::array<int, 6> expected { 19, 34, 51, 67, 86, 103 };
    EXPECT_EQ (FrequencyTable::stripDefaultBands(), expected);
}
} // namespace
