#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The 491 host parameters: IDs, names, ranges, defaults and their text conversions. */
namespace ParameterLayout
{
namespace Ids
{
inline constexpr const char* selectedBand = "selectedBand";
inline constexpr const char* active = "active";
inline constexpr const char* mix = "mix";
inline constexpr const char* eqMode = "eqMode";
inline constexpr const char* vintageConsole = "vintageConsole";
inline constexpr const char* punchySustain = "punchySustain";
inline constexpr const char* shelfDip = "shelfDip";
} // namespace Ids

inline constexpr int numGlobalParameters = 7;
inline constexpr int numParametersPerBand = 4;
inline constexpr int numParameters = numGlobalParameters + 121 * numParametersPerBand;

/** Q range offered to the user (the engine accepts a wider one). */
inline constexpr float minQ = 0.5f;
inline constexpr float maxQ = 20.0f;
/** Q whose bandwidth is one third of an octave. */
inline constexpr float defaultQ = 4.318f;
inline constexpr int defaultSelectedBand = 60;

juce::String bandGainId (int band);
juce::String bandQId (int band);
juce::String bandTypeId (int band);
juce::String bandSlopeId (int band);

juce::AudioProcessorValueTreeState::ParameterLayout create();

// Text conversions, exposed so that they can be checked on their own.
juce::String percentToText (float value);
float textToPercent (const juce::String& text);
juce::String eqModeToText (float value);
float textToEqMode (const juce::String& text);
juce::String consoleToText (float value);
float textToConsole (const juce::String& text);
juce::String gainToText (float valueDb);
float textToGain (const juce::String& text);
juce::String qToText (float q);
float textToQ (const juce::String& text);
juce::String filterTypeToText (float value);
float textToFilterType (const juce::String& text);
juce::String slopeToText (float value);
float textToSlope (const juce::String& text);
} // namespace ParameterLayout
