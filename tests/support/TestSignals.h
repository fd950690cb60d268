#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Uniform white noise in [-0.5, 0.5), the same for the same seed. */
inline juce::AudioBuffer<float> noise (int channels, int length, int seed)
{
    juce::AudioBuffer<float> buffer (channels, length);
    juce::Random random (seed);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    return buffer;
}
