#pragma once

#include <array>
#include <atomic>
#include <cstddef>

/** Live spectrum of the processor's output.

    The audio thread only pushes mono samples into a ring; everything else happens on the
    message thread. One producer, one consumer, no lock: the write position is published
    with release order after the samples it covers, and read with acquire order. */
class SpectrumAnalyzer
{
public:
    static constexpr int fifoSize = 16384;

    SpectrumAnalyzer();

    /** Forgets every sample and starts over at a new sample rate. Not for the audio thread. */
    void reset (double newSampleRate);

    /** Audio thread: appends samples and publishes the new write position once. */
    void pushSamples (const float* samples, int numSamples) noexcept;

    /** Consumer side: the position up to which samples are published. */
    int getWritePosition() const noexcept { return writePosition.load (std::memory_order_acquire); }
    float getFifoSample (int index) const noexcept
    {
        return fifo[static_cast<std::size_t> (index & (fifoSize - 1))].load (std::memory_order_relaxed);
    }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    // Relaxed atomics: a slot the consumer reads may be overwritten when it falls a whole ring
    // behind, and that must be a stale value rather than a data race.
    std::array<std::atomic<float>, fifoSize> fifo {};
    std::atomic<int> writePosition { 0 };
    double sampleRate = 44100.0;
};
