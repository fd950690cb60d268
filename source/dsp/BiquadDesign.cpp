/*
 * Turns a filter-type code, a frequency, a Q and a dB gain into the six raw values {b0, b1, b2,
 * a0, a1, a2} of one biquad. Most types come from JUCE's ArrayCoefficients factories; the all-pass
 * is worked out here. gainFactor converts the dB gain to a linear one first.
 */
#include "dsp/BiquadDesign.h"

#include <juce_dsp/juce_dsp.h>

#include "dsp/BandCodes.h"

namespace BiquadDesign
{
float gainFactor (float gainDb) noexcept
{
    // For example, -6 dB gives 10^-0.3, about 0.501. A gain of -100 dB or lower returns exactly 0
    // rather than 1e-5.
    return gainDb > silentGainDb ? std::pow (10.0f, 0.05f * gainDb) : 0.0f;
}

Values design (int type, double sampleRate, double frequency, double q, float gainDb) noexcept
{
    using Array = juce::dsp::IIR::ArrayCoefficients<float>;
    // Only the two shelves and the peak use the gain; the other types ignore it.
    const float gain = gainFactor (gainDb);
    const auto f = static_cast<float> (frequency);
    const auto qf = static_cast<float> (q);

    switch (type)
    {
        case BandCodes::lowShelf: return Array::makeLowShelf (sampleRate, f, qf, gain);
        case BandCodes::highShelf: return Array::makeHighShelf (sampleRate, f, qf, gain);
        case BandCodes::bandPass: return Array::makeBandPass (sampleRate, f, qf);
        case BandCodes::highCut: return Array::makeLowPass (sampleRate, f, qf);
        case BandCodes::lowCut: return Array::makeHighPass (sampleRate, f, qf);
        case BandCodes::notch: return Array::makeNotch (sampleRate, f, qf);
        case BandCodes::allPass:
        {
            // n is cot(pi f / fs). The numerator {b0, b1, 1} is the denominator {1, b1, b0}
            // reversed, which keeps the magnitude at 1 at every frequency. For example, f = fs/4
            // gives n = 1, so b1 = 0 and b0 = 1/q / (2 + 1/q) with the sign flipped.
            const float n = 1.0f / std::tan (juce::MathConstants<float>::pi * f / static_cast<float> (sampleRate));
            const float c1 = 1.0f / (1.0f + n / qf + n * n);
            const float b0 = c1 * (1.0f - n / qf + n * n);
            const float b1 = 2.0f * c1 * (1.0f - n * n);
            return { b0, b1, 1.0f, 1.0f, b1, b0 };
        }
        case BandCodes::bell:
        // Codes that match no case fall through to the same peak design as bell.
        default: return Array::makePeakFilter (sampleRate, f, qf, gain);
    }
}
} // namespace BiquadDesign
