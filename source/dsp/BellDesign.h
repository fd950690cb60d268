#pragma once

#include <array>

/** Coefficients of the high-order parametric bell (Butterworth type after Orfanidis, 2005).

    An analog order N gives one optional first-order section and N / 2 second-order sections in
    a low-pass prototype domain; every unit delay is later realised as a first-order all-pass
    with centre coefficient c0 = cos w0, which moves the response to the band's centre. */
namespace BellDesign
{
constexpr int minOrder = 1;
constexpr int maxOrder = 10;
constexpr int maxSections = maxOrder / 2;
/** Bandwidths beyond this (rad/sample, 0.95 pi) would put tan(dw / 2) out of reach. */
constexpr double maxBandwidthRadians = 2.9845130209103035;
/** Modern mode widens every bell by this factor's inverse. */
constexpr double modernBandwidthScale = 0.92;
constexpr double minQ = 0.1;

struct FirstOrder
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
};

struct SecondOrder
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

struct Coefficients
{
    double c0 = 1.0;
    bool odd = false;
    int numSections = 0;
    FirstOrder first;
    std::array<SecondOrder, maxSections> sections {};
};

/** Order N from the slope: round(9 * slope + 1), halves away from zero, limited to 1..10. */
int orderForSlope (float slope) noexcept;

/** The bell's bandwidth in rad/sample between its half-dB-gain frequencies. */
double bandwidthRadians (double centreHz, double q, double sampleRate, bool modern) noexcept;

/** What a bell's design takes from its centre, Q, order and sample rate, whatever its gain:
    worked out once while only the gain moves. */
struct Tuning
{
    double centreHz = 0.0, q = 0.0, sampleRate = 0.0;
    int order = 0;
    bool modern = false;

    double c0 = 1.0;                              // cos w0
    double tanHalfBandwidth = 0.0;                // tan (dw / 2)
    std::array<double, maxSections> poleSines {}; // sin ((2i - 1) pi / 2N) of section i

    bool isFor (double centreHz, double q, int order, double sampleRate, bool modern) const noexcept;
};

Tuning tune (double centreHz, double q, int order, double sampleRate, bool modern) noexcept;

/** The sections of a bell of `gainDb` (boost, or for a negative gain the exact inverse). */
Coefficients design (const Tuning& tuning, float gainDb) noexcept;
Coefficients design (double centreHz, double q, float gainDb, int order, double sampleRate, bool modern) noexcept;
} // namespace BellDesign
