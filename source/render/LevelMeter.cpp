/*
 * Accumulates the peak, the sum of squares and the sample counts over every block passed to add,
 * then turns them into dBFS JSON members. RMS is the square root of the mean over the finite
 * samples only.
 */
#include "render/LevelMeter.h"

#include <cmath>

void LevelMeter::add (const juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* data = buffer.getReadPointer (channel, start);

        for (int i = 0; i < numSamples; ++i)
        {
            const double x = data[i];

            if (! std::isfinite (x))
            {
                ++nonFiniteCount;
                continue;
            }

            peak = std::max (peak, std::abs (x));
            sumOfSquares += x * x;
            ++finiteCount;
        }
    }
}

juce::String LevelMeter::toJsonMembers() const
{
    // A level of 0.5 gives 20·log10(0.5) ≈ -6.02. Zero, which also covers silence and no finite
    // sample at all, becomes null.
    const auto toDb = [] (double linear) { return linear > 0.0 ? juce::String (20.0 * std::log10 (linear), 2) : juce::String ("null"); };
    const double rms = finiteCount > 0 ? std::sqrt (sumOfSquares / static_cast<double> (finiteCount)) : 0.0;
    return "\"peakDbfs\":" + toDb (peak) + ",\"rmsDbfs\":" + toDb (rms) + ",\"nonFiniteSamples\":" + juce::String (nonFiniteCount);
}
