/*
 * Tests how QuillonEngine stores and applies band settings and how the result sounds. The cases
 * cover clamping and ignoring bad input, Q rules when a band becomes a cut, shelf stage counts and
 * the slope threshold for redesign, order independence of prepare, bypass when unprepared,
 * channel-mode counting, the isolate band-pass and reset. Another test checks that every settings
 * path sounds like its last setting designed afresh. The fixture prepares a stereo engine at 48
 * kHz with 512-sample blocks. impulseResponse and processNoise drive it, and measuredMagnitudeDb
 * takes a one-bin DFT of a response to compare with the isolateMagnitudeDb formula.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "dsp/QuillonEngine.h"
#include "support/EngineRig.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr juce::uint32 blockSize = 512;

class QuillonEngineTest : public ::testing::Test
{
protected:
    // gtest calls SetUp before each TEST_F, so every test starts with a freshly prepared engine.
    void SetUp() override { engine.prepare ({ sampleRate, blockSize, 2 }); }

    /** Runs one stereo impulse through the engine and returns channel 0. */
    static std::vector<float> impulseResponse (QuillonEngine& e, int length)
    {
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        // The impulse goes into both channels so a stereo engine sees matching input.
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);

        // Processes in place in blockSize slices, with a shorter last slice when length is not a
        // multiple of 512.
        for (int start = 0; start < length; start += static_cast<int> (blockSize))
        {
            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, static_cast<size_t> (start),
                                                static_cast<size_t> (std::min<int> (static_cast<int> (blockSize), length - start)));
            e.process (block);
        }

        // Only channel 0 is returned.
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + length };
    }

    static void processNoise (QuillonEngine& e, int length)
    {
        juce::AudioBuffer<float> buffer (2, length);
        // Seed 7 makes every call feed the same noise, in the range -1 to 1.
        juce::Random random (7);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        juce::dsp::AudioBlock<float> block (buffer);
        e.process (block);
    }

    QuillonEngine engine { false, false };
};

TEST_F (QuillonEngineTest, SettersClampAndIgnoreInvalidBands)
{
    // Gain clamps to plus or minus 12 dB, Q to 0.1 to 30, and slope to at most 1.
    engine.setBandGain (10, 15.0f);
    EXPECT_EQ (engine.getBandGain (10), 12.0f);
    engine.setBandGain (10, -40.0f);
    EXPECT_EQ (engine.getBandGain (10), -12.0f);
    engine.setBandQ (10, 0.05);
    EXPECT_EQ (engine.getBandQ (10), 0.1);
    engine.setBandQ (10, 40.0);
    EXPECT_EQ (engine.getBandQ (10), 30.0);
    engine.setBandSlope (10, 1.5f);
    EXPECT_EQ (engine.getBandSlope (10), 1.0f);

    // Out-of-range types are ignored rather than clamped, so the band stays a bell.
    engine.setBandFilterType (10, 9);
    engine.setBandFilterType (10, -1);
    EXPECT_EQ (engine.getBandType (10), QuillonEngine::bell);

    // Bands -1 and 121 are rejected by every setter; the channel-mode count staying 0 confirms
    // that neither was stored.
    for (int band : { -1, 121 })
    {
        engine.setBandGain (band, 6.0f);
        engine.setBandQ (band, 2.0);
        engine.setBandFilterType (band, 2);
        engine.setBandSlope (band, 0.5f);
        engine.setBandChannelMode (band, 1);
    }

    EXPECT_EQ (engine.getNumChannelModeBands(), 0);
}

TEST_F (QuillonEngineTest, BecomingACutResetsQToButterworth)
{
    engine.setBandQ (20, 4.0);
    engine.setBandFilterType (20, QuillonEngine::lowCut);
    // 0.70710677 is 1/sqrt(2) at float precision, and it must come back exactly.
    EXPECT_EQ (engine.getBandQ (20), 0.70710677);

    engine.setBandQ (20, 2.0);
    engine.setBandFilterType (20, QuillonEngine::highCut); // cut to cut keeps the Q
    EXPECT_EQ (engine.getBandQ (20), 2.0);

    engine.setBandFilterType (20, QuillonEngine::bell);
    EXPECT_EQ (engine.getBandQ (20), 2.0);
}

TEST_F (QuillonEngineTest, StageCountFollowsTheSlope)
{
    struct Case
    {
        float slope;
        int stages;
    };
    // The stage counts 2, 4, 6 and 8 are the entries at indices 2, 5, 7 and 9 of the
    // getShelfStagesForSlope table checked at the end of the file.
    const Case cases[] = { { 0.0f, 1 }, { 0.2f, 2 }, { 0.5f, 4 }, { 0.75f, 6 }, { 1.0f, 8 } };

    engine.setBandFilterType (30, QuillonEngine::lowShelf);

    for (const auto& c : cases)
    {
        engine.setBandSlope (30, c.slope);
        EXPECT_EQ (engine.getStageCount (30), c.stages) << c.slope;
    }

    engine.setBandFilterType (30, QuillonEngine::bell);
    // A bell reports 0 shelf stages.
    EXPECT_EQ (engine.getStageCount (30), 0);
}

TEST_F (QuillonEngineTest, SlopeMovesAtOrBelowTheThresholdDoNotRedesign)
{
    // 0.1662 and 0.1670 straddle the boundary between slope indices 1 and 2 (1 and 2 stages).
    engine.setBandFilterType (40, QuillonEngine::highShelf);
    engine.setBandSlope (40, 0.1662f);
    ASSERT_EQ (engine.getStageCount (40), 1);

    // The stored slope follows every call, but the design only changes once the move from the
    // stored value passes a threshold between 0.0008 and 0.0012.
    engine.setBandSlope (40, 0.1670f); // moved 0.0008: stored, not redesigned
    EXPECT_EQ (engine.getBandSlope (40), 0.1670f);
    EXPECT_EQ (engine.getStageCount (40), 1);

    // Measured from the design's own 0.1662 the move is 0.002, but the step here is taken from the
    // stored 0.1670.
    engine.setBandSlope (40, 0.1682f); // moved 0.0012 from the stored value
    EXPECT_EQ (engine.getStageCount (40), 2);
}

TEST_F (QuillonEngineTest, SettingsMadeBeforePrepareMatchSettingsMadeAfter)
{
    QuillonEngine before { false, false };
    QuillonEngine after { false, false };
    after.prepare ({ sampleRate, blockSize, 2 });

    // Every seventh band gets type band % numFilterTypes, gain from -12 to +12 dB, Q of 0.5 + 0.1
    // per band, and slope of (band % 11) / 10.
    const auto configure = [] (QuillonEngine& e) {
        for (int band = 0; band < QuillonEngine::numBands; band += 7)
        {
            e.setBandFilterType (band, band % QuillonEngine::numFilterTypes);
            e.setBandGain (band, static_cast<float> (band % 25) - 12.0f);
            e.setBandQ (band, 0.5 + band * 0.1);
            e.setBandSlope (band, static_cast<float> (band % 11) / 10.0f);
        }
    };

    configure (before);
    before.prepare ({ sampleRate, blockSize, 2 });
    configure (after);

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        SCOPED_TRACE (band);
        EXPECT_EQ (before.getBandType (band), after.getBandType (band));
        EXPECT_EQ (before.getBandGain (band), after.getBandGain (band));
        EXPECT_EQ (before.getBandQ (band), after.getBandQ (band));
        EXPECT_EQ (before.getBandSlope (band), after.getBandSlope (band));
        EXPECT_EQ (before.getStageCount (band), after.getStageCount (band));
    }

    // Edits on a running engine fade between designs; once the fades have run on silence,
    // both engines must hold the same designs.
    for (auto* e : { &before, &after })
    {
        juce::AudioBuffer<float> silence (2, 256);
        silence.clear();
        juce::dsp::AudioBlock<float> block (silence);
        e->process (block);
    }

    // Vector equality compares every float exactly.
    EXPECT_EQ (impulseResponse (before, 2048), impulseResponse (after, 2048));
}

TEST_F (QuillonEngineTest, UnpreparedEngineOnlyStoresAndLeavesAudioAlone)
{
    QuillonEngine fresh { false, false };
    fresh.setBandFilterType (3, QuillonEngine::lowShelf);
    fresh.setBandSlope (3, 1.0f);
    fresh.setIsolate (true, 3);
    // Slope 1.0 gives 8 stages once prepared, so the 1 here shows that nothing has been derived
    // yet.
    EXPECT_EQ (fresh.getStageCount (3), 1); // counts are derived by prepare
    EXPECT_FALSE (fresh.isPrepared());

    const auto response = impulseResponse (fresh, 64);
    // Even with isolate on, an unprepared engine passes the impulse through unchanged.
    EXPECT_EQ (response[0], 1.0f);
    EXPECT_TRUE (std::all_of (response.begin() + 1, response.end(), [] (float x) { return x == 0.0f; }));
}

TEST_F (QuillonEngineTest, ChannelModesAreClampedAndCounted)
{
    engine.setBandChannelMode (1, 1);
    engine.setBandChannelMode (2, 9);
    engine.setBandChannelMode (3, -4);
    // Modes clamp: 9 becomes sideOnly and -4 becomes bothChannels; only non-zero modes count.
    EXPECT_EQ (engine.getBandChannelMode (1), QuillonEngine::midOnly);
    EXPECT_EQ (engine.getBandChannelMode (2), QuillonEngine::sideOnly);
    EXPECT_EQ (engine.getBandChannelMode (3), QuillonEngine::bothChannels);
    EXPECT_EQ (engine.getNumChannelModeBands(), 2);

    engine.setBandChannelMode (2, 1); // non-zero to non-zero: count unchanged
    engine.setBandChannelMode (1, 0);
    EXPECT_EQ (engine.getNumChannelModeBands(), 1);
}

/** The isolate path is two identical constant-peak band-pass biquads (bilinear, prewarped). */
double isolateMagnitudeDb (double f, double fc, double q)
{
    // omega is the ratio of prewarped tangents, so omega = 1 exactly at fc, where single is 1 and
    // the result is 0 dB.
    const double omega = std::tan (juce::MathConstants<double>::pi * f / sampleRate)
                         / std::tan (juce::MathConstants<double>::pi * fc / sampleRate);
    const double single = (omega / q) / std::sqrt (std::pow (1.0 - omega * omega, 2.0) + std::pow (omega / q, 2.0));
    // The dB is doubled for the two identical sections; at 2 fc with Q 2, omega ≈ 2.008, single ≈
    // 0.314, and the result is about -20.1 dB.
    return 2.0 * 20.0 * std::log10 (single);
}

double measuredMagnitudeDb (const std::vector<float>& response, double f)
{
    std::complex<double> sum;

    for (size_t n = 0; n < response.size(); ++n)
        sum += static_cast<double> (response[n]) * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f * static_cast<double> (n) / sampleRate);

    return 20.0 * std::log10 (std::abs (sum));
}

TEST_F (QuillonEngineTest, IsolationIsAFourthOrderBandPassAtTheBand)
{
    constexpr int band = 67; // B5, 987.767 Hz
    const double fc = QuillonEngine::getBandTable()[band].frequency;
    engine.setBandQ (band, 2.0);
    engine.setIsolate (true, band);
    EXPECT_TRUE (engine.isIsolating());
    EXPECT_EQ (engine.getIsolatedBand(), band);

    const auto response = impulseResponse (engine, 16384);

    // The band centre, two octaves below, one above and three above must each match the formula
    // within 0.05 dB.
    for (double f : { fc, fc / 4.0, fc * 2.0, fc * 8.0 })
        EXPECT_NEAR (measuredMagnitudeDb (response, f), isolateMagnitudeDb (f, fc, 2.0), 0.05) << f;
}

TEST_F (QuillonEngineTest, IsolateOffForgetsTheBandAndTheFilterStates)
{
    engine.setIsolate (true, 50);
    processNoise (engine, 1000);
    engine.setIsolate (false, -1);
    EXPECT_FALSE (engine.isIsolating());
    EXPECT_EQ (engine.getIsolatedBand(), -1);

    QuillonEngine fresh { false, false };
    fresh.prepare ({ sampleRate, blockSize, 2 });
    engine.setIsolate (true, 50);
    fresh.setIsolate (true, 50);
    // After isolation is turned off and on again, the engine must match one that never isolated,
    // so no filter state from the noise survives.
    EXPECT_EQ (impulseResponse (engine, 1024), impulseResponse (fresh, 1024));
}

TEST_F (QuillonEngineTest, RunTimeResetClearsStatesAndKeepsSettings)
{
    engine.setBandGain (5, 3.0f);
    engine.setIsolate (true, 80);
    processNoise (engine, 1000);
    engine.reset();

    // reset keeps settings such as band 5's gain and the isolate state.
    EXPECT_EQ (engine.getBandGain (5), 3.0f);
    EXPECT_TRUE (engine.isIsolating());

    QuillonEngine fresh { false, false };
    fresh.prepare ({ sampleRate, blockSize, 2 });
    fresh.setIsolate (true, 80);
    // The fresh engine has only isolate set, so it provides the expected response after the reset.
    EXPECT_EQ (impulseResponse (engine, 1024), impulseResponse (fresh, 1024));
}

struct Setting
{
    int type;
    float gainDb;
    double q;
    float slope;
};

// A band keeps the gain-free part of its design (a cut's or band pass's tuned stages, a bell's
// tuning) while only its gain moves; whatever it went through before, it must sound as the
// same setting designed afresh.
TEST (QuillonEngineRedesign, ABandSoundsAsItsSettingDesignedAfreshWhateverItWasBefore)
{
    constexpr int band = 60;
    const std::vector<std::vector<Setting>> paths {
        { { QuillonEngine::lowCut, 0.0f, 0.7071, 0.4f }, { QuillonEngine::lowCut, 6.0f, 0.7071, 0.4f } },
        // At the Q a cut takes when the type changes, so that nothing but the type moves.
        { { QuillonEngine::lowCut, 6.0f, QuillonEngine::cutDefaultQ, 0.4f },
          { QuillonEngine::notch, 6.0f, QuillonEngine::cutDefaultQ, 0.4f },
          { QuillonEngine::lowCut, 6.0f, QuillonEngine::cutDefaultQ, 0.4f } },
        { { QuillonEngine::highCut, -3.0f, 4.0, 0.7f }, { QuillonEngine::highCut, -3.0f, 0.9, 0.7f } },
        { { QuillonEngine::highCut, 0.0f, 1.0, 0.2f }, { QuillonEngine::lowCut, 0.0f, 1.0, 0.2f } },
        { { QuillonEngine::bandPass, 0.0f, 2.0, 0.3f }, { QuillonEngine::bandPass, -6.0f, 2.0, 0.3f } },
        { { QuillonEngine::bandPass, 3.0f, 0.3, 0.5f }, { QuillonEngine::lowCut, 3.0f, 0.3, 0.5f }, { QuillonEngine::bandPass, 3.0f, 0.3, 0.5f } },
        { { QuillonEngine::lowCut, 0.0f, 0.7071, 0.1f }, { QuillonEngine::lowCut, 0.0f, 0.7071, 0.9f } },
        { { QuillonEngine::bell, 3.0f, 2.0, 0.5f }, { QuillonEngine::bell, -6.0f, 2.0, 0.5f } },
        { { QuillonEngine::bell, 3.0f, 2.0, 0.5f }, { QuillonEngine::bell, 3.0f, 5.0, 0.5f } },
        { { QuillonEngine::bell, 3.0f, 2.0, 0.5f }, { QuillonEngine::bell, 3.0f, 5.0, 0.5f }, { QuillonEngine::bell, 3.0f, 2.0, 0.5f } },
        { { QuillonEngine::bell, -4.0f, 1.0, 0.2f }, { QuillonEngine::bell, -4.0f, 1.0, 0.9f } },
        { { QuillonEngine::bell, 6.0f, 3.0, 1.0f }, { QuillonEngine::notch, 6.0f, 3.0, 1.0f }, { QuillonEngine::bell, 6.0f, 3.0, 1.0f } },
        { { QuillonEngine::lowShelf, 4.0f, 0.7, 0.3f }, { QuillonEngine::lowShelf, -2.0f, 0.7, 0.3f } },
    };

    for (size_t p = 0; p < paths.size(); ++p)
    {
        SCOPED_TRACE (::testing::Message() << "path " << p);
        // travelled goes through every setting on the path, while fresh receives only the last
        // one.
        EngineRig travelled (48000.0), fresh (48000.0);

        for (const auto& s : paths[p])
            travelled.setBand (band, s.type, s.gainDb, s.q, s.slope);

        const auto& last = paths[p].back();
        fresh.setBand (band, last.type, last.gainDb, last.q, last.slope);

        const auto heard = travelled.response();
        const auto expected = fresh.response();
        const double fc = EngineRig::bandHz (band);

        // Five frequencies from three octaves below the band to three above must agree within 1e-6
        // dB.
        for (double f : { fc / 8.0, fc / 2.0, fc, 2.0 * fc, 8.0 * fc })
            EXPECT_NEAR (heard.gainDb (f), expected.gainDb (f), 1e-6) << f << " Hz";
    }
}

TEST (QuillonEngineTables, FilterTypeNamesAndShelfStages)
{
    // Names follow the type index, 0 through 7.
    const char* names[] = { "Bell", "Low Shelf", "High Shelf", "High Cut", "Low Cut", "Notch", "Band Pass", "All Pass" };

    for (int type = 0; type < 8; ++type)
        EXPECT_EQ (QuillonEngine::getFilterTypeName (type), names[type]);

    // The shelf stage table for slope indices 0 to 9: 1, 1, 2, 2, 3, 4, 5, 6, 7, 8.
    const int stages[] = { 1, 1, 2, 2, 3, 4, 5, 6, 7, 8 };

    for (int index = 0; index < 10; ++index)
        EXPECT_EQ (QuillonEngine::getShelfStagesForSlope (index), stages[index]);
}
} // namespace
