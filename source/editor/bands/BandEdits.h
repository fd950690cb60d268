#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class QuillonLookAndFeel;

/** What the band list and the band strip share: their type menu and their texts. */
namespace BandEdits
{
/** The eight filter types with the current one ticked, below `screenArea`; `chosen` gets the
    type picked (nothing when the menu is dismissed). */
void showTypeMenu (const QuillonLookAndFeel*, juce::Rectangle<int> screenArea, int currentType, std::function<void (int type)> chosen);

/** "440 Hz", "2.5 kHz". */
juce::String frequencyText (double hz);

/** A band's slope as its steepness, 12 to 96 dB per octave, rounded. */
int slopeDbPerOctave (float slope);
} // namespace BandEdits
