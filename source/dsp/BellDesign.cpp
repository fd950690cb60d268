/*
 * tune works out everything a bell needs except its gain: cos w0, tan of half the bandwidth and
 * one pole sine per second-order section. design turns such a Tuning and a dB gain into prototype
 * sections, swapping numerator and denominator for cuts. A caller can keep a Tuning and ask isFor
 * whether it still matches, so only design reruns while the gain moves; the six-argument design
 * chains both.
 */
#include "dsp/BellDesign.h"

#include <algorithm>
#include <cmath>

namespace BellDesign
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double slopeToOrderScale = 9.0; // slope 0..1 spans orders 1..10
} // namespace

int orderForSlope (float slope) noexcept
{
    // Slope 0 gives order 1, 0.5 gives round(5.5) = 6, and 1 gives 10.
    const auto order = static_cast<int> (std::round (slopeToOrderScale * static_cast<double> (slope) + 1.0));
    return std::clamp (order, minOrder, maxOrder);
}

double bandwidthRadians (double centreHz, double q, double sampleRate, bool modern) noexcept
{
    // Bandwidth is centre / Q as an angle: 1 kHz and Q 1 at 48 kHz give 2 pi / 48, about 0.131
    // rad; Q is floored at minQ.
    double bandwidth = 2.0 * pi * (centreHz / std::max (q, minQ)) / sampleRate;

    if (modern)
        bandwidth /= modernBandwidthScale;

    return std::min (bandwidth, maxBandwidthRadians);
}

bool Tuning::isFor (double centre, double quality, int n, double rate, bool modernMode) const noexcept
{
    // The order is compared after clamping, as tune stores it; order 0 marks a default Tuning that
    // matches nothing.
    return order != 0 && centreHz == centre && q == quality && order == std::clamp (n, minOrder, maxOrder) && sampleRate == rate
           && modern == modernMode;
}

Tuning tune (double centreHz, double q, int order, double sampleRate, bool modern) noexcept
{
    Tuning t;
    t.centreHz = centreHz;
    t.q = q;
    t.sampleRate = sampleRate;
    t.order = std::clamp (order, minOrder, maxOrder);
    t.modern = modern;
    t.c0 = std::cos (2.0 * pi * centreHz / sampleRate);
    t.tanHalfBandwidth = std::tan (bandwidthRadians (centreHz, q, sampleRate, modern) / 2.0);

    for (int i = 1; i <= t.order / 2; ++i)
        t.poleSines[static_cast<size_t> (i - 1)] = std::sin ((2.0 * i - 1.0) * pi / (2.0 * t.order));

    return t;
}

Coefficients design (const Tuning& tuning, float gainDb) noexcept
{
    Coefficients c;
    const int n = tuning.order;
    const bool boost = gainDb >= 0.0f;

    if (gainDb == 0.0f || n == 0)
        return c; // flat: the prototype's band-edge gain is undefined at 0 dB

    // Butterworth prototype: the band edges sit at half the dB gain (the geometric mean of
    // the peak gain and the 0 dB reference).
    const double peakGain = std::pow (10.0, std::abs (static_cast<double> (gainDb)) / 20.0);
    // This works out to peakGain, so epsilon = sqrt(peakGain): +12 dB gives a peak gain near 3.98
    // and epsilon near 2.0.
    const double edgeGainSquared = std::pow (std::sqrt (peakGain), 2.0);
    const double epsilon = std::sqrt ((peakGain * peakGain - edgeGainSquared) / (edgeGainSquared - 1.0));

    c.c0 = tuning.c0;
    const double g = std::pow (peakGain, 1.0 / n);
    const double beta = std::pow (epsilon, -1.0 / n) * tuning.tanHalfBandwidth;

    c.odd = (n % 2) != 0;
    c.numSections = n / 2;

    if (c.odd)
    {
        const double gb = g * beta;

        if (boost)
            c.first = { (gb + 1.0) / (beta + 1.0), (gb - 1.0) / (beta + 1.0), (beta - 1.0) / (beta + 1.0) };
        else
            c.first = { (beta + 1.0) / (gb + 1.0), (beta - 1.0) / (gb + 1.0), (gb - 1.0) / (gb + 1.0) };
    }

    for (int i = 1; i <= c.numSections; ++i)
    {
        const double s = tuning.poleSines[static_cast<size_t> (i - 1)];
        const double g2b2 = g * g * beta * beta;
        const double b2 = beta * beta;

        // At W = 1 the numerator sums to 4 g² beta² over a denominator of 4 beta², so each section
        // gives g², while at W = -1 both are 4 for a gain of 1; with the first-order section's g,
        // the whole bell reaches g^N = peakGain.
        const double B0 = g2b2 + 2.0 * g * s * beta + 1.0;
        const double B1 = 2.0 * (g2b2 - 1.0);
        const double B2 = g2b2 - 2.0 * g * s * beta + 1.0;
        const double A0 = b2 + 2.0 * s * beta + 1.0;
        const double A1 = 2.0 * (b2 - 1.0);
        const double A2 = b2 - 2.0 * s * beta + 1.0;

        auto& section = c.sections[static_cast<size_t> (i - 1)];

        // A cut is the exact inverse of the boost: numerator and denominator trade places.
        if (boost)
            section = { B0 / A0, B1 / A0, B2 / A0, A1 / A0, A2 / A0 };
        else
            section = { A0 / B0, A1 / B0, A2 / B0, B1 / B0, B2 / B0 };
    }

    return c;
}

Coefficients design (double centreHz, double q, float gainDb, int order, double sampleRate, bool modern) noexcept
{
    return design (tune (centreHz, q, order, sampleRate, modern), gainDb);
}
} // namespace BellDesign
