#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

class SorrelQuillonProcessor;
class QuillonLookAndFeel;

/** What the band list and the band strip share: their writes, their type menu, their texts. */
namespace BandEdits
{
/** A gain this close to 0 dB leaves a band flat: it is not listed, not drawn as shaped, and a
    carried band may land on it. */
constexpr float flatGainDb = 0.05f;

/** What a band view shows of a band, as the display engine holds it (neutral beyond band 120). */
struct BandValues
{
    float gainDb = 0.0f, q = 0.0f, slope = 0.0f;
    int type = 0;
};

BandValues readBand (const SorrelQuillonProcessor&, int band);

/** The bands a view lists, in order: cut, notch, band-pass and all-pass bands always, the others
    when their gain is above 0.05 dB either way. Empty without a processor. */
std::vector<int> listedBands (const SorrelQuillonProcessor*);

/** One host gesture around one write, for an edit that is not part of a drag. */
void writeWithGesture (juce::RangedAudioParameter*, float value);

/** Retypes a band: its type, and the Q that goes with the new type (a third of an octave for
    Bell and Notch, 0.707 otherwise), in the parameters and the display engine. */
void applyType (SorrelQuillonProcessor&, int band, int type);

/** The eight filter types with the current one ticked, below `screenArea`; `chosen` gets the
    type picked (nothing when the menu is dismissed). */
void showTypeMenu (const QuillonLookAndFeel*, juce::Rectangle<int> screenArea, int currentType, std::function<void (int type)> chosen);

/** "440 Hz", "2.5 kHz". */
juce::String frequencyText (double hz);

/** A band's slope as its steepness, 12 to 96 dB per octave, rounded. */
int slopeDbPerOctave (float slope);
} // namespace BandEdits
