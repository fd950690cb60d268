/*
 * Measures a linear system by feeding it a unit impulse and keeping one channel. Point gains come
 * from an exact DTFT of every sample. The frequency where a gain is crossed is found by bisection
 * on those gains. Sweeps zero-pad the response into a power-of-two FFT.
 */
#include "MeasuredResponse.h"

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int crossingIterations = 60;

/** In-place radix-2 FFT (size a power of two). */
void fft (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();

    // Puts the samples in bit-reversed order, stepping j through reversed indices. For n 8, i 1,
    // 2, 3 give j 4, 2, 6, and each pair is swapped only once because of i < j.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;

        for (; j & bit; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        // A negative exponent makes this the forward transform, matching the e^{-jwn} sign used by
        // at.
        const auto step = std::polar (1.0, -2.0 * pi / static_cast<double> (length));

        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0, 0.0);

            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto even = x[start + k];
                const auto odd = x[start + k + length / 2] * w;
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}
} // namespace

MeasuredResponse::MeasuredResponse (std::vector<double> samplesIn, double rate)
    : impulse (std::move (samplesIn)), sampleRate (rate)
{
}

MeasuredResponse MeasuredResponse::of (const Process& process, double rate, int length, int numChannels, int blockSize, int channel)
{
    juce::AudioBuffer<float> buffer (numChannels, length);
    buffer.clear();

    // The impulse goes on every channel at sample 0, so each channel sees the same input.
    for (int c = 0; c < numChannels; ++c)
        buffer.setSample (c, 0, 1.0f);

    // The last block may be shorter: a length of 300 in 128-sample blocks runs as 128, 128 and 44.
    for (int start = 0; start < length; start += blockSize)
    {
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), static_cast<size_t> (numChannels),
                                            static_cast<size_t> (start), static_cast<size_t> (std::min (blockSize, length - start)));
        process (block);
    }

    const float* data = buffer.getReadPointer (channel);
    return { std::vector<double> (data, data + length), rate };
}

std::complex<double> MeasuredResponse::at (double frequencyHz) const
{
    // Sum from the tail so the small late samples are not lost against the early large ones.
    const auto rotation = std::polar (1.0, 2.0 * pi * frequencyHz / sampleRate);
    std::complex<double> sum;

    for (size_t n = impulse.size(); n-- > 0;)
        sum = sum * rotation + impulse[n];

    // Horner's rule in e^{+jw} evaluated the sum of h[n] e^{+jwn}; conjugate for e^{-jwn}.
    return std::conj (sum);
}

double MeasuredResponse::gainDb (double frequencyHz) const
{
    return toDb (std::abs (at (frequencyHz)));
}

double MeasuredResponse::crossing (double fromHz, double toHz, double targetDb) const
{
    double lo = fromHz, hi = toHz;
    // Equal gains at both ends count as falling, so the search then moves towards lo.
    const bool risingTowardsHi = gainDb (hi) > gainDb (lo);

    for (int i = 0; i < crossingIterations; ++i)
    {
        const double mid = 0.5 * (lo + hi);

        // With a rising gain, a mid below the target puts the crossing above mid. Sixty halvings
        // of the linear interval leave it far below a hertz.
        if ((gainDb (mid) < targetDb) == risingTowardsHi)
            lo = mid;
        else
            hi = mid;
    }

    return 0.5 * (lo + hi);
}

int MeasuredResponse::fftSize (int minPoints) const
{
    int n = 1;

    // The size is the smallest power of two at least minPoints and the impulse length. 131072
    // samples with the default 65536 give 131072, so no samples are cut off.
    while (n < minPoints || n < static_cast<int> (impulse.size()))
        n <<= 1;

    return n;
}

std::vector<double> MeasuredResponse::spectrumDb (int minPoints) const
{
    const int n = fftSize (minPoints);
    std::vector<std::complex<double>> x (static_cast<size_t> (n));
    // The remaining entries stay zero, padding the response.
    std::copy (impulse.begin(), impulse.end(), x.begin());
    fft (x);

    // Only bins 0 to n/2 are kept, n/2 + 1 values. A bin of exactly zero gives negative infinity
    // dB.
    std::vector<double> db (static_cast<size_t> (n / 2 + 1));

    for (size_t k = 0; k < db.size(); ++k)
        db[k] = toDb (std::abs (x[k]));

    return db;
}

double MeasuredResponse::binHz (int minPoints) const
{
    // For example, 48000 Hz over 131072 points gives about 0.366 Hz per bin.
    return sampleRate / fftSize (minPoints);
}
