/*
 * Runs the renderer binary on generated audio and checks what it writes. A flat render must match
 * its input and come with a JSON summary. Formats, bit depths and channel counts must be kept or
 * converted as expected, and each filter type must change a sine by a known amount. Console
 * colouring must stay time-aligned, --block must match the processor run in host blocks of that
 * size, and a high bell must match its analog prototype byte for byte on every run. Presets and
 * saved states must round-trip, and failures must exit with one line and no output.
 */
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "dsp/MatchedBellDesigner.h"
#include "processor/SorrelQuillonProcessor.h"
#include "render/RendererFixture.h"
#include "support/MeasuredResponse.h"
#include "support/ParameterAccess.h"

namespace
{
TEST_F (RendererTest, FlatRenderIsTheInputAlignedWithASummary)
{
    // One second of stereo noise at the default 24 bits.
    writeNoise ("in.wav", 2, 48000);
    const auto run = render ("in.wav out.wav");
    ASSERT_EQ (run.exitCode, 0) << run.err;

    double sampleRate = 0.0;
    int bits = 0;
    const auto input = read ("in.wav");
    const auto output = read ("out.wav", &sampleRate, &bits);
    EXPECT_EQ (sampleRate, 48000.0);
    EXPECT_EQ (bits, 24);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    ASSERT_EQ (output.getNumChannels(), 2);

    // With default settings and latency removed, each output sample matches its input sample to
    // within 1e-6.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (c, i), input.getSample (c, i), 1.0e-6f) << c << ":" << i;

    const auto summary = juce::JSON::parse (run.out);
    EXPECT_EQ (static_cast<double> (summary["sampleRate"]), 48000.0);
    EXPECT_EQ (static_cast<int> (summary["channels"]), 2);
    EXPECT_EQ (static_cast<int> (summary["frames"]), 48000);
    EXPECT_GT (static_cast<int> (summary["latencySamples"]), 0); // the oversampler's, reported in every mode
    // Uniform noise of amplitude 0.25: RMS 0.25/sqrt(3), about -16.8 dBFS.
    EXPECT_NEAR (static_cast<double> (summary["input"]["rmsDbfs"]), 20.0 * std::log10 (0.25 / std::sqrt (3.0)), 0.1);
    EXPECT_NEAR (static_cast<double> (summary["output"]["rmsDbfs"]), static_cast<double> (summary["input"]["rmsDbfs"]), 0.01);
    // The peak may not exceed the noise's amplitude of 0.25, which is 20·log10(0.25) ≈ -12.04
    // dBFS, plus 0.01 dB.
    EXPECT_LE (static_cast<double> (summary["output"]["peakDbfs"]), 20.0 * std::log10 (0.25) + 0.01);
}

TEST_F (RendererTest, FormatsBitDepthsAndChannelCounts)
{
    struct Case
    {
        const char* input;
        int channels;
        int inputBits;
        const char* output;
        const char* extra;
        int expectedBits;
    };
    // The expected depth follows the input, except that float into FLAC becomes 24 and --bits
    // overrides the depth.
    const Case cases[] = {
        { "mono.wav", 1, 16, "mono-out.wav", "", 16 },
        { "float.wav", 2, 32, "float-out.wav", "", 32 },
        { "float2.wav", 2, 32, "float-out.flac", "", 24 },
        { "in.flac", 2, 24, "from-flac.wav", "--bits 16", 16 },
        { "in.aiff", 1, 24, "from-aiff.aiff", "--block 1", 24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        // 44.1 kHz shows that the input's rate carries through rather than a fixed 48 kHz.
        writeNoise (c.input, c.channels, 4000, 44100.0, c.inputBits);
        // An empty extra leaves a leading space, which the shell ignores.
        const auto run = render (juce::String (c.extra) + " " + c.input + " " + c.output);
        ASSERT_EQ (run.exitCode, 0) << run.err;

        double sampleRate = 0.0;
        int bits = 0;
        const auto output = read (c.output, &sampleRate, &bits);
        EXPECT_EQ (output.getNumChannels(), c.channels);
        // The same 4000 frames come back, so latency compensation removes exactly the delay it
        // added.
        EXPECT_EQ (output.getNumSamples(), 4000);
        EXPECT_EQ (sampleRate, 44100.0);
        EXPECT_EQ (bits, c.expectedBits);
    }
}

TEST_F (RendererTest, EveryFilterTypeIsHeardInTheRender)
{
    // Band 53 is A4 (440 Hz). Each case: settings, a sine's frequency, its change in level.
    const struct
    {
        const char* settings;
        double hz;
        double minDb, maxDb;
    } cases[] = {
        { "--set band53=6 --set bandSlope53=1", 440.0, 5.9, 6.1 }, // the mesa bell
        { "--set band53=6 --set bandSlope53=1", 1760.0, -0.1, 0.1 },
        { "--set bandType53=1 --set band53=6", 55.0, 5.7, 6.1 },            // low shelf
        { "--set bandType53=2 --set band53=-6", 7040.0, -6.1, -5.7 },       // high shelf
        { "--set bandType53=3", 1760.0, -40.0, -20.0 },                     // high cut
        { "--set bandType53=4 --set bandSlope53=1", 110.0, -200.0, -80.0 }, // low cut, 96 dB/oct
        { "--set bandType53=5", 440.0, -30.5, -29.5 },                      // notch
        { "--set bandType53=6", 55.0, -200.0, -30.0 },                      // band pass
        { "--set bandType53=6", 440.0, -0.1, 0.1 },
        { "--set bandType53=7", 440.0, -0.05, 0.05 }, // all pass
    };

    constexpr int frames = 48000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.settings << " at " << c.hz << " Hz");
        juce::AudioBuffer<float> sine (1, frames);

        for (int i = 0; i < frames; ++i)
            sine.setSample (0, i, 0.25f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * c.hz * i / 48000.0)));

        write ("sine.wav", sine, 48000.0, 24);
        // --bits 32 writes float output, so cuts as deep as the -200 dB bounds survive in the
        // file.
        const auto run = render (juce::String (c.settings) + " --bits 32 sine.wav out.wav");
        ASSERT_EQ (run.exitCode, 0) << run.err;

        // The settled second half of the file.
        const auto output = read ("out.wav");
        // Only frames 24000 to 47999 are measured, after the filters settle. For example, an
        // output RMS half the input's gives 20·log10(0.5) ≈ -6.02 dB.
        const double change = 20.0 * std::log10 (output.getRMSLevel (0, frames / 2, frames / 2) / sine.getRMSLevel (0, frames / 2, frames / 2));
        EXPECT_GE (change, c.minDb);
        EXPECT_LE (change, c.maxDb);
    }
}

TEST_F (RendererTest, ConsoleColoursAudiblyAndStaysAlignedWithNormal)
{
    // Music-like content below 4 kHz, where the oversampler's filters delay by exactly the
    // latency it reports (its half-band filters disperse only near Nyquist).
    juce::AudioBuffer<float> tones (2, 48000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 48000; ++i)
        {
            float x = 0.0f;
            // Four partials of 0.15 each, so the sum never exceeds 0.6. Each phase is offset by
            // its own frequency value, so the partials do not all start together.
            for (double hz : { 110.0, 440.0, 1250.0, 3100.0 })
                x += 0.15f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / 48000.0 + hz));
            tones.setSample (c, i, x);
        }

    write ("in.wav", tones, 48000.0, 24);
    ASSERT_EQ (render ("--bits 32 --set eqMode=0 in.wav normal.wav").exitCode, 0);
    // The console render carries the same +6 dB on band 100 as boosted.wav, so the two differ only
    // by the mode and the colouring.
    ASSERT_EQ (render ("--bits 32 --set eqMode=1 --set vintageConsole=2 --set band100=6 in.wav console.wav").exitCode, 0);
    ASSERT_EQ (render ("--bits 32 --set eqMode=0 --set band100=6 in.wav boosted.wav").exitCode, 0);

    const auto boosted = read ("boosted.wav");
    const auto console = read ("console.wav");
    const auto flat = read ("normal.wav");

    // Aligned: the coloured render correlates best with the plain one at lag 0.
    const auto correlation = [&] (int lag) {
        double sum = 0.0;
        for (int i = 1000; i < 47000; ++i)
            sum += boosted.getSample (0, i) * console.getSample (0, i + lag);
        return sum;
    };

    // A one-sample or two-sample shift either way must correlate less than no shift at all.
    for (int lag : { -2, -1, 1, 2 })
        EXPECT_GT (correlation (0), correlation (lag)) << lag;

    // Audible: the colouring differs from the plain render by far more than rounding.
    double difference = 0.0, level = 0.0;
    for (int i = 1000; i < 47000; ++i)
    {
        difference += std::pow (console.getSample (0, i) - boosted.getSample (0, i), 2.0);
        level += std::pow (boosted.getSample (0, i), 2.0);
    }

    // The energy of the difference relative to the boosted render must lie between -60 dB and -15
    // dB: well above rounding, yet far below the signal itself.
    EXPECT_GT (10.0 * std::log10 (difference / level), -60.0);
    EXPECT_LT (10.0 * std::log10 (difference / level), -15.0);
    // Changing the mode must not change the length of the file.
    EXPECT_EQ (flat.getNumSamples(), console.getNumSamples());
}

TEST_F (RendererTest, TheBlockOptionIsTheHostBlockSize)
{
    // Punchy mode follows the peak of each block, so its output depends on the block size: a
    // render at --block N must equal the processor run in host blocks of N.
    juce::AudioBuffer<float> bursts (2, 24000);
    juce::Random random (5);

    for (int i = 0; i < bursts.getNumSamples(); ++i)
    {
        // The envelope switches every 3000 samples between 0.8 and 0.05. For example, samples 0 to
        // 2999 are loud and 3000 to 5999 quiet, so block peaks change along the file.
        const float envelope = (i / 3000) % 2 == 0 ? 0.8f : 0.05f;
        for (int c = 0; c < 2; ++c)
            bursts.setSample (c, i, envelope * (random.nextFloat() - 0.5f));
    }

    write ("bursts.wav", bursts, 48000.0, 32);
    // The trailing space lets the later options be appended directly.
    const juce::String settings = "--bits 32 --set eqMode=2 --set band60=9 --set bandQ60=1 ";
    ASSERT_EQ (render (settings + "--block 64 bursts.wav small.wav").exitCode, 0);
    ASSERT_EQ (render (settings + "--block 512 bursts.wav large.wav").exitCode, 0);

    SorrelQuillonProcessor processor;
    setParameterValue (processor, "eqMode", 2.0f);
    setParameterValue (processor, "band60", 9.0f);
    setParameterValue (processor, "bandQ60", 1.0f);
    // The processor is prepared with a block size of 64 to match --block 64. The latency is read
    // after prepareToPlay.
    processor.prepareToPlay (48000.0, 64);
    const int latency = processor.getLatencySamples();

    // The renderer's latency compensation: trailing silence in, the first `latency` frames out.
    juce::AudioBuffer<float> expected (2, bursts.getNumSamples() + latency);
    expected.clear();
    for (int c = 0; c < 2; ++c)
        expected.copyFrom (c, 0, bursts, c, 0, bursts.getNumSamples());

    juce::MidiBuffer midi;
    for (int start = 0; start < expected.getNumSamples(); start += 64)
    {
        // Each view points into expected, so processing happens in place. The last block is
        // shorter when the length is not a multiple of 64.
        juce::AudioBuffer<float> view (expected.getArrayOfWritePointers(), 2, start, std::min (64, expected.getNumSamples() - start));
        processor.processBlock (view, midi);
    }

    const auto small = read ("small.wav"), large = read ("large.wav");
    ASSERT_EQ (small.getNumSamples(), bursts.getNumSamples());
    double differenceToLarge = 0.0;

    for (int i = 0; i < small.getNumSamples(); ++i)
    {
        // Rendered frame i must equal processed frame i + latency on channel 0.
        ASSERT_NEAR (small.getSample (0, i), expected.getSample (0, i + latency), 1e-6f) << i;
        // This tracks the largest difference between the block-64 and block-512 renders.
        differenceToLarge = std::max (differenceToLarge, static_cast<double> (std::abs (small.getSample (0, i) - large.getSample (0, i))));
    }

    EXPECT_GT (differenceToLarge, 1e-4); // far above rounding: the block size is heard
}

TEST_F (RendererTest, AHighBellRendersAsItsAnalogPrototypeAndIdenticallyEveryTime)
{
    // Band 107 (9957 Hz) at 48 kHz, +12 dB: its matched design must be in place before the
    // first sample, whatever the worker's timing.
    juce::AudioBuffer<float> impulse (1, 16384);
    impulse.clear();
    // An impulse of 0.25 followed by 16383 zeros, long enough for the response to die away.
    impulse.setSample (0, 0, 0.25f);
    write ("impulse.wav", impulse, 48000.0, 32);

    ASSERT_EQ (render ("--bits 32 --set band107=12 impulse.wav first.wav").exitCode, 0);
    ASSERT_EQ (render ("--bits 32 --set band107=12 impulse.wav second.wav").exitCode, 0);

    // The two renders run as separate processes, so matching bytes show the result does not depend
    // on timing within a run.
    EXPECT_EQ (bytesOf ("first.wav"), bytesOf ("second.wav"));

    const auto output = read ("first.wav");
    std::vector<double> response (static_cast<size_t> (output.getNumSamples()));
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = output.getSample (0, static_cast<int> (i)) / 0.25;

    const MeasuredResponse measured (response, 48000.0);
    // The centre comes from the band index as semitones over a base frequency. The same formula
    // gives about 440 Hz for band 53 and about 9957 Hz for band 107.
    const double fc = 20.601722307054 * std::pow (2.0, 107.0 / 12.0);

    for (int l = 0; l < 120; ++l)
    {
        // 120 points spaced evenly on a log scale: l = 0 gives 40 Hz and l = 119 gives 0.45 ×
        // 48000 = 21600 Hz.
        const double f = 40.0 * std::pow (0.45 * 48000.0 / 40.0, l / 119.0);
        EXPECT_NEAR (measured.gainDb (f), toDb (MatchedBellDesigner::analogMagnitude (f, 48000.0, fc, 4.318, 12.0f, 1)), 0.25) << f;
    }
}

TEST_F (RendererTest, PresetsApplyByNameOrFileAndSaveAsPresets)
{
    writeNoise ("noise.wav", 1, 48000);
    ASSERT_EQ (render ("--bits 32 --preset \"Utility - Telephone FX\" noise.wav phone.wav").exitCode, 0);

    // Band-limited like a telephone: the lows and highs are gone, the middle stays.
    const auto input = read ("noise.wav"), output = read ("phone.wav");
    const auto bandEnergyDb = [] (const juce::AudioBuffer<float>& buffer, double fromHz, double toHz) {
        // Uses the first 32768 of the 48000 samples on channel 0.
        const MeasuredResponse spectrum ({ buffer.getReadPointer (0), buffer.getReadPointer (0) + 32768 }, 48000.0);
        const auto db = spectrum.spectrumDb (32768);
        double energy = 0.0;
        // Power is summed over bins whose frequency, k times the bin width, lies in [fromHz,
        // toHz), with each dB value turned back into power first.
        for (size_t k = 0; k < db.size(); ++k)
            if (const double f = static_cast<double> (k) * spectrum.binHz (32768); f >= fromHz && f < toHz)
                energy += std::pow (10.0, db[k] / 10.0);
        return 10.0 * std::log10 (energy);
    };

    EXPECT_LT (bandEnergyDb (output, 20.0, 150.0) - bandEnergyDb (input, 20.0, 150.0), -30.0);
    EXPECT_LT (bandEnergyDb (output, 9000.0, 20000.0) - bandEnergyDb (input, 9000.0, 20000.0), -30.0);
    // Below 150 Hz and above 9 kHz the energy must drop by more than 30 dB, while 900 to 1500 Hz
    // stays within 4 dB.
    EXPECT_NEAR (bandEnergyDb (output, 900.0, 1500.0) - bandEnergyDb (input, 900.0, 1500.0), 0.0, 4.0);

    // Saved as a preset, then applied from the file: the same render.
    ASSERT_EQ (render ("--bits 32 --preset \"Utility - Telephone FX\" --set band60=-3 --save-preset mine.wrenpreset noise.wav a.wav").exitCode, 0);
    ASSERT_EQ (render ("--bits 32 --preset mine.wrenpreset noise.wav b.wav").exitCode, 0);
    const auto a = read ("a.wav"), b = read ("b.wav");
    // The samples must be exactly equal, with no tolerance.
    EXPECT_TRUE (std::equal (a.getReadPointer (0), a.getReadPointer (0) + a.getNumSamples(), b.getReadPointer (0)));

    // A near-miss name exits with 2, suggests the closest factory name, and writes no output.
    const auto unknown = render ("--preset \"Vocal Male\" noise.wav c.wav");
    EXPECT_EQ (unknown.exitCode, 2);
    EXPECT_TRUE (unknown.err.contains ("\"Vocal - Male Lead\"")) << unknown.err;
    EXPECT_FALSE (file ("c.wav").exists());

    // A named preset file that does not exist is a failure with exit code 1, not a command-line
    // error.
    EXPECT_EQ (render ("--preset missing.wrenpreset noise.wav c.wav").exitCode, 1);

    const auto list = render ("--list-presets");
    EXPECT_EQ (list.exitCode, 0);
    // The listing puts each category on its own line, followed by its preset names indented by two
    // spaces.
    EXPECT_TRUE (list.out.startsWith ("Essentials:\n  Init\nVocals:\n  Vocal - Male Lead\n")) << list.out;
    EXPECT_TRUE (list.out.contains ("Guitars & Keys:"));
}

TEST_F (RendererTest, StateSavedByOneRunRestoresInTheNext)
{
    writeNoise ("in.wav", 2, 1000);
    // Three settings away from their defaults. The second run restores this state and saves it
    // again.
    ASSERT_EQ (render ("--set band53=6 --set bandType53=2 --set mix=0.5 --save-state first.state in.wav a.wav").exitCode, 0);
    ASSERT_EQ (render ("--state first.state --save-state second.state in.wav b.wav").exitCode, 0);

    const auto first = bytesOf ("first.state");
    ASSERT_GT (first.getSize(), 8u);
    // Identical bytes show that restoring and then saving loses nothing.
    EXPECT_EQ (first, bytesOf ("second.state"));

    // The XML text starts after the first 8 bytes of the state. The size check above guarantees
    // those bytes exist.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (first.getData()) + 8));
    ASSERT_NE (xml, nullptr);
    const auto* gain = xml->getChildByAttribute ("id", "band53");
    ASSERT_NE (gain, nullptr);
    EXPECT_DOUBLE_EQ (gain->getDoubleAttribute ("value"), 6.0);
}

TEST_F (RendererTest, FailuresExplainThemselvesAndLeaveNoOutput)
{
    writeNoise ("in.wav", 2, 1000);
    writeNoise ("three.wav", 3, 1000);
    file ("text.wav").replaceWithText ("not audio");
    // A snapshot of the input, used to show that no failing case touched it.
    const auto inputBefore = file ("in.wav").loadFileAsString();

    struct Case
    {
        const char* arguments;
        int exitCode;
        const char* message;
        const char* output;
    };
    const Case cases[] = {
        { "--bogus in.wav out.wav", 2, "unknown option", "out.wav" },
        { "--set bnd53=1 in.wav out.wav", 2, "did you mean 'band53'?", "out.wav" },
        { "--set band53=99 in.wav out.wav", 2, "out of range", "out.wav" },
        { "in.wav in.wav", 2, "must differ from INPUT", "in.wav" },
        { "missing.wav out.wav", 1, "cannot read", "out.wav" },
        { "text.wav out.wav", 1, "cannot read", "out.wav" },
        { "three.wav out.wav", 1, "3 channels", "out.wav" },
        { "in.wav no-such-dir/out.wav", 1, "cannot write", "no-such-dir/out.wav" },
        { "--state missing.state in.wav out.wav", 1, "cannot read state file", "out.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        const auto run = render (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.err.contains (c.message)) << run.err;
        EXPECT_TRUE (run.err.startsWith ("lusk-eq-render: ")) << run.err;
        // After trailing whitespace is trimmed, the message must be a single line.
        EXPECT_EQ (run.err.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.err;
        EXPECT_TRUE (run.out.isEmpty());

        // In the case where the output names the input, existence proves nothing, so that case is
        // skipped.
        if (juce::String (c.output) != "in.wav")
        {
            EXPECT_FALSE (file (c.output).exists());
        }
    }

    EXPECT_EQ (file ("in.wav").loadFileAsString(), inputBefore);
    // Only in.wav, three.wav and text.wav may remain after all the cases.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 3); // no temporary files left behind
}

TEST_F (RendererTest, AFailedRunKeepsAnExistingOutput)
{
    file ("text.wav").replaceWithText ("not audio");
    file ("out.wav").replaceWithText ("the user's earlier render");
    // The input cannot be read, so the run fails, and the earlier file must keep its contents.
    EXPECT_EQ (render ("text.wav out.wav").exitCode, 1);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "the user's earlier render");
}

TEST_F (RendererTest, HelpPrintsUsage)
{
    const auto run = render ("--help");
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.out.contains ("usage: lusk-eq-render"));

    // Everything a user needs without the source: order, parameter families, JSON, exit codes.
    for (const char* part : { "order: --state is restored first, then --preset", "bandSlopeN", "7 All Pass", "5 Rovedi Tube",
                              "2 Air", "punchySustain   0.4..0.9", "\"nonFiniteSamples\"", "exit codes:", "  2  the command line is wrong" })
        EXPECT_TRUE (run.out.contains (part)) << part;
}
} // namespace
