#include <gtest/gtest.h>

#include "support/EngineRig.h"

// Shelves are cascades of identical cookbook shelves sharing the gain; the all-pass is one
// cookbook all-pass. The closed forms below are the textbook (RBJ) sections, independent of
// the engine's design code.

namespace
{
constexpr double pi = 3.14159265358979323846;

double cookbookShelfDb (bool low, double f, double f0, double q, double gainDb, double fs)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * pi * f0 / fs;
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const double r = 2.0 * std::sqrt (a) * alpha;
    const double sign = low ? 1.0 : -1.0;

    const double b0 = a * ((a + 1) - sign * (a - 1) * cw + r);
    const double b1 = sign * 2 * a * ((a - 1) - sign * (a + 1) * cw);
    const double b2 = a * ((a + 1) - sign * (a - 1) * cw - r);
    const double a0 = (a + 1) + sign * (a - 1) * cw + r;
    const double a1 = -sign * 2 * ((a - 1) + sign * (a + 1) * cw);
    const double a2 = (a + 1) + sign * (a - 1) * cw - r;

    const auto z1 = std::polar (1.0, -2.0 * pi * f / fs);
    return toDb (std::abs ((b0 + b1 * z1 + b2 * z1 * z1) / (a0 + a1 * z1 + a2 * z1 * z1)));
}

double cookbookPeakDb (double f, double f0, double q, double gainDb, double fs)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * pi * f0 / fs;
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const auto z1 = std::polar (1.0, -2.0 * pi * f / fs);
    const auto num = (1.0 + alpha * a) - 2.0 * cw * z1 + (1.0 - alpha * a) * z1 * z1;
    const auto den = (1.0 + alpha / a) - 2.0 * cw * z1 + (1.0 - alpha / a) * z1 * z1;
    return toDb (std::abs (num / den));
}

// The stage chain runs single-precision biquads; with the corner below fs / 500 their rounded
// coefficients move the response by up to a few hundredths of a decibel (about 0.1 dB at
// fs / 1500, which is why the low cases here stay above fs / 400).
constexpr double floatBiquadToleranceDb = 0.05;

TEST (Shelves, AreCascadesOfEqualStagesWhoseCountFollowsTheSlope)
{
    const struct
    {
        float slope;
        int stages;
    } slopes[] = { { 0.0f, 1 }, { 0.1f, 1 }, { 0.3f, 2 }, { 0.5f, 4 }, { 0.7f, 5 }, { 1.0f, 8 } };
    const struct
    {
        int type;
        int band;
        float gainDb;
        double q;
        double fs;
    } shelves[] = {
        { QuillonEngine::lowShelf, 40, 9.0f, 0.7071, 48000.0 },
        { QuillonEngine::lowShelf, 44, -12.0f, 1.5, 96000.0 },
        { QuillonEngine::highShelf, 96, 6.0f, 0.5, 48000.0 },
        { QuillonEngine::highShelf, 108, -7.5f, 4.318, 96000.0 },
    };

    for (const auto& shelf : shelves)
    {
        for (const auto& s : slopes)
        {
            SCOPED_TRACE (::testing::Message() << "type " << shelf.type << ", band " << shelf.band << ", slope " << s.slope);
            EngineRig rig (shelf.fs);
            rig.setBand (shelf.band, shelf.type, shelf.gainDb, shelf.q, s.slope);
            const auto response = rig.response (1 << 16);
            const bool low = shelf.type == QuillonEngine::lowShelf;
            const double f0 = EngineRig::bandHz (shelf.band);

            for (double ratio : { 1.0 / 16.0, 0.5, 1.0, 1.5, 3.0, 16.0 })
            {
                const double f = f0 * ratio;

                if (f >= 0.5 * shelf.fs)
                    continue;

                const double expected = s.stages * cookbookShelfDb (low, f, f0, shelf.q, shelf.gainDb / static_cast<float> (s.stages), shelf.fs);
                EXPECT_NEAR (response.gainDb (f), expected, floatBiquadToleranceDb) << f << " Hz";
            }

            // The far plateau carries the whole gain, whatever the stage count.
            EXPECT_NEAR (response.gainDb (low ? 0.0 : 0.5 * shelf.fs), shelf.gainDb, floatBiquadToleranceDb);
        }
    }
}

TEST (Shelves, ModernModeDipsAtTheCornerAndStillReachesThePlateau)
{
    for (int type : { QuillonEngine::lowShelf, QuillonEngine::highShelf })
    {
        for (float gain : { 9.0f, -6.0f })
        {
            SCOPED_TRACE (::testing::Message() << "type " << type << ", " << gain << " dB");
            const int band = type == QuillonEngine::lowShelf ? 45 : 100;
            const double fc = EngineRig::bandHz (band);
            EngineRig modern (48000.0, QuillonEngine::modern), normal (48000.0);
            auto voicing = modern.engine->getVoicing();
            voicing.shelfDip = 0.8f;
            modern.engine->setVoicing (voicing);
            modern.setBand (band, type, gain, 0.7071, 0.3f);
            normal.setBand (band, type, gain, 0.7071, 0.3f);

            const auto withDip = modern.response (1 << 16);
            const auto plain = normal.response (1 << 16);
            const double plateauHz = type == QuillonEngine::lowShelf ? 20.0 : 0.499 * 48000.0 - 100.0;
            EXPECT_NEAR (withDip.gainDb (plateauHz), gain, 0.1);

            // The dip bell has the shelf's sign and 0.3 * dip of its gain at the corner.
            const double dip = withDip.gainDb (fc) - plain.gainDb (fc);
            EXPECT_GT (dip * gain, 0.0);
            EXPECT_NEAR (std::abs (dip), 0.3 * 0.8 * std::abs (gain), 0.25 * std::abs (gain));
        }
    }
}

TEST (Shelves, ModernModeDipAndPlateauFollowTheClosedFormOfTheirStages)
{
    // Modern mode adds a cookbook bell at the corner (Q 1.8, dip x 0.3 of the shelf's gain, the
    // shelf's sign), then corrects the last shelf stage once so that the chain meets the set
    // gain at the plateau's measuring point (20 Hz, or 0.499 fs - 100 Hz). The whole chain is
    // rebuilt here from the textbook sections and compared with the engine's impulse response.
    constexpr double fs = 48000.0;
    constexpr double dipQ = 1.8, dipShare = 0.3;
    // Up to five single-precision stages in series at a corner near fs / 400 add their rounding.
    constexpr double chainToleranceDb = 0.08;
    const struct
    {
        int type;
        int band;
    } shelves[] = {
        { QuillonEngine::lowShelf, 30 },   // 116 Hz: at Q 2 the chain misses the plateau at 20 Hz by a quarter decibel
        { QuillonEngine::lowShelf, 48 },   // 330 Hz
        { QuillonEngine::highShelf, 100 }, // 5.9 kHz
        { QuillonEngine::highShelf, 112 }, // 11.8 kHz
    };
    const struct
    {
        float slope;
        int stages;
    } slopes[] = { { 0.0f, 1 }, { 0.5f, 4 } };
    double largestCorrectionDb = 0.0;

    for (const auto& shelf : shelves)
        for (const auto& s : slopes)
            for (double q : { 0.7071, 2.0 })
                for (float gain : { 9.0f, -7.5f })
                    for (float dip : { 0.0f, 0.5f, 1.0f })
                    {
                        SCOPED_TRACE (::testing::Message() << (shelf.type == QuillonEngine::lowShelf ? "low" : "high") << " shelf, band " << shelf.band
                                                           << ", " << s.stages << " stages, Q " << q << ", " << gain << " dB, dip " << dip);
                        const bool low = shelf.type == QuillonEngine::lowShelf;
                        const double fc = EngineRig::bandHz (shelf.band);
                        EngineRig rig (fs, QuillonEngine::modern);
                        auto voicing = rig.engine->getVoicing();
                        voicing.shelfDip = dip;
                        rig.engine->setVoicing (voicing);
                        rig.setBand (shelf.band, shelf.type, gain, q, s.slope);
                        const auto response = rig.response (1 << 16);

                        const double stageGain = gain / static_cast<float> (s.stages);
                        const double dipGain = dip * dipShare * gain;
                        const auto bellDb = [&] (double f) { return dip > 0.0f ? cookbookPeakDb (f, fc, dipQ, dipGain, fs) : 0.0; };
                        const double plateauHz = low ? 20.0 : 0.499 * fs - 100.0;
                        const double plateauError = gain - (s.stages * cookbookShelfDb (low, plateauHz, fc, q, stageGain, fs) + bellDb (plateauHz));
                        const double lastStageGain = std::abs (plateauError) > 0.1 ? stageGain + plateauError : stageGain;
                        largestCorrectionDb = std::max (largestCorrectionDb, std::abs (lastStageGain - stageGain));

                        const auto expectedDb = [&] (double f) {
                            return (s.stages - 1) * cookbookShelfDb (low, f, fc, q, stageGain, fs) + cookbookShelfDb (low, f, fc, q, lastStageGain, fs) + bellDb (f);
                        };

                        for (double ratio : { 1.0 / 8.0, 0.5, 0.8, 1.0, 1.25, 2.0, 8.0 })
                        {
                            const double f = fc * ratio;

                            if (f > 10.0 && f < 0.499 * fs)
                            {
                                EXPECT_NEAR (response.gainDb (f), expectedDb (f), chainToleranceDb) << f << " Hz";
                            }
                        }

                        // The dip's depth at the corner against the same chain without its bell.
                        const double plainDb = s.stages * cookbookShelfDb (low, fc, fc, q, stageGain, fs);
                        const double expectedDip = expectedDb (fc) - plainDb;
                        EXPECT_NEAR (response.gainDb (fc) - plainDb, expectedDip, chainToleranceDb) << "dip at the corner";
                        EXPECT_NEAR (response.gainDb (plateauHz), gain, 0.1) << "plateau";
                    }

    // The table must make the correction work, or a chain without it would pass.
    EXPECT_GT (largestCorrectionDb, 0.2);
}

TEST (AllPass, HasUnitMagnitudeEverywhereAndHalfACycleOfPhaseAtItsBand)
{
    for (double fs : { 48000.0, 96000.0 })
    {
        for (double q : { 0.5, 4.318, 20.0 })
        {
            SCOPED_TRACE (::testing::Message() << fs << " Hz, Q " << q);
            EngineRig rig (fs);
            rig.setBand (66, QuillonEngine::allPass, 0.0f, q, 0.0f);
            const auto response = rig.response (1 << 16);

            const auto db = response.spectrumDb();
            for (size_t k = 0; k < db.size(); ++k)
                ASSERT_NEAR (db[k], 0.0, 0.001) << static_cast<double> (k) * response.binHz() << " Hz";

            EXPECT_NEAR (std::abs (std::arg (response.at (EngineRig::bandHz (66)))), pi, 0.01);
        }
    }
}
} // namespace
