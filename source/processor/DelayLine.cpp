#include "DelayLine.h"

#include <algorithm>

void DelayLine::setLength (int newLength)
{
    length = std::max (newLength, 0);
    ring.assign (static_cast<size_t> (std::max (length, 1)), 0.0f);
    writeIndex = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
}

void DelayLine::process (float* samples, int numSamples) noexcept
{
    if (length == 0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const float delayed = ring[static_cast<size_t> (writeIndex)];
        ring[static_cast<size_t> (writeIndex)] = samples[i];
        samples[i] = delayed;

        if (++writeIndex == length)
            writeIndex = 0;
    }
}
