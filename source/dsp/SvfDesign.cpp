/*
 * Designs the SVF cascade for cut and band-pass bands. designCut turns the slope into whole
 * stages, a partial stage pushed away from the band and an optional Q-blended extra stage, then
 * bisects for the shared cutoff that puts the cascade at -3 dB at the band frequency.
 * designBandPass stacks n high-pass and then n low-pass stages, either coincident and resonant for
 * a narrow Q or a Butterworth pair spread until the lower edge sits at -3 dB, and scales the
 * centre to the band gain. Both skip the search when only the gain differs from the cached Tuning.
 */
#include "dsp/SvfDesign.h"

#include <algorithm>
#include <complex>

#include "dsp/BiquadDesign.h"

namespace SvfDesign
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double passLevelDb = -3.0;

// Slope 0.5 gives x = 7.5 × 0.5 + 0.5 = 4.25: four whole stages and a 0.25 partial stage.
constexpr double wholeStagesPerSlope = 7.5; // slope 1 adds 7.5 stages to the first half stage
constexpr double firstStageShare = 0.5;
constexpr double minFraction = 0.001; // a smaller partial stage is no stage
constexpr double extraStageMinQ = 0.75;
constexpr double logQRange = 3.342315453925933; // ln(20 / 0.7071): the extra stage is complete at Q 20
constexpr double partialStageSpreadRatio = 8.0; // a tiny partial stage sits three octaves away
constexpr double cutSearchLowRatio = 0.3;
constexpr double cutSearchHighRatio = 3.0;
constexpr double minLowCutSearchHz = 5.0;
constexpr double minLowCutSearchSpan = 1.01;
constexpr double maxLowCutSearchRatio = 0.45;  // of the sample rate
constexpr double maxHighCutRatio = 0.478;      // of the sample rate
constexpr double maxSearchCutoffRatio = 0.499; // of the sample rate
constexpr double maxStageCutoffRatio = 0.49;   // of the sample rate
constexpr double minStageCutoffHz = 1.0;
constexpr int cutSearchIterations = 30;
constexpr double minPassMagnitude = 1e-12;

constexpr double bandPassNarrowMinQ = 0.35;
constexpr double bandPassNarrowMinStageQ = 0.65;
constexpr double bandPassMaxStageQ = 60.0;
constexpr double bandPassWideMaxQ = 0.2;
constexpr double bandPassWidestHalfOctaves = 2.5; // five octaves in all
constexpr double bandPassWidestOctaves = 5.0;
constexpr double bandPassSearchMarginOctaves = 3.0;
constexpr int bandPassSearchIterations = 24;
constexpr double minBandPassCutoffHz = 5.0;
constexpr double minBandPassDamping = 0.025; // as a Q: keeps k finite
constexpr double minRatio = 1e-15;
constexpr double minCentreMagnitude = 1e-10;

// The slope index is rint(9 × slope), so slope 0 gives one stage per side and slope 1 gives eight.
int bandPassStagesPerSide (int slopeIndex)
{
    static const std::array<int, 10> kBpStagesForSlopeIdx { 1, 1, 2, 2, 3, 4, 5, 6, 7, 8 };
    return kBpStagesForSlopeIdx[static_cast<size_t> (std::clamp (slopeIndex, 0, 9))];
}

double bandPassStageQScale (int stagesPerSide)
{
    // Per-stage Q of a narrow band pass, so that n coincident stages keep the band's width.
    static const std::array<double, 9> kBpStageQ { 0.0, 0.988, 0.668, 0.537, 0.462, 0.411, 0.374, 0.346, 0.323 };
    return kBpStageQ[static_cast<size_t> (std::clamp (stagesPerSide, 0, 8))];
}

// At 48 kHz a 30 kHz request is limited to 0.49 × 48000 = 23520 Hz, and anything under 1 Hz
// becomes 1 Hz.
double limitStageCutoff (double cutoff, double sampleRate) noexcept
{
    return cutoff < minStageCutoffHz ? minStageCutoffHz : std::min (cutoff, maxStageCutoffRatio * sampleRate);
}

// Converts dB to a linear level; -6 dB gives about 0.501, and gains at or below silentGainDb mute
// the output.
double outputLevel (float gainDb) noexcept
{
    return gainDb > BiquadDesign::silentGainDb ? std::pow (10.0, 0.05 * static_cast<double> (gainDb)) : 0.0;
}
} // namespace

// Magnitude at frequency of one second-order high- or low-pass with the given Q, using the same g
// = tan(pi·cutoff/fs) prewarping as the stages. It serves only the cutoff searches and the
// normalisation.
double stageMagnitude (double cutoffHz, double frequency, bool highPass, double q, double sampleRate) noexcept
{
    const double g = std::tan (pi * cutoffHz / sampleRate);
    const double d = g * g + g / q + 1.0;
    const double a1 = 2.0 * (g * g - 1.0) / d;
    const double a2 = (1.0 - g / q + g * g) / d;

    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const auto shape = highPass ? 1.0 - 2.0 * z1 + z2 : g * g * (1.0 + 2.0 * z1 + z2);
    return std::abs ((shape / d) / (1.0 + a1 * z1 + a2 * z2));
}

void designCut (SvfCascade& svf, bool lowCut, double centreHz, double q, float slope, float gainDb, double sampleRate) noexcept
{
    const double fs = sampleRate;
    const double fc = centreHz;
    const SvfCascade::Tuning tuning { lowCut ? SvfCascade::Tuning::lowCutKind : SvfCascade::Tuning::highCutKind, fc, q, fs, slope };

    // When the tuning is unchanged, only the level is updated.
    if (svf.tuning == tuning)
    {
        svf.outputGain = outputLevel (gainDb);
        return;
    }

    svf.tuning = tuning;
    svf.lowCut = lowCut;
    svf.bandPass = false;

    // Whole stages plus one partial stage whose cutoff moves away from the band as it shrinks.
    const double x = wholeStagesPerSlope * static_cast<double> (slope) + firstStageShare;
    const int whole = static_cast<int> (x);
    const double fraction = x - whole;
    const bool partial = fraction > minFraction;
    // The clamp stops at maxStages - 1 so an extra stage still fits.
    const int designed = std::clamp (whole + (partial ? 1 : 0), 0, SvfCascade::maxStages - 1);

    double blend = 0.0;
    svf.stageCount = designed;

    // Above Q 0.75 one more stage is added, and its blend is ln(Q/butterworthQ)/ln(20/0.7071); Q 2
    // gives 1.04/3.34 ≈ 0.31.
    if (q > extraStageMinQ)
    {
        blend = std::clamp (std::log (q / butterworthQ) / logQRange, 0.0, 1.0);
        svf.stageCount = designed + 1;
    }

    svf.resonance = blend;
    // With no extra stage, resonantStage equals stageCount, which processSample reads as no extra
    // stage.
    svf.resonantStage = designed;
    svf.outputGain = outputLevel (gainDb);

    // The cutoff search spans 0.3 to 3 times the band frequency. For low cuts the span is kept at
    // or above 5 Hz, at least 1% wide and at most 0.45 fs at the top; for high cuts the top is
    // capped at 0.478 fs.
    double lo = cutSearchLowRatio * fc;
    double hi = 0.0;

    if (lowCut)
    {
        double hi0 = minLowCutSearchSpan * lo;

        if (lo <= minLowCutSearchHz)
        {
            lo = minLowCutSearchHz;
            hi0 = minLowCutSearchHz * minLowCutSearchSpan;
        }

        hi = std::max (hi0, std::min (cutSearchHighRatio * fc, maxLowCutSearchRatio * fs));
    }
    else
    {
        hi = std::min (cutSearchHighRatio * fc, maxHighCutRatio * fs);
    }

    const auto partialEdge = [&] (double m) {
        return lowCut ? std::max (m / partialStageSpreadRatio, minLowCutSearchHz)
                      : std::min (partialStageSpreadRatio * m, maxHighCutRatio * fs);
    };
    // The partial cutoff moves geometrically from m at a full stage to three octaves away at a
    // tiny one. Fraction 0.25 puts it at m × 8^0.75 ≈ 4.76m for a high cut, or m/4.76 for a low
    // cut, before limits.
    const auto partialCutoff = [&] (double m) { return m * std::pow (partialEdge (m) / m, 1.0 - fraction); };
    const auto magnitudeAtBand = [&] (double cutoff) {
        return stageMagnitude (std::min (cutoff, maxSearchCutoffRatio * fs), fc, lowCut, butterworthQ, fs);
    };

    // This is a geometric bisection towards the cutoff where the whole and partial stages together
    // are -3 dB at fc; the extra stage is left out. A passing low cut can move its cutoff up, and
    // a passing high cut can move its cutoff down.
    for (int i = 0; i < cutSearchIterations; ++i)
    {
        const double m = std::sqrt (lo * hi);
        double p = std::pow (magnitudeAtBand (m), whole);

        if (partial)
            p *= magnitudeAtBand (partialCutoff (m));

        // A product at or below 1e-12 counts as failing, so log10 never sees zero.
        const bool passes = p > minPassMagnitude && 20.0 * std::log10 (p) >= passLevelDb;

        if (passes == lowCut)
            lo = m;
        else
            hi = m;
    }

    double cutoff = std::sqrt (lo * hi);

    if (! lowCut)
        cutoff = std::min (cutoff, maxHighCutRatio * fs);

    const double partialStageCutoff = partial ? partialCutoff (cutoff) : cutoff;

    // The extra stage repeats the stages that make the corner: the whole stages, or the
    // partial stage when it is the only one. At the main cutoff of a lone partial stage it
    // would sit 1.5 octaves away and move the corner instead of steepening it.
    const double extraStageCutoff = whole > 0 ? cutoff : partialStageCutoff;

    for (int i = 0; i < svf.stageCount; ++i)
    {
        // Stages 0 to whole-1 use the main cutoff, stage whole is the partial stage when there is
        // one, and stage designed is the extra stage.
        const double designedCutoff = i == designed ? extraStageCutoff : (partial && i == whole ? partialStageCutoff : cutoff);
        const double stageCutoff = limitStageCutoff (designedCutoff, fs);
        svf.stages[static_cast<size_t> (i)].setCoefficients (std::tan (pi * stageCutoff / fs), butterworthDamping);
    }
}

void designBandPass (SvfCascade& svf, double centreHz, double q, float slope, float gainDb, double sampleRate) noexcept
{
    const double fs = sampleRate;
    const double fc = centreHz;
    const SvfCascade::Tuning tuning { SvfCascade::Tuning::bandPassKind, fc, q, fs, slope };

    // When the tuning is unchanged, the level is reapplied through the cached centre
    // normalisation.
    if (svf.tuning == tuning)
    {
        svf.outputGain = svf.centreNormalisation * outputLevel (gainDb);
        return;
    }

    svf.tuning = tuning;
    const int n = bandPassStagesPerSide (static_cast<int> (std::rint (9.0 * static_cast<double> (slope))));
    const double narrowStageQ = bandPassStageQScale (n) * q;

    double highPassCutoff = 0.0;
    double lowPassCutoff = 0.0;
    double stageQ = butterworthQ;

    // With n=2 and Q 1, the stage Q is 0.668, which is above 0.65, so the narrow design is used.
    // With n=1 and Q 0.5 the stage Q is 0.494, so the wide one is.
    if (q > bandPassNarrowMinQ && narrowStageQ >= bandPassNarrowMinStageQ)
    {
        // Narrow: coincident resonant stages on both sides.
        stageQ = std::min (narrowStageQ, bandPassMaxStageQ);
        highPassCutoff = lowPassCutoff = std::clamp (fc, minBandPassCutoffHz, maxSearchCutoffRatio * fs);
    }
    else
    {
        // Wide: a Butterworth high-pass/low-pass pair spread until the lower band edge is at -3 dB.
        const bool widest = q <= bandPassWideMaxQ;
        // The half-width is 0.5/Q octaves: Q 0.5 puts the lower edge one octave below fc, for
        // example 500 Hz for a 1 kHz band. Q at or below 0.2 uses 2.5 octaves.
        const double halfOctaves = widest ? bandPassWidestHalfOctaves : 0.5 / q;
        const double lowEdge = std::max (fc / std::pow (2.0, halfOctaves), minBandPassCutoffHz);

        // spread is the total octaves between the high-pass cutoff fc/2^(spread/2) and the
        // low-pass cutoff fc·2^(spread/2). The edge is measured relative to the response at fc.
        const auto response = [&] (double f, double spread) {
            const double h = std::pow (2.0, spread / 2.0);
            return std::pow (stageMagnitude (fc / h, f, true, butterworthQ, fs), n)
                   * std::pow (stageMagnitude (fc * h, f, false, butterworthQ, fs), n);
        };
        const auto edgeRelativeDb = [&] (double spread) {
            return 20.0 * std::log10 (std::max (response (lowEdge, spread) / std::max (response (fc, spread), minRatio), minRatio));
        };

        double halfSpread = 0.0;

        // If coincident cutoffs already keep the lower edge within 3 dB, the spread stays zero.
        // Otherwise the spread is bisected, and an edge still below -3 dB pushes it wider.
        if (edgeRelativeDb (0.0) <= passLevelDb)
        {
            double lo = 0.0;
            double hi = (widest ? bandPassWidestOctaves : 1.0 / q) + bandPassSearchMarginOctaves;

            for (int i = 0; i < bandPassSearchIterations; ++i)
            {
                const double mid = (lo + hi) / 2.0;

                if (edgeRelativeDb (mid) < passLevelDb)
                    lo = mid;
                else
                    hi = mid;
            }

            // (lo+hi)/2 is the spread, and halving it again gives the per-side offset that matches
            // h = 2^(spread/2).
            halfSpread = (lo + hi) / 4.0;
        }

        highPassCutoff = std::clamp (fc / std::pow (2.0, halfSpread), minBandPassCutoffHz, maxSearchCutoffRatio * fs);
        lowPassCutoff = std::clamp (fc * std::pow (2.0, halfSpread), minBandPassCutoffHz, maxSearchCutoffRatio * fs);
    }

    svf.stageCount = 2 * n;
    svf.lowCut = false;
    svf.bandPass = true;
    svf.resonance = 0.0;
    svf.resonantStage = -1;

    // Q is floored at 0.025, so k = 1/Q is at most 40.
    const double damping = 1.0 / std::max (stageQ, minBandPassDamping);
    const double highPassStageCutoff = limitStageCutoff (highPassCutoff, fs);
    const double lowPassStageCutoff = limitStageCutoff (lowPassCutoff, fs);

    for (int i = 0; i < 2 * n; ++i)
        svf.stages[static_cast<size_t> (i)].setCoefficients (std::tan (pi * (i < n ? highPassStageCutoff : lowPassStageCutoff) / fs), damping);

    // Normalise with the cutoffs that actually run, so the centre has exactly the band gain
    // even where the stage limit near Nyquist moved them.
    const double centre = std::pow (stageMagnitude (highPassStageCutoff, fc, true, stageQ, fs), n)
                          * std::pow (stageMagnitude (lowPassStageCutoff, fc, false, stageQ, fs), n);
    // A centre magnitude of 0.5 gives a normalisation of 2, or +6 dB. A centre at or below 1e-10
    // is left unnormalised.
    svf.centreNormalisation = centre > minCentreMagnitude ? 1.0 / centre : 1.0;
    svf.outputGain = svf.centreNormalisation * outputLevel (gainDb);
}
} // namespace SvfDesign
