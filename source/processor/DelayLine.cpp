#include "processor/DelayLine.h"

#include <algorithm>

void DelayLine::setLength (int newLength)
{
    length = std::max (newLength, 0);
    ring.assign (static_cast<size_t> (std::max (length, 1)), 0.0f);
    incoming.assign (ring.size(), 0.0f);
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

    if (numSamples < length)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float delayed = ring[static_cast<size_t> (writeIndex)];
            ring[static_cast<size_t> (writeIndex)] = samples[i];
            samples[i] = delayed;

            if (++writeIndex == length)
                writeIndex = 0;
        }

        return;
    }

    // A block at least as long as the delay: its last `length` samples become the ring, the
    // rest moves up by `length`, and the ring (oldest first) fills the front.
    const auto n = static_cast<size_t> (numSamples);
    const auto l = static_cast<size_t> (length);
    const auto w = static_cast<size_t> (writeIndex);
    std::copy (samples + (n - l), samples + n, incoming.begin());
    std::copy_backward (samples, samples + (n - l), samples + n);
    std::copy (ring.begin() + static_cast<long> (w), ring.begin() + static_cast<long> (l), samples);
    std::copy (ring.begin(), ring.begin() + static_cast<long> (w), samples + (l - w));
    std::copy (incoming.begin(), incoming.begin() + static_cast<long> (l), ring.begin());
    writeIndex = 0;
}
