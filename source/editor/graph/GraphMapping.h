#pragma once

#include <juce_graphics/juce_graphics.h>

/** The graph's axes: log frequency from 20 Hz to 22 kHz across the plot, -12..+12 dB down it. */
struct GraphMapping
{
    static constexpr double minHz = 20.0, maxHz = 22000.0;
    static constexpr double log10MinHz = 1.3010299956639813; // log10 (20)
    static constexpr double log10Span = 3.0413926851582254;  // log10 (22000 / 20)
    static constexpr double dbSpan = 24.0;

    juce::Rectangle<float> plot;

    /** x of a frequency, clamped to the plot; 0 for an empty plot. */
    float freqToX (double hz) const noexcept;
    /** y of a level in dB (not clamped); 0 for an empty plot. */
    float dbToY (double db) const noexcept;

    /** The frequency at a fraction 0..1 of the axis. */
    static double frequencyAt (double fraction) noexcept;

    /** "21", "160", "990", "1.2k", "10k": two significant digits below 1 kHz, then kilohertz. */
    static juce::String roundedFreqString (double hz);
};
