/*
 * Checks that the per-band response snapshots a display engine publishes match what an audio
 * engine plays. The cases cover drawn against measured magnitudes for each filter type and mode,
 * the switch from the bilinear drawing to the analog prototype once matched high bells are
 * installed, and flat drawings for neutral and bypassed bands. They also cover versioning and
 * immutability of held snapshots, and reads from another thread during redesigns. DisplayRig wraps
 * a display engine prepared at 48 kHz in 128-sample stereo blocks, and readBandResponse hands a
 * snapshot to a callback that copies results out.
 */
#include <gtest/gtest.h>

#include "dsp/MatchedBellDesigner.h"
#include "support/EngineRig.h"
#include "support/EngineTestAccess.h"

// What the display engine publishes must be what the audio engine plays.

namespace
{
constexpr double fs = 48000.0;

struct DisplayRig
{
    // The mode is set through setVoicing before prepare, so the snapshots prepare publishes
    // already use it.
    explicit DisplayRig (int mode = QuillonEngine::normal)
    {
        QuillonEngine::Voicing voicing;
        voicing.eqMode = mode;
        engine.setVoicing (voicing);
        engine.prepare ({ fs, 128, 2 });
    }

    void setBand (int band, int type, float gain, double q, float slope)
    {
        // Gain is set last. Each setter that redesigns publishes a snapshot, so the final snapshot
        // reflects all four settings.
        engine.setBandFilterType (band, type);
        engine.setBandQ (band, q);
        engine.setBandSlope (band, slope);
        engine.setBandGain (band, gain);
    }

    double drawnDb (int band, double f) const
    {
        double m = 0.0;
        engine.readBandResponse (band, [&] (const QuillonEngine::BandResponseSnapshot& s) { m = s.getMagnitudeAtFrequency (f); });
        // Clamped to the smallest normal double, so a zero magnitude gives a very low finite dB
        // value rather than the log of zero.
        return toDb (std::max (m, 2.2250738585072014e-308));
    }

    int version (int band) const
    {
        // Stays -1 if readBandResponse never calls back.
        int v = -1;
        engine.readBandResponse (band, [&] (const QuillonEngine::BandResponseSnapshot& s) { v = s.version; });
        return v;
    }

    // Built with its second constructor flag set. The EngineRig engines have no snapshot store and
    // return false from readBandResponse.
    QuillonEngine engine { false, true };
};

TEST (BandResponseSnapshot, DrawsWhatTheAudioEngineMeasures)
{
    struct Case
    {
        int type, band;
        float gain;
        double q;
        float slope;
        int mode;
    };
    const Case cases[] = {
        { QuillonEngine::bell, 40, 9.0f, 2.0, 0.6f, QuillonEngine::normal },
        { QuillonEngine::bell, 60, -6.0f, 4.318, 0.0f, QuillonEngine::console },
        { QuillonEngine::bell, 100, 6.0f, 1.0, 1.0f, QuillonEngine::modern }, // high, but Modern never matches
        { QuillonEngine::lowShelf, 45, 6.0f, 0.7071, 0.5f, QuillonEngine::normal },
        { QuillonEngine::highShelf, 90, -9.0f, 0.7071, 0.3f, QuillonEngine::modern },
        { QuillonEngine::highCut, 70, 0.0f, 4.318, 0.4f, QuillonEngine::normal },
        { QuillonEngine::lowCut, 30, 3.0f, 0.7071, 1.0f, QuillonEngine::normal },
        { QuillonEngine::bandPass, 60, 0.0f, 0.5, 0.2f, QuillonEngine::normal },
        { QuillonEngine::bandPass, 80, -3.0f, 8.0, 0.0f, QuillonEngine::normal },
        { QuillonEngine::notch, 110, 0.0f, 2.0, 0.5f, QuillonEngine::normal }, // a notch never matches
        { QuillonEngine::allPass, 60, 0.0f, 2.0, 0.0f, QuillonEngine::normal },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << ", band " << c.band << ", mode " << c.mode);
        DisplayRig display (c.mode);
        EngineRig audio (fs, c.mode);
        display.setBand (c.band, c.type, c.gain, c.q, c.slope);
        audio.setBand (c.band, c.type, c.gain, c.q, c.slope);
        // Set after setBand, so the audio engine plays the bands without the mode's colouring
        // while the display still draws for c.mode; the drawing must match either way.
        EngineTestAccess::voicing (*audio.engine).eqMode = QuillonEngine::normal; // measure the bands without colouring
        const auto measured = audio.response (1 << 16);
        const double fc = EngineRig::bandHz (c.band);

        for (double ratio : { 0.125, 0.5, 0.9, 1.0, 1.1, 2.0, 8.0 })
        {
            const double f = fc * ratio;

            // Skips points outside 20 Hz to 0.45 fs, and those a cut has pushed under -100 dB,
            // where the measured level is too small to compare to 0.05 dB.
            if (f < 20.0 || f > 0.45 * fs || measured.gainDb (f) < -100.0)
                continue;

            EXPECT_NEAR (display.drawnDb (c.band, f), measured.gainDb (f), 0.05) << f << " Hz";
        }
    }
}

TEST (BandResponseSnapshot, AHighBellIsDrawnAsThePrototypeOnceItsMatchedDesignPlays)
{
    constexpr int band = 107;
    constexpr float gain = 12.0f;
    const double fc = EngineRig::bandHz (band);
    DisplayRig display;
    display.setBand (band, QuillonEngine::bell, gain, 4.318, 0.0f);

    // Until the fit is in, the drawing is the bilinear design that plays.
    EngineRig bilinear (fs);
    bilinear.setBand (band, QuillonEngine::bell, gain, 4.318, 0.0f);
    // At 0.4 fs, high in the band, the drawing must follow the bilinear design until the matched
    // one is installed.
    EXPECT_NEAR (display.drawnDb (band, 0.4 * fs), bilinear.response (1 << 15).gainDb (0.4 * fs), 0.05);

    ASSERT_TRUE (display.engine.waitForMatchedDesigns (5000));
    // Once the matched designs are waited for and installed, the drawing is the analog prototype
    // itself to within 1e-9 dB.
    display.engine.installMatchedDesigns();

    // The audio engine with its own worker, after its install, plays within 0.25 dB of it.
    QuillonEngine audio (true, false);
    audio.prepare ({ fs, 128, 2 });
    audio.setBandGain (band, gain);
    ASSERT_TRUE (audio.waitForMatchedDesigns (5000));
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::dsp::AudioBlock<float> block (silence);
    // One block of silence lets process install the matched designs the worker has finished.
    audio.process (block);
    const auto played = MeasuredResponse::of ([&] (juce::dsp::AudioBlock<float>& b) { audio.process (b); }, fs, 1 << 15);

    for (double f : { 100.0, 5000.0, 9000.0, fc, 11000.0, 15000.0, 0.45 * fs })
    {
        EXPECT_NEAR (display.drawnDb (band, f), toDb (MatchedBellDesigner::analogMagnitude (f, fs, fc, 4.318, gain, 1)), 1e-9) << f;
        EXPECT_NEAR (played.gainDb (f), display.drawnDb (band, f), 0.25) << f;
    }
}

TEST (BandResponseSnapshot, NeutralBandsDrawFlat)
{
    DisplayRig display;
    display.setBand (10, QuillonEngine::bell, 0.005f, 2.0, 0.0f);
    display.setBand (11, QuillonEngine::bell, 0.05f, 2.0, 0.0f); // audible threshold not reached: bypassed
    display.setBand (12, QuillonEngine::notch, 9.0f, 2.0, 0.0f); // the notch ignores its gain

    // Each flag starts at the opposite of its expected value, so its assertion fails if the
    // callback never runs.
    bool neutral10 = false, neutral11 = true;
    display.engine.readBandResponse (10, [&] (const auto& s) { neutral10 = s.neutral; });
    display.engine.readBandResponse (11, [&] (const auto& s) { neutral11 = s.neutral; });
    EXPECT_TRUE (neutral10);
    EXPECT_FALSE (neutral11);
    // Not neutral, yet drawn as exactly 0 dB: a bypassed band is drawn flat.
    EXPECT_EQ (display.drawnDb (11, EngineRig::bandHz (11)), 0.0);
    // The notch draws -30 dB at its centre whatever its 9 dB gain.
    EXPECT_NEAR (display.drawnDb (12, EngineRig::bandHz (12)), -30.0, 0.01);

    // No store in an engine built without snapshots.
    EngineRig audio (fs);
    EXPECT_FALSE (audio.engine->readBandResponse (10, [] (const auto&) {}));
}

TEST (BandResponseSnapshot, AHeldSnapshotNeverChangesAndVersionsCountPublications)
{
    DisplayRig display;
    constexpr int band = 50;
    EXPECT_EQ (display.version (band), 1); // prepare published every band once

    display.engine.setBandGain (band, 3.0f);
    display.engine.setBandQ (band, 2.0);
    // One publication each for the gain change and the Q change: 1 + 2 = 3.
    EXPECT_EQ (display.version (band), 3);

    display.engine.readBandResponse (band, [&] (const QuillonEngine::BandResponseSnapshot& held) {
        const double before = held.getMagnitudeAtFrequency (EngineRig::bandHz (band));

        // Two redesigns while it is held: the second goes to the third slot.
        display.engine.setBandGain (band, 9.0f);
        display.engine.setBandGain (band, -6.0f);

        // The callback still holds version 3 with gain 3 dB and its old peak, while the engine has
        // moved on to versions 4 and 5.
        EXPECT_EQ (held.version, 3);
        EXPECT_EQ (held.gain, 3.0f);
        EXPECT_EQ (held.getMagnitudeAtFrequency (EngineRig::bandHz (band)), before);
    });

    // After the callback returns, the newest publication is visible: version 5 with gain -6 dB.
    EXPECT_EQ (display.version (band), 5);
    EXPECT_NEAR (display.drawnDb (band, EngineRig::bandHz (band)), -6.0, 0.01);
}

TEST (BandResponseSnapshot, ReadersOnOtherThreadsNeverSeeATornSnapshot)
{
    // The message thread redesigns while another thread reads: every snapshot read must be a
    // whole design (gain and drawn peak agree). The sanitizer builds run this under TSan.
    DisplayRig display;
    constexpr int band = 60;
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, reads { 0 };

    std::thread reader ([&] {
        while (! done.load())
        {
            display.engine.readBandResponse (band, [&] (const QuillonEngine::BandResponseSnapshot& s) {
                const double drawn = toDb (s.getMagnitudeAtFrequency (EngineRig::bandHz (band)));

                // Only active designs are checked, since for them the drawn peak must equal the
                // stored gain; a torn snapshot would break that.
                if (s.hpeqActive && std::abs (drawn - s.gain) > 0.01)
                    ++torn;
            });
            ++reads;
        }
    });

    // Keep redesigning until the reader has really overlapped with the writer, however late
    // a loaded machine starts it.
    constexpr int minimumRedesigns = 5000, minimumReads = 100;

    // Gains cycle through 24 values from -11.5 to 11.5 dB, never zero. The loop runs past 5000
    // redesigns until the reader has done at least 100 reads.
    for (int i = 0; i < minimumRedesigns || reads.load() < minimumReads; ++i)
        display.engine.setBandGain (band, static_cast<float> (i % 24) - 11.5f);

    done = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_GE (reads.load(), minimumReads);
}
} // namespace
