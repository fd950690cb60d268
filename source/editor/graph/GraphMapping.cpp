/*
 * Turns frequencies and levels into plot pixels and formats frequencies for labels. x is linear in
 * log10 of the clamped frequency, and y puts 0 dB at the plot's vertical middle with dbSpan
 * decibels across its full height.
 */
#include "editor/graph/GraphMapping.h"

#include <cmath>

namespace
{
constexpr double kiloHz = 1000.0;
constexpr double oneDecimalBelowKHz = 10.0; // 1.2k, but 10k
} // namespace

float GraphMapping::freqToX (double hz) const noexcept
{
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return 0.0f;

    // For 1 kHz: (3 - 1.301) / 3.041 is about 0.559, so the point lies a little past the middle of
    // the width.
    const double fraction = (std::log10 (juce::jlimit (minHz, maxHz, hz)) - log10MinHz) / log10Span;
    return plot.getX() + plot.getWidth() * static_cast<float> (fraction);
}

float GraphMapping::dbToY (double db) const noexcept
{
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return 0.0f;

    // With dbSpan 24, +12 dB lands on the top edge and -12 dB on the bottom, and levels beyond
    // those fall outside the plot.
    return plot.getY() + plot.getHeight() * static_cast<float> (0.5 - db / dbSpan);
}

double GraphMapping::frequencyAt (double fraction) noexcept
{
    return std::pow (10.0, log10MinHz + log10Span * fraction);
}

juce::String GraphMapping::roundedFreqString (double hz)
{
    if (hz >= kiloHz)
    {
        const double k = hz / kiloHz;

        if (k < oneDecimalBelowKHz)
            return juce::String (std::round (k * 10.0) / 10.0, 1) + "k";

        return juce::String (juce::roundToInt (k)) + "k";
    }

    if (hz <= 0.0)
        return "0";

    // Two significant digits.
    const double magnitude = std::pow (10.0, std::floor (std::log10 (hz)) - 1.0);
    // For 164 Hz the magnitude is 10^(2 - 1) = 10, round (16.4) is 16, and the result is "160".
    return juce::String (static_cast<juce::int64> (std::llround (std::round (hz / magnitude) * magnitude)));
}
