#pragma once

#include <juce_dsp/juce_dsp.h>

/** True when every sample of the block is a finite number: the sum of x * 0 over the block is
    0 exactly then, and NaN as soon as one sample is NaN or infinite. */
inline bool blockIsFinite (const juce::dsp::AudioBlock<float>& block) noexcept
{
    float probe = 0.0f;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const float* data = block.getChannelPointer (ch);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            probe += data[i] * 0.0f;
    }

    return probe == 0.0f;
}
