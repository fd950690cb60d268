#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "dsp/MatchedBellDesigner.h"
#include "support/EngineRig.h"

// The matched-design protocol between an engine and its worker thread.

namespace
{
constexpr double fs = 48000.0;
constexpr int highBand = 107; // 9957 Hz: above 0.07 fs, so its bells ask for matched designs
constexpr int waitMs = 5000;

struct WorkerRig
{
    explicit WorkerRig (double rate = fs) : sampleRate (rate) { engine.prepare ({ sampleRate, 128, 2 }); }

    void setBell (int band, float gain, double q, float slope)
    {
        engine.setBandQ (band, q);
        engine.setBandSlope (band, slope);
        engine.setBandGain (band, gain);
    }

    void run (juce::AudioBuffer<float>& buffer)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += 128)
        {
            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, static_cast<size_t> (start),
                                                static_cast<size_t> (std::min (128, buffer.getNumSamples() - start)));
            engine.process (block);
        }
    }

    /** Installs what the worker answered (on silence, so the crossfade leaves no trace) and
        measures the impulse response from there on, without resetting the engine. */
    MeasuredResponse installAndMeasure()
    {
        EXPECT_TRUE (engine.waitForMatchedDesigns (waitMs));
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        run (silence);
        return MeasuredResponse::of ([this] (juce::dsp::AudioBlock<float>& block) { engine.process (block); }, sampleRate, 1 << 15);
    }

    double sampleRate;
    QuillonEngine engine { true, false };
};

double worstPrototypeErrorDb (const MeasuredResponse& response, double f0, double q, float gain, int order)
{
    double worst = 0.0;

    for (int l = 0; l < 200; ++l)
    {
        const double f = 40.0 * std::pow (0.45 * response.getSampleRate() / 40.0, l / 199.0);
        const double prototype = toDb (MatchedBellDesigner::analogMagnitude (f, response.getSampleRate(), f0, q, gain, order));
        worst = std::max (worst, std::abs (response.gainDb (f) - prototype));
    }

    return worst;
}

TEST (MatchedDesigns, RapidChangesEndWithTheLastOneInstalled)
{
    WorkerRig rig;
    rig.setBell (highBand, 3.0f, 4.318, 0.0f);

    for (float gain : { 4.0f, 6.0f, 9.0f, 12.0f })
        rig.engine.setBandGain (highBand, gain);

    const auto& slot = rig.engine.getMatchedSlot (highBand);
    EXPECT_GE (slot.requestGeneration.load(), 5);

    const auto response = rig.installAndMeasure();
    EXPECT_EQ (slot.appliedGeneration, slot.requestGeneration.load());
    EXPECT_TRUE (slot.result.ok);

    // What plays is the fit to the last request, within 0.25 dB of its prototype.
    EXPECT_LT (worstPrototypeErrorDb (response, EngineRig::bandHz (highBand), 4.318, 12.0f, 1), 0.25);
}

TEST (MatchedDesigns, AnswersForABandThatChangedMeanwhileAreDropped)
{
    WorkerRig shelf, flat;

    for (auto* rig : { &shelf, &flat })
    {
        rig->setBell (highBand, 12.0f, 4.318, 0.0f);
        ASSERT_TRUE (rig->engine.waitForMatchedDesigns (waitMs)); // answered, not yet installed
    }

    shelf.engine.setBandFilterType (highBand, QuillonEngine::lowShelf);
    flat.engine.setBandGain (highBand, 0.05f);

    // The shelf plays its shelf: +12 dB far below the corner, where a bell would be flat.
    EXPECT_NEAR (shelf.installAndMeasure().gainDb (200.0), 12.0, 0.05);
    EXPECT_EQ (shelf.engine.getMatchedSlot (highBand).appliedGeneration, shelf.engine.getMatchedSlot (highBand).requestGeneration.load());

    // The bell that fell to 0.05 dB is bypassed: an exact impulse.
    const auto bypassed = flat.installAndMeasure().samples();
    EXPECT_EQ (bypassed[0], 1.0);
    EXPECT_TRUE (std::all_of (bypassed.begin() + 1, bypassed.end(), [] (double x) { return x == 0.0; }));
}

TEST (MatchedDesigns, InstallingFadesOverExactly128SamplesPerChannel)
{
    // W installs at its first block; B never installs (the bilinear design the fade starts
    // from); M is the fitted biquads running from silence (the design the fade ends on).
    WorkerRig w;
    w.setBell (highBand, 9.0f, 2.0, 0.0f);
    ASSERT_TRUE (w.engine.waitForMatchedDesigns (waitMs));
    const auto& result = w.engine.getMatchedSlot (highBand).result;
    ASSERT_TRUE (result.ok);

    EngineRig b (fs);
    b.setBand (highBand, QuillonEngine::bell, 9.0f, 2.0, 0.0f);

    juce::AudioBuffer<float> input (2, 512);
    juce::Random random (6);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            input.setSample (c, i, random.nextFloat() - 0.5f);

    auto faded = input, bilinear = input;
    w.run (faded);

    for (int start = 0; start < 512; start += 128)
    {
        juce::dsp::AudioBlock<float> block (bilinear.getArrayOfWritePointers(), 2, static_cast<size_t> (start), 128);
        b.engine->process (block);
    }

    for (int c = 0; c < 2; ++c)
    {
        std::array<double, 6> s1 {}, s2 {};

        for (int i = 0; i < 512; ++i)
        {
            double y = input.getSample (c, i);

            for (int k = 0; k < result.count; ++k)
            {
                const auto& q = result.biquads[static_cast<size_t> (k)];
                const double x = y;
                y = q.b0 * x + s1[static_cast<size_t> (k)];
                s1[static_cast<size_t> (k)] = q.b1 * x - q.a1 * y + s2[static_cast<size_t> (k)];
                s2[static_cast<size_t> (k)] = q.b2 * x - q.a2 * y;
            }

            const float share = i < 128 ? static_cast<float> (128 - i) / 128.0f : 0.0f;
            const float expected = static_cast<float> (y) * (1.0f - share) + bilinear.getSample (c, i) * share;
            ASSERT_NEAR (faded.getSample (c, i), expected, 1e-6f) << "channel " << c << ", sample " << i;
        }
    }
}

TEST (MatchedDesigns, ABellWhoseNewSettingsDoNotFitFallsBackToItsBilinearDesign)
{
    // 44.1 kHz, 3136 Hz, Q 8, order 4: +6 dB fits, +12 dB does not (unstable first solve).
    constexpr double rate = 44100.0;
    constexpr int band = 87;
    WorkerRig rig (rate);
    rig.setBell (band, 6.0f, 8.0, 0.3f);
    rig.installAndMeasure();
    ASSERT_TRUE (rig.engine.getMatchedSlot (band).result.ok);

    rig.engine.setBandGain (band, 12.0f); // same shape: the matched design would keep playing
    const auto response = rig.installAndMeasure();
    EXPECT_FALSE (rig.engine.getMatchedSlot (band).result.ok);

    EngineRig bilinear (rate);
    bilinear.setBand (band, QuillonEngine::bell, 12.0f, 8.0, 0.3f);
    const auto expected = bilinear.response (1 << 15);

    for (double f : { 1000.0, 2800.0, EngineRig::bandHz (band), 3500.0, 8000.0 })
        EXPECT_NEAR (response.gainDb (f), expected.gainDb (f), 0.01) << f;
}

TEST (MatchedDesigns, AFitJustOutsideTheAcceptanceLimitIsRejectedAndTheBandKeepsItsOrdinaryDesign)
{
    // 96 kHz, 7040 Hz, Q 8, -6 dB, order 10: the best fit misses the prototype by between one
    // and two times the 0.25 dB limit (measured here, independently of the designer's check).
    constexpr double rate = 96000.0;
    constexpr int band = 101;
    constexpr double q = 8.0;
    constexpr float gain = -6.0f;
    constexpr int order = 10;
    const double f0 = EngineRig::bandHz (band);

    MatchedBellDesigner designer;
    const auto fit = designer.design (rate, f0, q, gain, order);
    ASSERT_GT (fit.count, 0);
    double miss = 0.0;

    for (int l = 0; l < 2000; ++l)
    {
        const double f = MatchedBellDesigner::minCheckHz * std::pow (MatchedBellDesigner::maxCheckRatio * rate / MatchedBellDesigner::minCheckHz, l / 1999.0);
        miss = std::max (miss, std::abs (toDb (MatchedBellDesigner::cascadeMagnitude (fit.biquads.data(), fit.count, f, rate))
                                         - toDb (MatchedBellDesigner::analogMagnitude (f, rate, f0, q, gain, order))));
    }

    EXPECT_GT (miss, MatchedBellDesigner::maxFitErrorDb);
    EXPECT_LT (miss, 2.0 * MatchedBellDesigner::maxFitErrorDb);
    EXPECT_FALSE (fit.ok);

    // Through the worker: the band plays exactly what an engine without matched designs plays.
    WorkerRig rig (rate);
    rig.setBell (band, gain, q, 1.0f);
    const auto heard = rig.installAndMeasure();
    EXPECT_FALSE (rig.engine.getMatchedSlot (band).result.ok);

    EngineRig ordinary (rate);
    ordinary.setBand (band, QuillonEngine::bell, gain, q, 1.0f);
    const auto expected = ordinary.response (1 << 15);

    for (size_t i = 0; i < heard.samples().size(); ++i)
        ASSERT_NEAR (heard.samples()[i], expected.samples()[i], 1e-7) << i;
}

TEST (MatchedDesigns, TheAudioPathAllocatesNothingWhileTheWorkerAnswers)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not installed in sanitizer builds";

    WorkerRig rig;
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    float gain = 1.0f;
    AllocationCounter counter;

    for (int block = 0; block < 2000; ++block)
    {
        // High bells moving: requests go out, answers come back and are installed.
        if (block % 50 == 0)
        {
            gain = gain > 11.0f ? 1.0f : gain + 1.5f;

            for (int band = 100; band < 110; ++band)
                rig.engine.setBandGain (band, gain);
        }

        rig.run (buffer);

        if (block % 200 == 0)
            juce::Thread::sleep (5); // let the worker keep up now and then
    }

    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.frees(), 0u);
}
} // namespace
