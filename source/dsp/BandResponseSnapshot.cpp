#include "dsp/BandResponseSnapshot.h"

#include <complex>

#include "dsp/BandCodes.h"
#include "dsp/BellDesign.h"
#include "dsp/MatchedBellDesigner.h"

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double minResonance = 0.001;

using Complex = std::complex<double>;

Complex svfStageResponse (const SvfCascade::Stage& stage, bool highPass, Complex z1) noexcept
{
    const auto& c = stage.channels[0];
    const double g = c.g, k = c.k;
    const double d = g * g + k * g + 1.0;
    const Complex z2 = z1 * z1;
    const Complex denominator = 1.0 + (2.0 * (g * g - 1.0) / d) * z1 + ((1.0 - k * g + g * g) / d) * z2;
    const Complex numerator = highPass ? (1.0 - 2.0 * z1 + z2) / d : g * g * (1.0 + 2.0 * z1 + z2) / d;
    return numerator / denominator;
}
} // namespace

double BandResponseSnapshot::getMagnitudeAtFrequency (double f) const noexcept
{
    if (neutral)
        return 1.0;

    const Complex z1 = std::polar (1.0, -2.0 * pi * f / sampleRate);

    if ((type == BandCodes::bell || type == BandCodes::notch) && hpeqActive)
    {
        // A bell that plays its matched design sounds like the analog prototype it was fitted
        // to; one that plays the bilinear design is drawn as such.
        if (hpeq.matchedActive && type == BandCodes::bell)
            return MatchedBellDesigner::analogMagnitude (f, sampleRate, frequency, q, gain, BellDesign::orderForSlope (slope));

        // Every unit delay becomes the all-pass W = z^-1 (c0 - z^-1) / (1 - c0 z^-1).
        const double c0 = hpeq.first.firstDelay.c0[0];
        const Complex w = z1 * (c0 - z1) / (1.0 - c0 * z1);
        double m = 1.0;

        if (hpeq.odd)
        {
            const auto& s = hpeq.first;
            m *= std::abs ((s.b0[0] + s.b1[0] * w) / (1.0 + s.a1[0] * w));
        }

        for (int i = 0; i < hpeq.numSections; ++i)
        {
            const auto& s = hpeq.sections[static_cast<size_t> (i)];
            m *= std::abs ((s.b0[0] + s.b1[0] * w + s.b2[0] * w * w) / (1.0 + s.a1[0] * w + s.a2[0] * w * w));
        }

        return m;
    }

    if ((type == BandCodes::highCut || type == BandCodes::lowCut || type == BandCodes::bandPass) && svf.stageCount > 0)
    {
        const bool bandPass = type == BandCodes::bandPass;
        const double r = svf.resonance;
        const bool extra = ! bandPass && r > minResonance && svf.resonantStage < svf.stageCount;
        const int regular = extra ? svf.stageCount - 1 : svf.stageCount;
        double m = 1.0;

        for (int i = 0; i < regular; ++i)
        {
            const bool highPass = bandPass ? i < svf.stageCount / 2 : svf.lowCut;
            m *= std::abs (svfStageResponse (svf.stages[static_cast<size_t> (i)], highPass, z1));
        }

        // The audio path blends the signals before and after the extra stage, so the drawing
        // blends the complex responses: a blend of magnitudes would miss the phase and show
        // up to several dB more than is heard around the cutoff.
        if (extra)
            m *= std::abs ((1.0 - r) + r * svfStageResponse (svf.stages[static_cast<size_t> (regular)], svf.lowCut, z1));

        return m * svf.outputGain;
    }

    double m = 1.0;

    for (int i = 0; i < stageCoefficientCount; ++i)
        if (const auto& c = stageCoefficients[static_cast<size_t> (i)])
            m *= c->getMagnitudeForFrequency (juce::jlimit (0.0, 0.5 * sampleRate, f), sampleRate);

    return m;
}
