#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstddef>

/** Live spectrum of the processor's output.

    The audio thread only pushes mono samples into a ring; the analysis (window, FFT, dB and
    ballistics) runs on the message thread. One producer, one consumer, no lock: the write
    position is published with release order after the samples it covers, and read with
    acquire order. */
class SpectrumAnalyzer
{
public:
    static constexpr int fifoSize = 16384;
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;
    static constexpr int hopSize = 256;
    static constexpr float floorDb = -100.0f;
    static constexpr float ceilingDb = 6.0f;

    SpectrumAnalyzer();

    /** Forgets every sample and starts over at a new sample rate. Called by the host while
        audio is stopped; the analysis side clears its own state at its next update, so a
        reset never races an update running on the message thread. */
    void reset (double newSampleRate);

    /** Audio thread: appends samples and publishes the new write position once. */
    void pushSamples (const float* samples, int numSamples) noexcept;

    /** Message thread: analyses every full hop waiting in the ring, or lets the spectrum decay
        when none is. Returns whether anything changed. Allocates nothing. */
    bool update() noexcept;

    /** Message thread: the displayed level of each bin in dB; bin b is b * sampleRate / 4096 Hz. */
    const std::array<float, numBins>& getSmoothedDb() const noexcept { return smoothedDb; }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    /** Consumer side: the position up to which samples are published. */
    int getWritePosition() const noexcept { return writePosition.load (std::memory_order_acquire); }
    float getFifoSample (int index) const noexcept
    {
        return fifo[static_cast<std::size_t> (index & (fifoSize - 1))].load (std::memory_order_relaxed);
    }

private:
    void clearAnalysis() noexcept;
    void analyseFrame() noexcept;
    bool decay() noexcept;

    // Producer side (and reset while audio is stopped). Relaxed atomics: a slot the consumer
    // reads may be overwritten when it falls a whole ring behind, and that must be a stale
    // value rather than a data race.
    std::array<std::atomic<float>, fifoSize> fifo {};
    std::atomic<int> writePosition { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> resetGeneration { 0 };

    // Consumer side: the message thread owns all of this.
    juce::dsp::FFT fft { fftOrder };
    std::array<float, fftSize> window {};
    int readPosition = 0;
    int seenResetGeneration = 0;
    std::array<float, fftSize> frame {};
    std::array<float, 2 * fftSize> fftBuffer {};
    std::array<float, numBins> smoothedDb {};
    std::array<float, numBins> velocity {};
};
