#pragma once

#include <vector>

#include "processor/SorrelQuillonProcessor.h"

/** Channel 0 of a stereo processor's answer to an impulse of `level` on both channels, placed
    after `silenceBefore` samples and scaled back to unit level; host blocks of `blockSize`. */
inline std::vector<double> processorImpulse (SorrelQuillonProcessor& processor, int silenceBefore, int length,
                                             float level = 1.0f, int blockSize = 256)
{
    const int total = silenceBefore + length;
    juce::AudioBuffer<float> signal (2, total);
    signal.clear();

    if (length > 0)
        for (int c = 0; c < 2; ++c)
            signal.setSample (c, silenceBefore, level);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), 2, start, std::min (blockSize, total - start));
        processor.processBlock (view, midi);
    }

    std::vector<double> response (static_cast<size_t> (length));

    for (int i = 0; i < length; ++i)
        response[static_cast<size_t> (i)] = signal.getSample (0, silenceBefore + i) / level;

    return response;
}
