#include <gtest/gtest.h>

#include "support/CutModel.h"
#include "support/EngineRig.h"

// Cuts: the band frequency is the -3 dB point of the whole cascade, slope 0..1 gives 1..8
// Butterworth stages (12 dB/oct each), Q above 0.75 blends in one more stage without a peak,
// and the gain is the passband level. Band pass: exactly the band gain at the centre.

namespace
{
constexpr double pi = 3.14159265358979323846;

/** The cutoff at which `stages` identical stages are 3 dB down at `bandHz`. */
double cutoffForMinusThreeDb (bool highPass, int stages, double bandHz, double fs)
{
    // Per stage |H|^2 = 1 / (1 + x^-4) (high pass) with x the prewarped ratio f / cutoff.
    const double x = std::pow (1.0 / (std::pow (10.0, 0.3 / stages) - 1.0), 0.25);
    const double warpedBand = std::tan (pi * bandHz / fs);
    const double warpedCutoff = highPass ? warpedBand / x : warpedBand * x;
    return std::atan (warpedCutoff) * fs / pi;
}

struct CutCase
{
    int type;
    int band;
    float slope;
    int stages; // whole stages, or 0 when a partial stage is part of the design
    double fs;
};

TEST (Cuts, BandFrequencyIsTheMinusThreeDecibelPointAndEachStageAddsTwelveDecibelsPerOctave)
{
    const CutCase cases[] = {
        // slope 0.2 is two whole stages, 1 is eight; the others carry a partial stage.
        { QuillonEngine::lowCut, 48, 0.0f, 0, 48000.0 },
        { QuillonEngine::lowCut, 48, 0.2f, 2, 48000.0 },
        { QuillonEngine::lowCut, 48, 0.25f, 0, 96000.0 },
        { QuillonEngine::lowCut, 48, 0.5f, 0, 48000.0 },
        { QuillonEngine::lowCut, 72, 0.8f, 0, 96000.0 },
        { QuillonEngine::lowCut, 72, 1.0f, 8, 48000.0 },
        { QuillonEngine::lowCut, 0, 1.0f, 8, 48000.0 },
        { QuillonEngine::lowCut, 0, 0.0f, 0, 96000.0 }, // 20.6 Hz
        { QuillonEngine::highCut, 24, 0.0f, 0, 96000.0 },
        { QuillonEngine::highCut, 24, 0.3f, 0, 48000.0 },
        { QuillonEngine::highCut, 60, 0.6f, 0, 96000.0 },
        { QuillonEngine::highCut, 60, 1.0f, 8, 48000.0 },
        { QuillonEngine::highCut, 100, 0.2f, 2, 96000.0 },
        { QuillonEngine::highCut, 120, 0.0f, 0, 48000.0 },
        { QuillonEngine::highCut, 120, 1.0f, 8, 48000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << ", band " << c.band << ", slope " << c.slope << ", " << c.fs << " Hz");
        EngineRig rig (c.fs);
        rig.setBand (c.band, c.type, 0.0f, 0.7071, c.slope);
        const auto response = rig.response();
        const double fc = EngineRig::bandHz (c.band);

        EXPECT_NEAR (response.gainDb (fc), -3.0, 0.05);

        if (c.stages == 0)
            continue;

        // Whole stages: the response is n identical Butterworth stages, so it falls by
        // 12 dB/oct per stage. Compared wherever float output can still resolve it.
        const bool highPass = c.type == QuillonEngine::lowCut;
        const double cutoff = cutoffForMinusThreeDb (highPass, c.stages, fc, c.fs);

        for (double ratio : { 1.0 / 8.0, 1.0 / 4.0, 1.0 / 2.0, 1.0 / 1.5, 1.5, 2.0, 4.0, 8.0 })
        {
            const double f = fc * ratio;
            const double expected = c.stages * toDb (std::abs (CutModel::stage (highPass, f, cutoff, c.fs)));

            if (f < 0.49 * c.fs && expected > -110.0)
            {
                EXPECT_NEAR (response.gainDb (f), expected, 0.05 + 0.002 * std::abs (expected)) << f << " Hz";
            }
        }
    }
}

TEST (Cuts, GainIsThePassbandLevel)
{
    for (float gain : { 6.0f, -9.0f })
    {
        EngineRig low (48000.0), high (48000.0);
        low.setBand (40, QuillonEngine::lowCut, gain, 0.7071, 0.4f);
        high.setBand (80, QuillonEngine::highCut, gain, 0.7071, 0.4f);
        EXPECT_NEAR (low.response().gainDb (EngineRig::bandHz (40) * 32.0), gain, 0.01);
        EXPECT_NEAR (high.response().gainDb (EngineRig::bandHz (80) / 32.0), gain, 0.01);
    }
}

TEST (Cuts, QAboveThreeQuartersBlendsInOneMoreStageWithoutAPeak)
{
    // The extra stage repeats the corner's stages and is complete at Q 20, so it steepens
    // the cut without moving it far and without a peak (measured against the closed form).
    const double fs = 48000.0;
    const int band = 60;
    const double fc = EngineRig::bandHz (band);

    for (int type : { QuillonEngine::lowCut, QuillonEngine::highCut })
    {
        for (float slope : { 0.0f, 0.5f }) // a lone partial stage, and whole stages plus a partial one
        {
            for (double q : { 0.75, 1.0, 4.318, 20.0, 30.0 })
            {
                SCOPED_TRACE (::testing::Message() << "type " << type << ", slope " << slope << ", Q " << q);
                EngineRig rig (fs);
                rig.setBand (band, type, 0.0f, q, slope);
                const auto response = rig.response (1 << 16);
                const auto model = CutModel::design (type == QuillonEngine::lowCut, fc, q, slope, fs);

                for (double ratio : { 1.0 / 8.0, 1.0 / 3.0, 1.0 / 1.5, 1.0, 1.5, 2.0, 4.0, 8.0 })
                {
                    const double expected = model.gainDb (fc * ratio);

                    if (expected > -110.0)
                    {
                        EXPECT_NEAR (response.gainDb (fc * ratio), expected, 0.02 + 0.002 * std::abs (expected)) << fc * ratio << " Hz";
                    }
                }

                // At Q 20 (and above) the band frequency gets one more stage's attenuation:
                // at slope 0 the lone stage doubles, -6 dB at the band.
                if (slope == 0.0f && q >= 20.0)
                {
                    EXPECT_NEAR (response.gainDb (fc), -6.0, 0.05);
                }

                const auto db = response.spectrumDb();
                EXPECT_LT (*std::max_element (db.begin(), db.end()), 0.001);
            }
        }
    }
}

TEST (Cuts, HighCutAtTheTopBandStaysBelowNyquistLimits)
{
    for (double fs : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (fs);
        EngineRig rig (fs);
        rig.setBand (120, QuillonEngine::highCut, 0.0f, 0.7071, 1.0f);
        const auto response = rig.response();
        EXPECT_NEAR (response.gainDb (1000.0), 0.0, 0.01);
        EXPECT_LE (response.gainDb (EngineRig::bandHz (120)), -3.0 + 0.05);
        // Where the band lies beyond the 0.478 fs limit of the main cutoff (44.1 kHz) the
        // -3 dB point stays just below it.
        const double minusThree = response.crossing (1000.0, 0.5 * fs - 1.0, -3.0);
        EXPECT_LE (minusThree, EngineRig::bandHz (120) + 1.0);
        EXPECT_GT (minusThree, 0.43 * fs);
    }
}

struct BandPassCase
{
    int band;
    double q;
    float slope;
    float gainDb;
    double fs;
};

TEST (BandPass, HasExactlyTheBandGainAtItsCentreInBothRegimes)
{
    const BandPassCase cases[] = {
        { 60, 10.0, 0.0f, 0.0f, 48000.0 },  // narrow, one stage per side at Q 9.88
        { 60, 4.318, 1.0f, 6.0f, 96000.0 }, // narrow, eight per side
        { 90, 20.0, 0.5f, -6.0f, 48000.0 }, // narrow
        { 60, 0.5, 0.0f, -6.0f, 48000.0 },  // wide
        { 30, 1.0, 1.0f, 3.0f, 96000.0 },   // wide, eight per side
        { 84, 0.1, 0.3f, 0.0f, 96000.0 },   // widest: five octaves
        { 118, 0.5, 0.5f, 0.0f, 48000.0 },  // wide, against Nyquist
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "band " << c.band << ", Q " << c.q << ", slope " << c.slope << ", " << c.fs << " Hz");
        EngineRig rig (c.fs);
        rig.setBand (c.band, QuillonEngine::bandPass, c.gainDb, c.q, c.slope);
        const auto response = rig.response();
        const double fc = EngineRig::bandHz (c.band);

        EXPECT_NEAR (response.gainDb (fc), c.gainDb, 0.01);
        EXPECT_LT (response.gainDb (fc / 16.0), c.gainDb - 20.0);
    }
}

TEST (BandPass, QAtOrBelowOneFifthSpansFiveOctaves)
{
    for (double q : { 0.2, 0.1 })
    {
        SCOPED_TRACE (q);
        EngineRig rig (96000.0);
        rig.setBand (84, QuillonEngine::bandPass, 0.0f, q, 0.0f);
        const auto response = rig.response();
        const double fc = EngineRig::bandHz (84);
        EXPECT_NEAR (response.gainDb (fc / std::pow (2.0, 2.5)), -3.0, 0.05);
    }
}
} // namespace
