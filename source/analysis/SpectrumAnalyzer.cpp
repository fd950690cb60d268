#include "SpectrumAnalyzer.h"

static_assert ((SpectrumAnalyzer::fifoSize & (SpectrumAnalyzer::fifoSize - 1)) == 0, "ring indices wrap with a mask");

SpectrumAnalyzer::SpectrumAnalyzer() { reset (sampleRate); }

void SpectrumAnalyzer::reset (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& slot : fifo)
        slot.store (0.0f, std::memory_order_relaxed);

    writePosition.store (0, std::memory_order_release);
}

void SpectrumAnalyzer::pushSamples (const float* samples, int numSamples) noexcept
{
    int position = writePosition.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        fifo[static_cast<std::size_t> (position)].store (samples[i], std::memory_order_relaxed);
        position = (position + 1) & (fifoSize - 1);
    }

    writePosition.store (position, std::memory_order_release);
}
