#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Peak and RMS over every channel and sample seen, for the renderer's JSON summary. Samples
    that are not finite numbers are counted apart and left out of both levels. */
class LevelMeter
{
public:
    void add (const juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;

    /** "peakDbfs":…,"rmsDbfs":…,"nonFiniteSamples":N as JSON members; a level is null when no
        finite sample was above zero (silence has no level in dB, and JSON has no -infinity). */
    juce::String toJsonMembers() const;

private:
    double peak = 0.0;
    double sumOfSquares = 0.0;
    juce::int64 finiteCount = 0;
    juce::int64 nonFiniteCount = 0;
};
