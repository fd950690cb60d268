/*
 * Tests MatchedBellDesigner from four sides: analogMagnitude's prototype bell, design's fits
 * against that prototype, the reasons design and pairIntoBiquads give when they fail, and
 * pairIntoBiquads factoring a product of known sections back into biquads. worstErrorDb measures a
 * fit's largest dB gap to the prototype on a log grid. largestPoleRadius finds each section's
 * poles from its denominator, so the tests can check that fits are stable.
 */
#include <gtest/gtest.h>

#include "dsp/MatchedBellDesigner.h"

namespace
{
constexpr double pi = 3.14159265358979323846;

TEST (AnalogPrototype, HasTheGainAtTheCentreHalfOfItAtTheEdgesAndNothingFarAway)
{
    const double fs = 48000.0, f0 = 1000.0, q = 4.318;
    // The band edges of the analog bell: w^2 - w0^2 = +-(w0 / Q) w.
    const double half = 1.0 / (2.0 * q);
    // For Q 4.318, half ≈ 0.1158, which puts the edges near 890.9 Hz and 1122.5 Hz; their product
    // is exactly f0 squared, so f0 is their geometric mean.
    const double lowerEdge = f0 * (std::sqrt (1.0 + half * half) - half);
    const double upperEdge = f0 * (std::sqrt (1.0 + half * half) + half);

    for (float gain : { 12.0f, 3.0f, -6.0f })
    {
        for (int order : { 1, 4, 10 })
        {
            SCOPED_TRACE (::testing::Message() << gain << " dB, order " << order);
            // g is the linear gain, and sqrt(g) is half the dB gain; for 12 dB, g ≈ 3.981 and the
            // edges sit at about 1.995 (6 dB), for each order tested.
            const double g = std::pow (10.0, gain / 20.0);
            EXPECT_NEAR (MatchedBellDesigner::analogMagnitude (f0, fs, f0, q, gain, order), g, 1e-9);
            EXPECT_NEAR (MatchedBellDesigner::analogMagnitude (lowerEdge, fs, f0, q, gain, order), std::sqrt (g), 1e-9);
            EXPECT_NEAR (MatchedBellDesigner::analogMagnitude (upperEdge, fs, f0, q, gain, order), std::sqrt (g), 1e-9);
            // Two decades below f0, and at DC, the bell must be within 1e-3 of unity.
            EXPECT_NEAR (MatchedBellDesigner::analogMagnitude (f0 / 100.0, fs, f0, q, gain, order), 1.0, 1e-3);
            EXPECT_NEAR (MatchedBellDesigner::analogMagnitude (0.0, fs, f0, q, gain, order), 1.0, 1e-3);
        }
    }

    // A cut is the reciprocal of the boost.
    EXPECT_NEAR (MatchedBellDesigner::analogMagnitude (1200.0, fs, f0, q, -9.0f, 3) * MatchedBellDesigner::analogMagnitude (1200.0, fs, f0, q, 9.0f, 3),
                 1.0, 1e-12);
}

/** Largest error in dB against the prototype on a log grid of 2000 points from 40 Hz to 0.45 fs. */
double worstErrorDb (const MatchedDesignResult& r, double fs, double f0, double q, float gain, int order)
{
    double worst = 0.0;

    for (int l = 0; l < 2000; ++l)
    {
        // l = 0 gives 40 Hz and l = 1999 gives 0.45 fs (21600 Hz at 48 kHz), spaced evenly on a
        // log scale.
        const double f = 40.0 * std::pow (0.45 * fs / 40.0, l / 1999.0);
        const double have = MatchedBellDesigner::cascadeMagnitude (r.biquads.data(), r.count, f, fs);
        // The dB of the ratio is the difference between the two responses in dB; its absolute
        // value counts overshoot and undershoot alike.
        worst = std::max (worst, std::abs (20.0 * std::log10 (MatchedBellDesigner::analogMagnitude (f, fs, f0, q, gain, order) / have)));
    }

    return worst;
}

// Finds the poles of each section as the roots of z^2 + a1 z + a2. All of them lie inside the unit
// circle exactly when the largest radius is below 1.
double largestPoleRadius (const MatchedDesignResult& r)
{
    double largest = 0.0;

    for (int i = 0; i < r.count; ++i)
    {
        const auto& b = r.biquads[static_cast<size_t> (i)];
        // The complex square root handles a negative discriminant, which gives a conjugate pair
        // with the same radius.
        const std::complex<double> disc = std::sqrt (std::complex<double> (b.a1 * b.a1 - 4.0 * b.a2));
        largest = std::max ({ largest, std::abs ((-b.a1 + disc) / 2.0), std::abs ((-b.a1 - disc) / 2.0) });
    }

    return largest;
}

TEST (MatchedBellDesigner, AcceptedFitsFollowThePrototypeEverywhereAndAreStable)
{
    struct Case
    {
        double fs, f0Ratio;
        float gain;
        double q;
        int order;
    };
    // f0 is given as a fraction of fs, so 0.45 at 48 kHz means 21600 Hz, close to Nyquist.
    const Case cases[] = {
        { 48000.0, 10000.0 / 48000.0, 12.0f, 4.318, 1 }, // the 10 kHz example: four biquads
        { 48000.0, 10000.0 / 48000.0, 12.0f, 4.318, 5 }, // order 5 and up: six
        { 44100.0, 0.07, -12.0f, 0.5, 10 },
        { 44100.0, 0.25, 6.0f, 2.0, 4 },
        { 44100.0, 0.45, -3.0f, 8.0, 1 },
        { 48000.0, 0.1, 1.0f, 20.0, 1 },
        { 48000.0, 0.35, -9.0f, 1.0, 7 },
        { 48000.0, 0.45, 12.0f, 0.7, 10 },
        { 96000.0, 0.07, 9.0f, 4.318, 3 },
        { 96000.0, 0.2, -6.0f, 20.0, 2 },
        { 96000.0, 0.45, 3.0f, 2.0, 6 },
    };

    MatchedBellDesigner designer;
    int accepted = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.fs << " Hz, f0 " << c.f0Ratio * c.fs << ", " << c.gain << " dB, Q " << c.q << ", order " << c.order);
        const double f0 = c.f0Ratio * c.fs;
        const auto r = designer.design (c.fs, f0, c.q, c.gain, c.order);

        // Rejected fits are skipped here, but the count check after the loop still fails the test
        // if any case was rejected.
        if (! r.ok)
            continue;

        ++accepted;
        // Orders up to 4 expect four biquads, and higher orders expect six.
        EXPECT_EQ (r.count, c.order <= 4 ? 4 : 6);
        EXPECT_LE (worstErrorDb (r, c.fs, f0, c.q, c.gain, c.order), 0.25);
        // Requiring a pole radius below 0.999 leaves a margin inside the unit circle, not just
        // stability.
        EXPECT_LT (largestPoleRadius (r), 0.999);
    }

    // These cases sit well inside the range where fits succeed.
    EXPECT_EQ (accepted, static_cast<int> (std::size (cases)));
}

TEST (MatchedBellDesigner, FailuresSayWhy)
{
    MatchedBellDesigner designer;

    // A flat target makes every pole column the negative of a zero column: singular.
    const auto flat = designer.design (48000.0, 10000.0, 4.318, 0.0f, 3);
    EXPECT_FALSE (flat.ok);
    // STREQ compares the text of reason, not the pointer.
    EXPECT_STREQ (flat.reason, "qr-singular");
    // A failed design reports no biquads.
    EXPECT_EQ (flat.count, 0);

    // A narrow, steep boost at 0.07 fs whose first solve puts a pole on the unit circle.
    const auto steep = designer.design (44100.0, 3135.96, 20.0, 6.0f, 4);
    EXPECT_FALSE (steep.ok);
    EXPECT_STREQ (steep.reason, "unstable-pole");

    // Coefficients that are not numbers cannot be factored.
    std::array<MatchedBellDesigner::Biquad, MatchedBellDesigner::maxBiquads> out {};
    // Both polynomials have 9 coefficients for degree 8, the degree that gives four biquads in the
    // pairing test below; one NaN is enough to make the pairing report zero sections.
    const double numerator[] = { 1.0, std::numeric_limits<double>::quiet_NaN(), 0.5, 0.1, 0.0, 0.0, 0.0, 0.0, 0.0 };
    const double denominator[] = { 1.0, 0.1, 0.1, 0.1, 0.1, 0.0, 0.0, 0.0, 0.0 };
    EXPECT_EQ (MatchedBellDesigner::pairIntoBiquads (numerator, denominator, 8, out), 0);
}

TEST (MatchedBellDesigner, PairingFactorsAPolynomialBackIntoItsBiquads)
{
    // Four known sections multiplied out, then factored again: same response.
    const std::array<std::array<double, 3>, 4> zeros { { { 1.0, -1.6, 0.9 }, { 1.0, 0.3, 0.2 }, { 1.0, -0.5, 0.06 }, { 1.0, 1.2, 0.5 } } };
    const std::array<std::array<double, 3>, 4> poles { { { 1.0, -1.5, 0.8 }, { 1.0, 0.2, 0.3 }, { 1.0, -0.7, 0.1 }, { 1.0, 1.0, 0.4 } } };
    const double gain = 0.7;

    // Convolves the factors one after another, so the coefficient count grows 1, 3, 5, 7, 9.
    const auto multiply = [] (const std::array<std::array<double, 3>, 4>& factors) {
        std::vector<double> p { 1.0 };

        for (const auto& f : factors)
        {
            std::vector<double> next (p.size() + 2, 0.0);

            for (size_t i = 0; i < p.size(); ++i)
                for (size_t j = 0; j < 3; ++j)
                    next[i + j] += p[i] * f[j];

            p = next;
        }

        return p;
    };

    auto numerator = multiply (zeros);
    const auto denominator = multiply (poles);

    // The gain scales only the numerator, so it appears once in the overall response.
    for (auto& x : numerator)
        x *= gain;

    std::array<MatchedBellDesigner::Biquad, MatchedBellDesigner::maxBiquads> out {};
    ASSERT_EQ (MatchedBellDesigner::pairIntoBiquads (numerator.data(), denominator.data(), 8, out), 4);

    for (double f : { 50.0, 1000.0, 5000.0, 12000.0, 20000.0 })
    {
        // z1 is e^{-jw}, that is z^-1 evaluated on the unit circle at frequency f.
        const auto z1 = std::polar (1.0, -2.0 * pi * f / 48000.0);
        std::complex<double> expected (gain, 0.0);

        for (size_t k = 0; k < 4; ++k)
            expected *= (zeros[k][0] + zeros[k][1] * z1 + zeros[k][2] * z1 * z1) / (poles[k][0] + poles[k][1] * z1 + poles[k][2] * z1 * z1);

        // Only magnitude is compared, with a tolerance relative to the expected value, so the
        // sections may be paired or ordered differently as long as their product is the same.
        EXPECT_NEAR (MatchedBellDesigner::cascadeMagnitude (out.data(), 4, f, 48000.0), std::abs (expected), 1e-9 * std::abs (expected)) << f;
    }
}
} // namespace
