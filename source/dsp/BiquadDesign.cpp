#include "BiquadDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <complex>

#include "QuillonEngine.h"

namespace BiquadDesign
{
float gainFactor (float gainDb) noexcept
{
    return gainDb > silentGainDb ? std::pow (10.0f, 0.05f * gainDb) : 0.0f;
}

Values design (int type, double sampleRate, double frequency, double q, float gainDb) noexcept
{
    using Array = juce::dsp::IIR::ArrayCoefficients<float>;
    const float gain = gainFactor (gainDb);
    const auto f = static_cast<float> (frequency);
    const auto qf = static_cast<float> (q);

    switch (type)
    {
        case QuillonEngine::lowShelf: return Array::makeLowShelf (sampleRate, f, qf, gain);
        case QuillonEngine::highShelf: return Array::makeHighShelf (sampleRate, f, qf, gain);
        case QuillonEngine::bandPass: return Array::makeBandPass (sampleRate, f, qf);
        case QuillonEngine::highCut: return Array::makeLowPass (sampleRate, f, qf);
        case QuillonEngine::lowCut: return Array::makeHighPass (sampleRate, f, qf);
        case QuillonEngine::notch: return Array::makeNotch (sampleRate, f, qf);
        case QuillonEngine::allPass:
        {
            const float n = 1.0f / std::tan (juce::MathConstants<float>::pi * f / static_cast<float> (sampleRate));
            const float c1 = 1.0f / (1.0f + n / qf + n * n);
            const float b0 = c1 * (1.0f - n / qf + n * n);
            const float b1 = 2.0f * c1 * (1.0f - n * n);
            return { b0, b1, 1.0f, 1.0f, b1, b0 };
        }
        case QuillonEngine::bell:
        default: return Array::makePeakFilter (sampleRate, f, qf, gain);
    }
}

double magnitude (const Values& values, double frequency, double sampleRate) noexcept
{
    const double w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const auto numerator = static_cast<double> (values[0]) + static_cast<double> (values[1]) * z1 + static_cast<double> (values[2]) * z2;
    const auto denominator = static_cast<double> (values[3]) + static_cast<double> (values[4]) * z1 + static_cast<double> (values[5]) * z2;
    return std::abs (numerator / denominator);
}
} // namespace BiquadDesign
