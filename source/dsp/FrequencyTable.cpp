/*
 * Builds the band table once, on first use, as equal-tempered semitones from E0 to E10 tuned to A4
 * = 440 Hz. Nearest-band lookups compare log-frequency distance against that table.
 * stripDefaultBands() resolves six anchor frequencies through the lookup once and caches the
 * resulting band indices.
 */
#include "dsp/FrequencyTable.h"

#include <cmath>
#include <sstream>

namespace FrequencyTable
{
namespace
{
constexpr double a4FrequencyHz = 440.0;
constexpr int a4SemitoneFromC0 = 57;
constexpr int semitonesPerOctave = 12;
constexpr int lowestOctave = 0;
constexpr int highestOctave = 10;
} // namespace

std::string noteToString (NoteName note, int octave)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    std::ostringstream out;
    // The modulo keeps the index in range for any non-negative note value.
    out << names[static_cast<int> (note) % semitonesPerOctave] << octave;
    return out.str();
}

const BandTable& getBandTable()
{
    static const BandTable table = [] {
        BandTable t {};
        int i = 0;

        for (int octave = lowestOctave; octave <= highestOctave; ++octave)
        {
            // Octave 0 starts at E and octave 10 stops at E. That gives 8 + 9 * 12 + 5 = 121
            // entries, exactly numBands.
            const int firstNote = octave == lowestOctave ? E : C;
            const int lastNote = octave == highestOctave ? E : B;

            for (int note = firstNote; note <= lastNote; ++note)
            {
                const int semitone = semitonesPerOctave * octave + note;
                auto& entry = t[static_cast<size_t> (i++)];
                entry.note = static_cast<NoteName> (note);
                entry.octave = octave;
                // A4 is semitone 57 and gives 440 Hz. E0 is semitone 4 and gives 440 * 2^(-53/12),
                // about 20.6 Hz.
                entry.frequency = a4FrequencyHz * std::pow (2.0, (semitone - a4SemitoneFromC0) / double (semitonesPerOctave));
                entry.name = noteToString (entry.note, octave);
            }
        }

        return t;
    }();

    return table;
}

std::pair<int, double> findNearestBand (double frequencyHz)
{
    const auto& table = getBandTable();
    int best = 0;
    double bestDistance = 1.0e18;

    for (int i = 0; i < numBands; ++i)
    {
        // A ratio of 2 is 0.693 either way, so an octave above or below counts the same. The
        // strict < keeps the lower index on ties. For a non-positive input no distance beats the
        // start, so the result is band 0 with 1e18.
        const double distance = std::abs (std::log (table[static_cast<size_t> (i)].frequency / frequencyHz));

        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }

    return { best, bestDistance };
}

const std::array<int, 6>& stripDefaultBands()
{
    static const std::array<int, 6> bands = [] {
        constexpr std::array<double, 6> anchorFrequenciesHz { 60.0, 150.0, 400.0, 1000.0, 3000.0, 8000.0 };
        std::array<int, 6> result {};

        for (size_t i = 0; i < anchorFrequenciesHz.size(); ++i)
            result[i] = findNearestBand (anchorFrequenciesHz[i]).first;

        return result;
    }();

    return bands;
}
} // namespace FrequencyTable
