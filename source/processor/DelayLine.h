#pragma once

#include <vector>

/** A fixed integer delay: a ring read before it is written. A length of 0 means no delay. */
class DelayLine
{
public:
    /** Sets the delay and clears the ring (allocates: not for the audio thread). */
    void setLength (int newLength);
    /** Zeroes the ring and rewinds, without allocating. */
    void clear() noexcept;
    void process (float* samples, int numSamples) noexcept;
    int getLength() const noexcept { return length; }

private:
    std::vector<float> ring = std::vector<float> (1, 0.0f);
    std::vector<float> incoming = std::vector<float> (1, 0.0f); // the newest samples of a long block
    int length = 0;
    int writeIndex = 0;
};
