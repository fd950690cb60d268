/*
 * Runs QuillonEngine through EngineRig on noise and compares its output with references built from
 * separate engines. The checks cover bit-exact passthrough for inactive, bypassed and isolated
 * bands, the 128-sample crossfade when a band's shape changes, the punchy mode's envelope-driven
 * boost, mid/side routing, recovery from non-finite input and passthrough of a third channel. Each
 * test builds fresh rigs, so no filter state carries between cases. The run helper processes
 * buffers in place in fixed-size blocks, so a rig can stop at one sample and resume at another.
 */
#include <gtest/gtest.h>

#include "support/EngineRig.h"
#include "support/TestSignals.h"

namespace
{
constexpr double fs = 48000.0;

juce::AudioBuffer<float> noise (int channels, int length) { return ::noise (channels, length, 11); }

/** Runs `buffer` through the engine in blocks of `blockSize`, in place. */
void run (QuillonEngine& engine, juce::AudioBuffer<float>& buffer, int blockSize = 128, int from = 0)
{
    // Starting at `from` lets a caller resume mid-buffer after processing the head elsewhere. The
    // last block is cut to what remains: 1024 samples from 1024 in blocks of 128 gives exactly
    // eight blocks, while a 1000-sample buffer would end with a 104-sample block.
    for (int start = from; start < buffer.getNumSamples(); start += blockSize)
    {
        // The block views the buffer's own channel pointers at an offset, so processing writes
        // straight back into `buffer`.
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), static_cast<size_t> (buffer.getNumChannels()),
                                            static_cast<size_t> (start), static_cast<size_t> (std::min (blockSize, buffer.getNumSamples() - start)));
        engine.process (block);
    }
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    // Exact float equality over the whole channel: any rounding difference fails, which is what
    // bit-exactness requires.
    return std::equal (a.getReadPointer (channel), a.getReadPointer (channel) + a.getNumSamples(), b.getReadPointer (channel));
}

TEST (AudioPath, InactiveBandsLeaveTheSignalBitExact)
{
    EngineRig rig (fs);
    // A gain of 0.005 dB stays under the active threshold, band 20 has no gain, and band 30 would
    // boost 9 dB but is bypassed; all three must leave both channels untouched.
    rig.setBand (10, QuillonEngine::bell, 0.005f, 2.0, 0.0f); // below the active threshold
    rig.setBand (20, QuillonEngine::lowShelf, 0.0f, 0.7071, 0.5f);
    rig.setBand (30, QuillonEngine::bell, 9.0f, 2.0, 0.0f);
    rig.engine->setBandBypassed (30, true); // bypassed: no effect whatever it is

    const auto input = noise (2, 4096);
    auto output = input;
    run (*rig.engine, output);

    EXPECT_TRUE (identical (input, output, 0));
    EXPECT_TRUE (identical (input, output, 1));
}

TEST (AudioPath, IsolationPlaysOnlyTheBandPassInEveryMode)
{
    const auto input = noise (2, 2048);
    auto reference = input;
    {
        EngineRig rig (fs);
        // The reference has no bands set, only isolation on band 70, so it is what isolation alone
        // produces.
        rig.engine->setIsolate (true, 70);
        run (*rig.engine, reference);
    }

    for (int mode : { QuillonEngine::normal, QuillonEngine::console, QuillonEngine::rovediTube })
    {
        SCOPED_TRACE (mode);
        EngineRig rig (fs, mode);
        // Bands 30 and 90 are active here, yet with band 70 isolated the output must match the
        // reference exactly in each of the three modes, so neither other bands nor the mode reach
        // an isolated signal.
        rig.setBand (30, QuillonEngine::bell, 12.0f, 1.0, 0.0f);
        rig.setBand (90, QuillonEngine::highCut, 0.0f, 0.7071, 1.0f);
        rig.engine->setIsolate (true, 70);
        auto output = input;
        run (*rig.engine, output);
        EXPECT_TRUE (identical (reference, output, 0));
    }
}

TEST (AudioPath, AShapeChangeCrossfadesFromTheOldDesignToAFreshOneOver128Samples)
{
    // Band 64 has its Q changed from 2 to 5 halfway through 2048 samples.
    constexpr int band = 64, changeAt = 1024, length = 2048;
    const auto input = noise (2, length);

    // Old: the first design all along. New: the second design starting from silence at the change.
    EngineRig oldRig (fs), newRig (fs), rig (fs);
    oldRig.setBand (band, QuillonEngine::bell, 9.0f, 2.0, 0.3f);
    newRig.setBand (band, QuillonEngine::bell, 9.0f, 5.0, 0.3f);
    rig.setBand (band, QuillonEngine::bell, 9.0f, 2.0, 0.3f);

    auto oldOut = input, newOut = input, out = input;
    run (*oldRig.engine, oldOut);
    juce::AudioBuffer<float> tail (2, length - changeAt);
    for (int c = 0; c < 2; ++c)
        tail.copyFrom (c, 0, input, c, changeAt, length - changeAt);
    // newRig processes the tail alone, so its output is the new design starting from silence: the
    // fresh state expected after the change.
    run (*newRig.engine, tail);

    // This buffer aliases the first 1024 samples of out, so rig processes them in place before the
    // Q change, and the rest is processed from changeAt on.
    juce::AudioBuffer<float> head (out.getArrayOfWritePointers(), 2, 0, changeAt);
    run (*rig.engine, head);
    rig.engine->setBandQ (band, 5.0);
    run (*rig.engine, out, 128, changeAt);

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < length - changeAt; ++i)
        {
            // The old design's share falls linearly over 128 samples: at i = 0 the output is all
            // old, at i = 64 it is half of each, and from i = 128 on it is all new.
            const float share = i < 128 ? static_cast<float> (128 - i) / 128.0f : 0.0f;
            const float expected = tail.getSample (c, i) * (1.0f - share) + oldOut.getSample (c, changeAt + i) * share;
            ASSERT_NEAR (out.getSample (c, changeAt + i), expected, 1e-6f) << "channel " << c << ", sample " << i;
        }
    }

    // A gain change alone retunes the running design: no fade, no restart.
    const int active = rig.engine->getActiveHpeq (band);
    rig.engine->setBandGain (band, 3.0f);
    EXPECT_EQ (rig.engine->getActiveHpeq (band), active);
}

TEST (AudioPath, PunchyBoostsFollowThePeakEnvelopeAndCutsNever)
{
    constexpr int band = 60;
    const double fc = EngineRig::bandHz (band);

    // A tiny impulse keeps the envelope near 0: the boost plays with its sustain share.
    EngineRig boost (fs, QuillonEngine::punchy);
    // Sustain 0.6 means a boost with the envelope at zero plays at 0.6 of its gain, 3.6 of 6 dB
    // here.
    auto voicing = boost.engine->getVoicing();
    voicing.punchySustain = 0.6f;
    boost.engine->setVoicing (voicing);
    boost.setBand (band, QuillonEngine::bell, 6.0f, 4.318, 0.0f);
    boost.settle();
    boost.engine->reset();
    // Scaling the probe down by 1e-4 before processing keeps the envelope near zero. Scaling back
    // up by 1e4 restores unity, so the measured response is the band's alone.
    auto quiet = MeasuredResponse::of ([&] (juce::dsp::AudioBlock<float>& b) {
        b.multiplyBy (1e-4f);
        boost.engine->process (b);
        b.multiplyBy (1e4f);
    },
                                       fs, 1 << 15);

    // The band's difference signal is scaled by the gain the envelope allows: 3.6 of 6 dB.
    const double scale = std::pow (10.0, (3.6 - 6.0) / 20.0);
    // Worked through: 6 dB is a linear gain of 1.995, and its 0.995 difference times the scale of
    // 0.759 gives 1.755, about 4.89 dB at the band centre.
    EXPECT_NEAR (quiet.gainDb (fc), toDb (1.0 + (std::pow (10.0, 6.0 / 20.0) - 1.0) * scale), 0.01);

    // A cut must measure the full -6 dB both with a near-silent probe and with one at 0.9, so the
    // envelope never scales cuts.
    for (float level : { 1e-4f, 0.9f })
    {
        EngineRig cut (fs, QuillonEngine::punchy);
        cut.setBand (band, QuillonEngine::bell, -6.0f, 4.318, 0.0f);
        cut.engine->reset();
        auto response = MeasuredResponse::of ([&] (juce::dsp::AudioBlock<float>& b) {
            b.multiplyBy (level);
            cut.engine->process (b);
            b.multiplyBy (1.0f / level);
        },
                                              fs, 1 << 15);
        EXPECT_NEAR (response.gainDb (fc), -6.0, 0.01) << level;
    }
}

TEST (AudioPath, PunchyBoostRecoversWithTheEnvelopesReleaseTimeConstant)
{
    // A full-scale block charges the envelope to 1; over silence it falls as exp(-t / 75 ms),
    // whatever the block size. The boost then plays with gain 6 * (0.6 + 0.4 e) dB, which shows
    // as the scale of the band's difference signal against an uncharged twin on quiet noise.
    constexpr int band = 60;
    // With sustain 0.6 the envelope controls the remaining 0.4 of the 6 dB, so the charged rig
    // plays 2.4 e dB above its twin.
    constexpr float sustain = 0.6f, boostDb = 6.0f;
    constexpr double releaseSeconds = 0.075;
    constexpr int block = static_cast<int> (EngineRig::blockSize);

    const auto punchyRig = [&] {
        auto rig = std::make_unique<EngineRig> (fs, QuillonEngine::punchy);
        auto voicing = rig->engine->getVoicing();
        voicing.punchySustain = sustain;
        rig->engine->setVoicing (voicing);
        rig->setBand (band, QuillonEngine::bell, boostDb, 4.318, 0.0f);
        return rig;
    };
    const auto runBlock = [] (EngineRig& rig, juce::AudioBuffer<float>& buffer) {
        juce::dsp::AudioBlock<float> view (buffer);
        rig.engine->process (view);
    };

    for (int silentBlocks : { 20, 28, 56, 112 }) // from 53 ms on: the loud block's ringing has died away
    {
        SCOPED_TRACE (silentBlocks);
        // The twin only ever sees silence, so its envelope stays near zero and it plays the boost
        // at its sustain share. This gives a baseline with the same band shape.
        auto charged = punchyRig(), twin = punchyRig();

        juce::AudioBuffer<float> loud (2, block);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (loud.getWritePointer (c), 1.0f, block);
        runBlock (*charged, loud);

        for (int i = 0; i < silentBlocks; ++i)
        {
            juce::AudioBuffer<float> silence (2, block);
            silence.clear();
            runBlock (*charged, silence);
            silence.clear();
            runBlock (*twin, silence);
        }

        // Quiet noise into both: the charged band's difference signal over the twin's.
        const auto quiet = noise (2, block);
        juce::AudioBuffer<float> a (quiet), b (quiet);
        // A level of 1e-3 keeps the measuring block's own effect on either envelope small.
        a.applyGain (1.0e-3f);
        b.applyGain (1.0e-3f);
        // Keeps the unprocessed input, since both a and b are processed in place.
        const juce::AudioBuffer<float> input (a);
        runBlock (*charged, a);
        runBlock (*twin, b);

        // cross / twinEnergy is the least-squares scale of the charged difference signal against
        // the twin's. Both share one band shape, so toDb of that scale is the extra gain in dB.
        double cross = 0.0, twinEnergy = 0.0;
        for (int i = 0; i < block; ++i)
        {
            const double da = a.getSample (0, i) - input.getSample (0, i), db = b.getSample (0, i) - input.getSample (0, i);
            cross += da * db;
            twinEnergy += db * db;
        }

        // The envelope after the silence and this block's own step.
        const double envelope = std::exp (-static_cast<double> ((silentBlocks + 1) * block) / (fs * releaseSeconds));
        const double expectedDb = boostDb * (1.0 - sustain) * envelope;
        EXPECT_NEAR (toDb (cross / twinEnergy), expectedDb, 0.02);
    }
}

TEST (AudioPath, AMidOnlyBandLeavesTheSideUntouched)
{
    EngineRig rig (fs);
    // Band 60 becomes a mid-only bell and band 90 a side-only shelf; each must land only on its
    // own component.
    rig.setBand (60, QuillonEngine::bell, 9.0f, 1.0, 0.0f);
    rig.setBand (90, QuillonEngine::lowShelf, -6.0f, 0.7071, 0.5f);
    rig.engine->setBandChannelMode (60, QuillonEngine::midOnly);
    rig.engine->setBandChannelMode (90, QuillonEngine::sideOnly);

    const auto input = noise (2, 4096);
    auto output = input;
    run (*rig.engine, output);

    // Reference: each band on the one signal it may touch.
    EngineRig midBand (fs), sideBand (fs);
    midBand.setBand (60, QuillonEngine::bell, 9.0f, 1.0, 0.0f);
    sideBand.setBand (90, QuillonEngine::lowShelf, -6.0f, 0.7071, 0.5f);
    juce::AudioBuffer<float> mid (1, 4096), side (1, 4096);

    for (int i = 0; i < 4096; ++i)
    {
        // Mid is (L + R) / 2 and side is (L - R) / 2; the assertions below decode the stereo
        // output the same way.
        mid.setSample (0, i, 0.5f * (input.getSample (0, i) + input.getSample (1, i)));
        side.setSample (0, i, 0.5f * (input.getSample (0, i) - input.getSample (1, i)));
    }

    run (*midBand.engine, mid);
    run (*sideBand.engine, side);

    for (int i = 0; i < 4096; ++i)
    {
        ASSERT_NEAR (0.5f * (output.getSample (0, i) + output.getSample (1, i)), mid.getSample (0, i), 1e-6f) << i;
        ASSERT_NEAR (0.5f * (output.getSample (0, i) - output.getSample (1, i)), side.getSample (0, i), 1e-6f) << i;
    }

    // On a mono block the channel modes are ignored.
    auto mono = noise (1, 1024);
    auto monoReference = mono;
    EngineRig plain (fs);
    plain.setBand (60, QuillonEngine::bell, 9.0f, 1.0, 0.0f);
    plain.setBand (90, QuillonEngine::lowShelf, -6.0f, 0.7071, 0.5f);
    // The reset clears the state the stereo run left in rig, so its mono output can equal that of
    // a fresh engine with the same bands and no channel modes.
    rig.engine->reset();
    run (*rig.engine, mono);
    run (*plain.engine, monoReference);
    EXPECT_TRUE (identical (mono, monoReference, 0));
}

TEST (AudioPath, ANonFiniteBurstNeverOutlivesItself)
{
    // Six band types, with gains for those that use them, each hit first by a NaN burst and then
    // by an infinity burst.
    const struct
    {
        int type;
        float gain;
    } bands[] = {
        { QuillonEngine::bell, 9.0f },
        { QuillonEngine::lowShelf, 6.0f },
        { QuillonEngine::highCut, 0.0f },
        { QuillonEngine::bandPass, 0.0f },
        { QuillonEngine::allPass, 0.0f },
        { QuillonEngine::notch, 0.0f },
    };

    for (const auto& b : bands)
    {
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE (::testing::Message() << "type " << b.type << ", " << bad);
            EngineRig rig (fs), fresh (fs);
            rig.setBand (70, b.type, b.gain, 2.0, 0.5f);
            fresh.setBand (70, b.type, b.gain, 2.0, 0.5f);

            auto burst = noise (2, 512);
            // Ten bad samples on the left channel only, inside the first block.
            for (int i = 100; i < 110; ++i)
                burst.setSample (0, i, bad);
            run (*rig.engine, burst);

            // The block after the burst is finite again...
            juce::AudioBuffer<float> silence (2, 48000);
            silence.clear();
            run (*rig.engine, silence);
            for (int i = 0; i < silence.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (silence.getSample (0, i)) && std::isfinite (silence.getSample (1, i))) << i;

            // ...and the band still sounds as designed, with no reset from outside.
            const auto process = [] (EngineRig& r) { return [&r] (juce::dsp::AudioBlock<float>& block) { r.engine->process (block); }; };
            fresh.settle();
            // The band is compared with an untouched twin at 100 Hz, the band centre and 5 kHz, to
            // within 0.001 dB. This shows the burst left no lasting change in the band's state or
            // design.
            const auto afterBurst = MeasuredResponse::of (process (rig), fs, 1 << 14);
            const auto asNew = MeasuredResponse::of (process (fresh), fs, 1 << 14);

            for (double f : { 100.0, EngineRig::bandHz (70), 5000.0 })
                EXPECT_NEAR (afterBurst.gainDb (f), asNew.gainDb (f), 0.001) << f;
        }
    }
}

TEST (AudioPath, AThirdChannelPassesTheHighOrderPathsUntouched)
{
    EngineRig rig (fs);
    // Re-prepared for three channels on top of EngineRig's own preparation; band 50 is a bell and
    // band 100 a low cut, both with slope 1.
    rig.engine->prepare ({ fs, EngineRig::blockSize, 3 });
    rig.setBand (50, QuillonEngine::bell, 9.0f, 1.0, 1.0f);
    rig.setBand (100, QuillonEngine::lowCut, 0.0f, 0.7071, 1.0f);

    const auto input = noise (3, 2048);
    auto output = input;
    run (*rig.engine, output);
    // Channel 2 must come out bit-exact while channel 0 changes, so the bands act but skip the
    // extra channel.
    EXPECT_TRUE (identical (input, output, 2));
    EXPECT_FALSE (identical (input, output, 0));
}
} // namespace
