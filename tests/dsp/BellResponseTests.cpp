/*
 * Checks the bell band (and the notch built on it) by measuring the frequency response of an
 * engine set up through EngineRig. A table of sample rates, bands, gains, Q values, slopes and
 * modes is checked against closed-form values: the centre gain, the spacing of the half-dB band
 * edges and where they sit around the centre. Further tests check how each mode and console
 * flavour changes the Q that is heard, that a boost followed by the same cut is flat, that gains
 * up to 0.1 dB are bypassed exactly, and that a notch ignores its gain.
 */
#include <gtest/gtest.h>

#include "support/EngineRig.h"
#include "support/EngineTestAccess.h"

// The bell is measured against the closed-form properties of the Butterworth high-order
// parametric design: exactly the set gain at the centre, half the dB gain at two band edges
// that lie the design bandwidth apart and sit around the centre by the bilinear relation
// cos w0 = sin(w1 + w2) / (sin w1 + sin w2).

namespace
{
constexpr double pi = 3.14159265358979323846;

// One table row; its fields go straight into the EngineRig constructor and setBand.
struct BellCase
{
    double sampleRate;
    int band;
    float gainDb;
    double q;
    float slope;
    int mode;
};

std::ostream& operator<< (std::ostream& os, const BellCase& c)
{
    return os << c.sampleRate << " Hz, band " << c.band << " (" << EngineRig::bandHz (c.band) << " Hz), " << c.gainDb
              << " dB, Q " << c.q << ", slope " << c.slope << ", mode " << c.mode;
}

/** The bandwidth the bell must have, in rad/sample. */
double expectedBandwidth (const BellCase& c)
{
    // The design bandwidth is the centre in rad/sample over Q. For example, a 1 kHz centre with Q
    // 2 at 48 kHz gives 2 pi 1000 / 96000, about 0.0654 rad/sample.
    double bandwidth = 2.0 * pi * EngineRig::bandHz (c.band) / (c.q * c.sampleRate);

    // Modern mode divides by 0.92, so the bell is about 8.7 % wider at the same Q.
    if (c.mode == QuillonEngine::modern)
        bandwidth /= 0.92;

    // Wide, high bells are capped just below Nyquist, as in the band 118, Q 0.5 row marked below.
    return std::min (bandwidth, 0.95 * pi);
}

// Empty fixture; it only binds BellCase as the parameter type.
class BellResponse : public ::testing::TestWithParam<BellCase>
{
};

TEST_P (BellResponse, CentreGainAndBandEdgesFollowTheClosedForm)
{
    const auto c = GetParam();
    EngineRig rig (c.sampleRate, c.mode);
    rig.setBand (c.band, QuillonEngine::bell, c.gainDb, c.q, c.slope);
    const auto response = rig.response();

    const double fc = EngineRig::bandHz (c.band);
    // The centre must hit the set gain within 0.01 dB, whatever the order or Q.
    EXPECT_NEAR (response.gainDb (fc), c.gainDb, 0.01);

    const double halfDb = c.gainDb / 2.0;
    // The searches are split at the centre, so the first finds the lower edge and the second finds
    // the upper edge, which is searched up to 1 Hz below Nyquist.
    const double lowerHz = response.crossing (1.0, fc, halfDb);
    const double upperHz = response.crossing (fc, 0.5 * c.sampleRate - 1.0, halfDb);
    const double w0 = 2.0 * pi * fc / c.sampleRate;
    const double w1 = 2.0 * pi * lowerHz / c.sampleRate;
    const double w2 = 2.0 * pi * upperHz / c.sampleRate;

    // The tolerance is relative (1e-4 of the bandwidth), so narrow Q 20 bells are held as tightly
    // as wide ones.
    EXPECT_NEAR (w2 - w1, expectedBandwidth (c), 1e-4 * expectedBandwidth (c));
    // This relation places the centre between the edges in the bilinear sense, not at their
    // arithmetic or geometric mean.
    EXPECT_NEAR (std::cos (w0), std::sin (w1 + w2) / (std::sin (w1) + std::sin (w2)), 1e-4);
}

const BellCase bellCases[] = {
    // orders 1..10 (slope 0..1), gains +-0.5..+-12 dB, Q 0.5..20, 30 Hz .. 0.4 fs
    { 48000.0, 7, 12.0f, 0.5, 0.0f, QuillonEngine::normal },
    { 48000.0, 7, -6.0f, 2.0, 1.0f, QuillonEngine::normal },
    { 48000.0, 40, 3.0f, 4.318, 0.5f, QuillonEngine::normal },
    { 48000.0, 60, -12.0f, 20.0, 0.3f, QuillonEngine::normal },
    { 48000.0, 60, 0.5f, 1.0, 0.9f, QuillonEngine::normal },
    { 48000.0, 84, 9.0f, 10.0, 1.0f, QuillonEngine::normal },
    { 48000.0, 100, -9.0f, 0.7, 0.2f, QuillonEngine::normal },
    { 48000.0, 110, 12.0f, 3.0, 0.6f, QuillonEngine::normal },
    { 48000.0, 116, -3.0f, 8.0, 0.1f, QuillonEngine::normal },
    { 48000.0, 118, 6.0f, 0.5, 1.0f, QuillonEngine::normal }, // bandwidth capped at 0.95 pi
    { 48000.0, 118, -0.5f, 20.0, 0.4f, QuillonEngine::normal },
    { 96000.0, 7, 6.0f, 1.0, 0.7f, QuillonEngine::normal },
    { 96000.0, 72, -12.0f, 20.0, 1.0f, QuillonEngine::normal },
    { 96000.0, 120, 12.0f, 4.318, 0.8f, QuillonEngine::normal },
    { 96000.0, 100, -1.0f, 0.5, 0.0f, QuillonEngine::normal },
    // Modern mode widens every bell by 1 / 0.92
    { 48000.0, 60, 6.0f, 4.318, 0.0f, QuillonEngine::modern },
    { 48000.0, 110, -12.0f, 2.0, 1.0f, QuillonEngine::modern },
    { 96000.0, 30, 9.0f, 20.0, 0.5f, QuillonEngine::modern },
};

// Each row runs as its own test, so a failure shows its parameters through operator<<.
INSTANTIATE_TEST_SUITE_P (Table, BellResponse, ::testing::ValuesIn (bellCases));

/** The Q a bell is heard with: its centre over its measured bandwidth. */
double measuredQ (double sampleRate, int band, float gainDb, int mode, int consoleType)
{
    EngineRig rig (sampleRate, mode);
    auto voicing = rig.engine->getVoicing();
    voicing.consoleType = consoleType;
    rig.engine->setVoicing (voicing);
    // The band is set while the chosen mode and flavour are active; the mode is switched to normal
    // only afterwards.
    rig.setBand (band, QuillonEngine::bell, gainDb, 4.318, 0.0f);
    // Measure the design alone: without the colouring or the punch envelope of the mode.
    EngineTestAccess::voicing (*rig.engine).eqMode = QuillonEngine::normal;
    // 65536 points give finer frequency resolution for the edge searches than the default.
    const auto response = rig.response (1 << 16);

    const double fc = EngineRig::bandHz (band);
    const double lower = response.crossing (1.0, fc, gainDb / 2.0);
    const double upper = response.crossing (fc, 0.5 * sampleRate - 1.0, gainDb / 2.0);
    const double bandwidth = 2.0 * pi * (upper - lower) / sampleRate;
    // Q is the centre over the measured bandwidth. For example, modern's 1 / 0.92 wider bell is
    // heard at 4.318 * 0.92.
    return 2.0 * pi * fc / (bandwidth * sampleRate);
}

struct ModeQCase
{
    int mode;
    int consoleType;
    float gainDb;
    double expectedQ; // from Q 4.318
};

TEST (BellModeQ, EachModeShapesTheHeardBandwidth)
{
    // Boosts and cuts scale Q by different factors in each mode, so each sign is checked
    // separately.
    const ModeQCase cases[] = {
        { QuillonEngine::normal, 0, 6.0f, 4.318 },
        { QuillonEngine::console, 0, 6.0f, 4.318 / 1.21 },   // British: the worked example, 3.569
        { QuillonEngine::console, 0, -6.0f, 4.318 * 1.072 }, // 4.629
        { QuillonEngine::console, 1, 6.0f, 4.318 / 1.072 },  // American
        { QuillonEngine::console, 1, -6.0f, 4.318 * 1.12 },
        { QuillonEngine::console, 2, 6.0f, 4.318 / 1.03 }, // Air
        { QuillonEngine::console, 2, -6.0f, 4.318 * 1.108 },
        { QuillonEngine::console, 7, 6.0f, 4.318 / 1.21 }, // unknown flavour: British
        { QuillonEngine::punchy, 0, 6.0f, 4.318 * 1.15 },
        { QuillonEngine::punchy, 0, -6.0f, 4.318 * 1.03 },
        { QuillonEngine::rovediClean, 0, 6.0f, 4.318 * 0.7 },
        { QuillonEngine::rovediClean, 0, -6.0f, 4.318 * 1.3 },
        { QuillonEngine::rovediTube, 0, 6.0f, 4.318 * 0.7 },
        { QuillonEngine::rovediTube, 0, -6.0f, 4.318 * 1.3 },
        { QuillonEngine::modern, 0, 6.0f, 4.318 * 0.92 }, // same Q, 1 / 0.92 the bandwidth
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "mode " << c.mode << ", flavour " << c.consoleType << ", " << c.gainDb << " dB");
        // Every case uses band 60 at 48 kHz and is held to 0.1 % of the expected Q.
        EXPECT_NEAR (measuredQ (48000.0, 60, c.gainDb, c.mode, c.consoleType), c.expectedQ, 1e-3 * c.expectedQ);
    }
}

TEST (BellInverse, BoostThenCutOfTheSameBellIsFlat)
{
    const struct
    {
        int band;
        float gainDb;
        double q;
        float slope;
    } cases[] = {
        { 20, 12.0f, 0.5, 0.0f },
        { 60, 6.0f, 4.318, 0.5f },
        { 95, 3.0f, 20.0, 1.0f },
        { 112, 12.0f, 1.0, 0.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.band);
        EngineRig boost (48000.0), cut (48000.0);
        boost.setBand (c.band, QuillonEngine::bell, c.gainDb, c.q, c.slope);
        cut.setBand (c.band, QuillonEngine::bell, -c.gainDb, c.q, c.slope);

        // Both engines run in series on the same block, so the measured response is boost times
        // cut.
        const auto chain = MeasuredResponse::of ([&] (juce::dsp::AudioBlock<float>& block) {
            boost.engine->process (block);
            cut.engine->process (block);
        },
                                                 48000.0, 1 << 16);

        const auto db = chain.spectrumDb();
        // The bin furthest from 0 dB in either direction is taken, so any ripple fails the 0.001
        // dB bound.
        const auto worst = *std::max_element (db.begin(), db.end(), [] (double a, double b) { return std::abs (a) < std::abs (b); });
        EXPECT_LT (std::abs (worst), 0.001);
    }
}

TEST (BellThreshold, GainsUpToATenthOfADecibelAreBypassed)
{
    EngineRig rig (48000.0);
    rig.setBand (60, QuillonEngine::bell, 0.1f, 4.318, 0.0f);
    // At 0.1 dB the impulse response must be exactly a unit impulse: bypass, not a near-flat
    // filter.
    const auto bypassed = rig.response (4096).samples();
    EXPECT_EQ (bypassed[0], 1.0);
    EXPECT_TRUE (std::all_of (bypassed.begin() + 1, bypassed.end(), [] (double x) { return x == 0.0; }));

    // 0.11 dB lies just above the threshold and must then be applied at the centre.
    rig.engine->setBandGain (60, 0.11f);
    EXPECT_NEAR (rig.response().gainDb (EngineRig::bandHz (60)), 0.11, 0.01);
}

TEST (Notch, IsAThirtyDecibelBellWhateverItsGain)
{
    for (float gain : { -12.0f, 0.0f, 12.0f })
    {
        SCOPED_TRACE (gain);
        EngineRig notch (48000.0);
        // The gain passed in varies over the loop, but the centre depth is expected to be -30 dB
        // each time.
        notch.setBand (70, QuillonEngine::notch, gain, 2.0, 0.5f);

        const auto response = notch.response();
        const double fc = EngineRig::bandHz (70);
        EXPECT_NEAR (response.gainDb (fc), -30.0, 0.01);
        // Half the depth at the band edges of the same Q and order.
        const double lower = response.crossing (1.0, fc, -15.0);
        const double upper = response.crossing (fc, 23999.0, -15.0);
        // The -15 dB edges must lie fc / Q apart, with Q 2 here. The upper search stops 1 Hz below
        // the 24 kHz Nyquist.
        EXPECT_NEAR (2.0 * pi * (upper - lower) / 48000.0, 2.0 * pi * fc / (2.0 * 48000.0), 1e-4);
    }
}
} // namespace
