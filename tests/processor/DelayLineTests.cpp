/*
 * Checks that DelayLine shifts a ramp of 1 to 1000 by exactly its length, with zeros before it,
 * however the signal is split into blocks.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "processor/DelayLine.h"

TEST (DelayLine, DelaysExactlyWhateverTheBlockSizes)
{
    for (int delay : { 0, 1, 4, 7 })
    {
        DelayLine line;
        line.setLength (delay);
        std::vector<float> signal (1000);
        std::iota (signal.begin(), signal.end(), 1.0f);
        auto output = signal;

        // Blocks shorter, equal and longer than the delay, in a varying pattern.
        const int sizes[] = { 1, 3, 4, 5, 7, 64, 2, 9 };
        size_t start = 0;

        // The eight sizes repeat, and the last block is cut to what is left, so start lands
        // exactly on 1000.
        for (int i = 0; start < output.size(); ++i)
        {
            const auto n = std::min (static_cast<size_t> (sizes[i % 8]), output.size() - start);
            line.process (output.data() + start, static_cast<int> (n));
            start += n;
        }

        // For example, with delay 4, output[0..3] must be 0 and output[4] must equal signal[0],
        // which is 1.
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], i >= static_cast<size_t> (delay) ? signal[i - static_cast<size_t> (delay)] : 0.0f) << delay << ":" << i;
    }
}
