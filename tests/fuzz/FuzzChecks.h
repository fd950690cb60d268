// What every fuzz target demands after feeding the processor hostile input.
#pragma once

#include <cmath>
#include <cstdlib>

#include "processor/SorrelQuillonProcessor.h"

namespace fuzzchecks
{
constexpr double sampleRateHz = 48000.0;
constexpr int blockSamples = 64;

inline void prepare (SorrelQuillonProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (sampleRateHz, blockSamples);
    processor.prepareToPlay (sampleRateHz, blockSamples);
}

// Every parameter inside its range and the next block of a full-scale tone finite.
inline void requireSoundProcessor (SorrelQuillonProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const float v = parameter->getValue();

        if (! (v >= 0.0f && v <= 1.0f))
            std::abort();
    }

    juce::AudioBuffer<float> buffer (2, blockSamples);
    juce::MidiBuffer midi;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < blockSamples; ++i)
            buffer.setSample (c, i, std::sin (0.1f * static_cast<float> (i)));

    processor.processBlock (buffer, midi);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < blockSamples; ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                std::abort();
}
} // namespace fuzzchecks
