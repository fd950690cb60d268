#pragma once

#include <array>
#include <string>
#include <utility>

/** The 121 fixed band frequencies: equal-tempered semitones E0..E10 tuned to A4 = 440 Hz. */
namespace FrequencyTable
{
/** Pitch class, 0 = C .. 11 = B. */
enum NoteName : int
{
    C = 0,
    CSharp,
    D,
    DSharp,
    E,
    F,
    FSharp,
    G,
    GSharp,
    A,
    ASharp,
    B
};

/** One band: its pitch, octave (scientific notation), centre frequency in Hz and name. */
struct BandInfo
{
    NoteName note = C;
    int octave = 0;
    double frequency = 0.0;
    std::string name;
};

inline constexpr int numBands = 121;
using BandTable = std::array<BandInfo, numBands>;

/** "C", "C#", .. "B" followed by the octave, e.g. "A4", "C#1", "E10". */
std::string noteToString (NoteName note, int octave);

/** Built once on first use, immutable afterwards; safe to read from any thread. */
const BandTable& getBandTable();

/** The band whose frequency is nearest to f on a log scale, and that distance |ln(f_i / f)|.
    Ties go to the lower band. */
std::pair<int, double> findNearestBand (double frequencyHz);

/** The six default anchor bands: nearest to 60, 150, 400, 1000, 3000 and 8000 Hz. */
const std::array<int, 6>& stripDefaultBands();
} // namespace FrequencyTable
