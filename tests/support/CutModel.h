#pragma once

#include <algorithm>
#include <cmath>
#include <complex>

/** The closed form of a cut band (Low Cut or High Cut), written from the design's equations
    and solved independently of the product's code: Butterworth stages in the prewarped
    s-domain, the -3 dB point found by its own bisection, and Q's extra stage blended in. */
namespace CutModel
{
constexpr double pi = 3.14159265358979323846;

/** One bilinear Butterworth stage (s^2 + sqrt2 s + 1, prewarped to `cutoffHz`). */
inline std::complex<double> stage (bool highPass, double f, double cutoffHz, double fs)
{
    const std::complex<double> s (0.0, std::tan (pi * f / fs) / std::tan (pi * cutoffHz / fs));
    return (highPass ? s * s : 1.0) / (s * s + std::sqrt (2.0) * s + 1.0);
}

struct Design
{
    bool highPass = true;
    int wholeStages = 0;
    bool partial = false;
    double mainCutoff = 0.0, partialCutoff = 0.0, extraCutoff = 0.0;
    double blend = 0.0; // share of the extra stage
    double fs = 48000.0;

    std::complex<double> at (double f) const
    {
        const auto limited = [this] (double c) { return std::clamp (c, 1.0, 0.49 * fs); };
        auto h = std::pow (stage (highPass, f, limited (mainCutoff), fs), wholeStages);

        if (partial)
            h *= stage (highPass, f, limited (partialCutoff), fs);

        return h * ((1.0 - blend) + blend * stage (highPass, f, limited (extraCutoff), fs));
    }

    double gainDb (double f) const { return 20.0 * std::log10 (std::abs (at (f))); }
};

/** A Low Cut (`lowCut` true) or High Cut at `bandHz` with the band's Q and slope. */
inline Design design (bool lowCut, double bandHz, double q, double slope, double fs)
{
    Design d;
    d.highPass = lowCut;
    d.fs = fs;

    // Slope 0 is half a stage's worth of search room: one partial stage; slope 1 is eight whole ones.
    const double x = 7.5 * slope + 0.5;
    d.wholeStages = static_cast<int> (x);
    const double fraction = x - d.wholeStages;
    d.partial = fraction > 0.001;

    // The partial stage moves from the main cutoff towards three octaves into the stop band.
    const auto partialAt = [&] (double m) {
        const double edge = lowCut ? std::max (m / 8.0, 5.0) : std::min (8.0 * m, 0.478 * fs);
        return m * std::pow (edge / m, 1.0 - fraction);
    };
    const auto levelAtBand = [&] (double m) {
        auto h = std::pow (std::abs (stage (lowCut, bandHz, std::min (m, 0.499 * fs), fs)), d.wholeStages);
        return d.partial ? h * std::abs (stage (lowCut, bandHz, std::min (partialAt (m), 0.499 * fs), fs)) : h;
    };

    // The level at the band falls as a low cut's cutoff rises (rises for a high cut).
    double lo = 0.3 * bandHz, hi = lowCut ? std::min (3.0 * bandHz, 0.45 * fs) : std::min (3.0 * bandHz, 0.478 * fs);
    const double target = std::pow (10.0, -3.0 / 20.0);

    for (int i = 0; i < 200; ++i)
    {
        const double m = std::sqrt (lo * hi);
        ((levelAtBand (m) >= target) == lowCut ? lo : hi) = m;
    }

    d.mainCutoff = std::sqrt (lo * hi);
    d.partialCutoff = d.partial ? partialAt (d.mainCutoff) : d.mainCutoff;
    // Q adds one more stage like those that make the corner, complete at Q 20.
    d.extraCutoff = d.wholeStages > 0 ? d.mainCutoff : d.partialCutoff;
    d.blend = q > 0.75 ? std::clamp (std::log (q / 0.7071) / std::log (20.0 / 0.7071), 0.0, 1.0) : 0.0;
    return d;
}
} // namespace CutModel
