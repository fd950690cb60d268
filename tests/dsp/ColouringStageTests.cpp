#include <gtest/gtest.h>

#include "support/EngineRig.h"
#include "support/EngineTestAccess.h"

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double fs = 48000.0;

/** Textbook (RBJ) low shelf, peak and high shelf magnitudes in dB. */
double cookbookDb (int shape, double f, double f0, double q, double linearGain, double rate)
{
    const double a = std::sqrt (linearGain);
    const double w0 = 2.0 * pi * f0 / rate, cw = std::cos (w0), alpha = std::sin (w0) / (2.0 * q);
    double b0, b1, b2, a0, a1, a2;

    if (shape == 1) // peak
    {
        b0 = 1 + alpha * a;
        b1 = -2 * cw;
        b2 = 1 - alpha * a;
        a0 = 1 + alpha / a;
        a1 = -2 * cw;
        a2 = 1 - alpha / a;
    }
    else
    {
        const double sign = shape == 0 ? 1.0 : -1.0, r = 2 * std::sqrt (a) * alpha;
        b0 = a * ((a + 1) - sign * (a - 1) * cw + r);
        b1 = sign * 2 * a * ((a - 1) - sign * (a + 1) * cw);
        b2 = a * ((a + 1) - sign * (a - 1) * cw - r);
        a0 = (a + 1) + sign * (a - 1) * cw + r;
        a1 = -sign * 2 * ((a - 1) + sign * (a + 1) * cw);
        a2 = (a + 1) + sign * (a - 1) * cw - r;
    }

    const auto z1 = std::polar (1.0, -2.0 * pi * f / rate);
    return toDb (std::abs ((b0 + b1 * z1 + b2 * z1 * z1) / (a0 + a1 * z1 + a2 * z1 * z1)));
}

/** The 20 Hz one-pole DC blocker (1 - z^-1) / (1 - R z^-1) in dB. */
double dcBlockerDb (double f, double rate)
{
    const double r = 1.0 - 2.0 * pi * 20.0 / rate;
    const auto z1 = std::polar (1.0, -2.0 * pi * f / rate);
    return toDb (std::abs ((1.0 - z1) / (1.0 - r * z1)));
}

struct Voice
{
    int mode, flavour;
    int shape; // transformer: 0 low shelf, 1 peak, 2 high shelf
    double hz, q, gain;
};

// British, American, Air and the tube, with the transformer curve each must carry.
const Voice voices[] = {
    { QuillonEngine::console, 0, 0, 80.0, 0.7071, 1.0471286 },
    { QuillonEngine::console, 1, 1, 2500.0, 0.5, 1.0592537 },
    { QuillonEngine::console, 2, 2, 10000.0, 0.8, 1.0351422 },
    { QuillonEngine::rovediTube, 0, 0, 80.0, 0.7071, 1.0715193 },
};

EngineRig colouredRig (int mode, int flavour)
{
    EngineRig rig (fs, mode);
    auto voicing = rig.engine->getVoicing();
    voicing.consoleType = flavour;
    rig.engine->setVoicing (voicing);
    return rig;
}

juce::AudioBuffer<float> sine (double hz, float amplitude, int length, float offset = 0.0f)
{
    juce::AudioBuffer<float> buffer (2, length);

    for (int i = 0; i < length; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, offset + amplitude * static_cast<float> (std::sin (2.0 * pi * hz * i / fs)));

    return buffer;
}

void run (QuillonEngine& engine, juce::AudioBuffer<float>& buffer)
{
    for (int start = 0; start < buffer.getNumSamples(); start += 128)
    {
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, static_cast<size_t> (start),
                                            static_cast<size_t> (std::min (128, buffer.getNumSamples() - start)));
        engine.process (block);
    }
}

double rmsDb (const juce::AudioBuffer<float>& buffer, int from)
{
    return toDb (buffer.getRMSLevel (0, from, buffer.getNumSamples() - from));
}

TEST (ColouringStage, DcBlockerAloneHasItsCornerAtTwentyHertz)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        ColouringStage::DcBlocker blocker;
        blocker.prepare (rate);
        std::vector<double> impulse (1 << 18);

        for (size_t n = 0; n < impulse.size(); ++n)
            impulse[n] = blocker.process (n == 0 ? 1.0 : 0.0);

        const MeasuredResponse response (impulse, rate);
        EXPECT_NEAR (response.crossing (5.0, 200.0, -3.0103), 20.0, 0.5) << rate;
    }
}

TEST (ColouringStage, FlatConsoleKeepsTheLevelOfAMinusSixDbSineThroughTheOversampledPath)
{
    // The makeup gain holds the RMS; what remains is the transformer curve at 1 kHz.
    for (const auto& v : voices)
    {
        SCOPED_TRACE (::testing::Message() << "mode " << v.mode << ", flavour " << v.flavour);
        auto rig = colouredRig (v.mode, v.flavour);
        const auto input = sine (1000.0, 0.5f, 24000);
        auto output = input;
        run (*rig.engine, output);

        const double expectedDb = cookbookDb (v.shape, 1000.0, v.hz, v.q, v.gain, fs) + dcBlockerDb (1000.0, fs);
        EXPECT_NEAR (rmsDb (output, 12000) - rmsDb (input, 12000), expectedDb, 0.1);
    }
}

TEST (ColouringStage, EachVoiceCarriesItsTransformerCurve)
{
    // At a low level the nonlinearities are linear: the shape of the response (relative to
    // 1 kHz) is the transformer curve and the DC blocker.
    for (const auto& v : voices)
    {
        SCOPED_TRACE (::testing::Message() << "mode " << v.mode << ", flavour " << v.flavour);
        auto rig = colouredRig (v.mode, v.flavour);
        constexpr float level = 1e-3f;
        const auto response = MeasuredResponse::of ([&] (juce::dsp::AudioBlock<float>& block) {
            block.multiplyBy (level);
            rig.engine->process (block);
            block.multiplyBy (1.0f / level);
        },
                                                    fs, 1 << 16);

        const auto shape = [&] (double f) { return cookbookDb (v.shape, f, v.hz, v.q, v.gain, fs) + dcBlockerDb (f, fs); };

        for (double f : { 40.0, 80.0, 200.0, 2500.0, 6000.0, 10000.0, 16000.0 })
            EXPECT_NEAR (response.gainDb (f) - response.gainDb (1000.0), shape (f) - shape (1000.0), 0.02) << f << " Hz";
    }
}

/** The 2 kHz component of a 1 kHz sine's colouring, as a complex amplitude. */
std::complex<double> secondHarmonic (int boostedBands)
{
    auto rig = colouredRig (QuillonEngine::console, 0);

    // Narrow boosts far above the test tone: they only add to the boost sum.
    for (int i = 0; i < boostedBands; ++i)
        rig.setBand (112 + i, QuillonEngine::bell, 12.0f, 20.0, 0.0f);

    auto output = sine (1000.0, 0.5f, 9600);
    run (*rig.engine, output);

    std::complex<double> sum;

    for (int i = 4800; i < 9600; ++i)
        sum += static_cast<double> (output.getSample (0, i)) * std::polar (1.0, -2.0 * pi * 2000.0 * i / fs);

    return sum / 2400.0;
}

TEST (ColouringStage, BritishDriveGrowsWithTheBoostSumAndStopsAtTwoThirdsOfTen)
{
    // Each +12 dB band adds 1 to the boost sum S; the drive is s = min(0.09 S, 0.6) and the
    // square term it adds grows as s (1 + s).
    const auto base = secondHarmonic (0); // the base-rate term alone (s = 0)
    const auto driven = [&] (int bands) { return std::abs (secondHarmonic (bands) - base); };
    const auto law = [] (double s) { return s * (1.0 + s); };

    const double three = driven (3), five = driven (5), seven = driven (7), eight = driven (8);
    EXPECT_GT (three, 1e-4);
    EXPECT_NEAR (five / three, law (0.45) / law (0.27), 0.02);
    EXPECT_NEAR (seven / three, law (0.6) / law (0.27), 0.02);
    EXPECT_NEAR (eight / seven, 1.0, 0.01);
}

TEST (ColouringStage, TubeKeepsAHotInputBounded)
{
    auto rig = colouredRig (QuillonEngine::rovediTube, 0);
    auto output = sine (200.0, 2.0f, 24000);
    run (*rig.engine, output);

    const float peak = output.getMagnitude (0, 12000, 12000);
    EXPECT_LT (peak, 1.3f);  // above 1.05 the curve rises with slope 0.1 only
    EXPECT_GT (peak, 1.05f); // and it still rises
}

TEST (ColouringStage, EveryVoiceRecoversFromANonFiniteBurst)
{
    constexpr int blockSize = 128, burstBlocks = 1, length = 24000;

    for (const auto& voice : voices)
    {
        SCOPED_TRACE (::testing::Message() << "mode " << voice.mode << ", flavour " << voice.flavour);
        auto rig = colouredRig (voice.mode, voice.flavour);
        auto fresh = colouredRig (voice.mode, voice.flavour);

        auto output = sine (1000.0, 0.5f, length);
        auto reference = output;
        output.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        output.setSample (1, 20, std::numeric_limits<float>::infinity());
        run (*rig.engine, output);
        run (*fresh.engine, reference);

        // The block holding the burst is lost; from the block after it everything is finite
        // and the voice sounds as it does when it never saw the burst.
        for (int c = 0; c < 2; ++c)
            for (int i = burstBlocks * blockSize; i < length; ++i)
                ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << c << ", " << i;

        EXPECT_NEAR (rmsDb (output, length / 2), rmsDb (reference, length / 2), 0.01);
    }
}

TEST (ColouringStage, RovediCleanIsTheBandOutputBitForBit)
{
    EngineRig clean (fs, QuillonEngine::rovediClean), bandsOnly (fs, QuillonEngine::rovediClean);

    for (auto* rig : { &clean, &bandsOnly })
    {
        rig->setBand (30, QuillonEngine::bell, 6.0f, 2.0, 0.3f);
        rig->setBand (90, QuillonEngine::highShelf, -4.0f, 0.7071, 0.0f);
        rig->setBand (5, QuillonEngine::lowCut, 3.0f, 0.7071, 0.5f);
    }

    EngineTestAccess::voicing (*bandsOnly.engine).eqMode = QuillonEngine::normal; // same designs, no stage at the end

    auto a = sine (300.0, 0.9f, 4096), b = a;
    run (*clean.engine, a);
    run (*bandsOnly.engine, b);

    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (std::equal (a.getReadPointer (c), a.getReadPointer (c) + 4096, b.getReadPointer (c)));
}

TEST (ColouringStage, AConstantOffsetIsRemoved)
{
    for (const auto& v : voices)
    {
        auto rig = colouredRig (v.mode, v.flavour);
        auto output = sine (1000.0, 0.25f, 96000, 0.25f);
        run (*rig.engine, output);

        double mean = 0.0;
        for (int i = 48000; i < 96000; ++i)
            mean += output.getSample (0, i);

        EXPECT_NEAR (mean / 48000.0, 0.0, 1e-3) << v.mode << "/" << v.flavour;
    }
}

TEST (ColouringStage, ReportsTheOversamplersWholeSampleLatency)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        EngineRig rig (rate);
        EXPECT_TRUE (rig.engine->hasOversampler());
        EXPECT_GT (rig.engine->getLatencySamples(), 0);
        EXPECT_LE (rig.engine->getLatencySamples(), 8);
    }
}
} // namespace
