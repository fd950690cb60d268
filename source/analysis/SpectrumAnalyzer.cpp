/*
 * The audio thread fills a lock-free ring through pushSamples, and the message thread calls
 * update. update first clears its own state if reset has bumped the generation, then consumes
 * every waiting 256-sample hop. Each hop runs analyseFrame on the newest 4096 samples: window,
 * FFT, dB per bin, then rise and fall ballistics into smoothedDb. With no hop waiting, decay pulls
 * live bins towards the floor so the display settles after audio stops.
 */
#include "analysis/SpectrumAnalyzer.h"

// Indices wrap with & (fifoSize - 1), which equals a modulo only for a power of two.
static_assert ((SpectrumAnalyzer::fifoSize & (SpectrumAnalyzer::fifoSize - 1)) == 0, "ring indices wrap with a mask");

namespace
{
// Ballistics per frame: peaks rise within a few frames, fall slowly with a little overshoot.
constexpr float riseShare = 0.35f;
constexpr float riseMomentum = 0.35f;
constexpr float fallShare = 0.001f;
constexpr float fallMomentum = 0.937f;
constexpr float decayStopDb = -99.0f;
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
{
    // 4-term Blackman-Harris, scaled to a mean of 1 so a full-scale sine reads about -6 dB.
    constexpr float a0 = 0.35875f, a1 = 0.48829f, a2 = 0.14128f, a3 = 0.01168f;
    const float step = juce::MathConstants<float>::twoPi / static_cast<float> (fftSize - 1);
    float sum = 0.0f;

    for (size_t i = 0; i < window.size(); ++i)
    {
        const float x = step * static_cast<float> (i);
        window[i] = a0 - a1 * std::cos (x) + a2 * std::cos (2.0f * x) - a3 * std::cos (3.0f * x);
        sum += window[i];
    }

    for (auto& w : window)
        w *= static_cast<float> (fftSize) / sum;

    clearAnalysis();
}

void SpectrumAnalyzer::reset (double newSampleRate)
{
    for (auto& slot : fifo)
        slot.store (0.0f, std::memory_order_relaxed);

    writePosition.store (0, std::memory_order_release);
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    // Bumped after the ring is zeroed; update sees the new generation and clears its analysis
    // state on the message thread, so reset never writes consumer fields.
    resetGeneration.fetch_add (1, std::memory_order_release);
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

void SpectrumAnalyzer::clearAnalysis() noexcept
{
    readPosition = 0;
    frame.fill (0.0f);
    fftBuffer.fill (0.0f);
    smoothedDb.fill (floorDb);
    velocity.fill (0.0f);
}

bool SpectrumAnalyzer::update() noexcept
{
    const int generation = resetGeneration.load (std::memory_order_acquire);
    bool changed = false;

    if (generation != seenResetGeneration)
    {
        seenResetGeneration = generation;
        clearAnalysis();
        changed = true;
    }

    bool analysed = false;

    for (;;)
    {
        // Samples not yet consumed, modulo the ring: write 100 and read 16300 give -16200 + 16384
        // = 184, less than a hop, so the loop stops.
        int available = getWritePosition() - readPosition;

        if (available < 0)
            available += fifoSize;

        if (available < hopSize)
            break;

        // The read position moves before the frame is taken, because analyseFrame reads the 4096
        // samples ending there.
        readPosition = (readPosition + hopSize) & (fifoSize - 1);
        analyseFrame();
        analysed = true;
    }

    if (analysed)
        return true;

    return decay() || changed;
}

void SpectrumAnalyzer::analyseFrame() noexcept
{
    // The newest fftSize samples ending at the read position.
    const int start = readPosition - fftSize;

    for (int i = 0; i < fftSize; ++i)
        frame[static_cast<size_t> (i)] = getFifoSample (start + i) * window[static_cast<size_t> (i)];

    std::copy (frame.begin(), frame.end(), fftBuffer.begin());
    std::fill (fftBuffer.begin() + fftSize, fftBuffer.end(), 0.0f);
    // Only the first 2048 bins are read; the mirrored half would cost as many square roots again.
    fft.performFrequencyOnlyForwardTransform (fftBuffer.data(), true);

    for (size_t b = 0; b < static_cast<size_t> (numBins); ++b)
    {
        // With the window's mean of 1, a sine of amplitude A gives about A * 2048 in its bin, so
        // dividing by 4096 reads A / 2: full scale shows near -6 dB.
        const float m = fftBuffer[b] / static_cast<float> (fftSize);
        const float target = juce::jlimit (floorDb, ceilingDb, m > 0.0f ? 20.0f * std::log10 (m) : floorDb);
        float& c = smoothedDb[b];
        float& v = velocity[b];

        // Rising, velocity chases the gap with momentum: from -100 towards -40 with v = 0, v
        // becomes 21 and c -79, then v = 39 * 0.35 + 0.35 * 21 = 21 and c -58; falling, the tiny
        // share and 0.937 momentum accelerate slowly and overshoot.
        v = target > c ? (target - c) * riseShare + riseMomentum * v : (target - c) * fallShare + fallMomentum * v;
        c = juce::jlimit (floorDb, ceilingDb, c + v);
    }
}

bool SpectrumAnalyzer::decay() noexcept
{
    bool changed = false;

    for (size_t b = 0; b < static_cast<size_t> (numBins); ++b)
    {
        float& c = smoothedDb[b];
        float& v = velocity[b];

        if (c <= floorDb && v == 0.0f)
            continue;

        v = (floorDb - c) * fallShare + fallMomentum * v;
        c += v;

        if (c < decayStopDb)
        {
            c = floorDb;
            v = 0.0f;
        }

        changed = true;
    }

    return changed;
}
