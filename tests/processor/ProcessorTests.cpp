/*
 * Exercises SorrelQuillonProcessor through its host interface: bus layouts, the latency alignment
 * of the inactive, flat and dry paths, the 20 ms parameter ramp, handing parameter changes from
 * other threads to the audio engine, band isolation, the analyzer feed, the output meter, and that
 * steady processing under heavy automation makes no heap allocation. The fixture sets the bus
 * layout before prepareToPlay and writes parameters in real units through the parameter state. It
 * feeds audio in host-sized blocks through views into one output buffer, so engine state carries
 * across blocks as it would in a host. Expected values come from the 960-sample ramp, the reported
 * latency, or a twin processor.
 */
#include <gtest/gtest.h>

#include <thread>

#include "AllocationCounter.h"
#include "dsp/HpeqWavefront.h"
#include "processor/SorrelQuillonProcessor.h"
#include "support/ParameterAccess.h"
#include "support/TestSignals.h"

namespace
{
constexpr double sampleRate = 48000.0;
// Ramps are expected to finish after this many samples, for example 7.5 blocks of 128.
const int rampSamples = static_cast<int> (std::floor (sampleRate * 0.02)); // 960

class ProcessorTest : public ::testing::Test
{
protected:
    // The layout must be accepted before prepareToPlay. A failing ASSERT here returns only from
    // this helper, not from the test.
    void prepare (int blockSize, int channels = 2)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // setValueNotifyingHost takes a normalised value, so the real value is converted to 0..1
    // first.
    void setParameter (const juce::String& id, float value)
    {
        auto* p = processor.getParameterState().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    static juce::AudioBuffer<float> noise (int channels, int length, int seed = 3) { return ::noise (channels, length, seed); }

    /** Processes `input` in host blocks of `blockSize` and returns the output. */
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            // The view aliases output's channel pointers at offset start, so processing in place
            // fills output. The last block is shorter when the length is not a multiple of the
            // block size: 2000 in blocks of 256 ends with 208.
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                           std::min (blockSize, output.getNumSamples() - start));
            processor.processBlock (view, midi);
        }

        return output;
    }

    // Exact float equality: the path must be a pure whole-sample delay, with no gain or filtering
    // at all.
    static void expectDelayedCopy (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int delay)
    {
        for (int c = 0; c < input.getNumChannels(); ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), i >= delay ? input.getSample (c, i - delay) : 0.0f) << "channel " << c << " sample " << i;
    }

    SorrelQuillonProcessor processor;
};

TEST_F (ProcessorTest, IdentityAndHostFacts)
{
    EXPECT_EQ (processor.getName(), "LUSK EQ Rovedi");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.1);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_TRUE (processor.getAudioEngine().isPrepared()); // usable before the host prepares it
}

TEST_F (ProcessorTest, EditorOpensAndClosesWhileProcessing)
{
    prepare (256);
    auto input = noise (2, 256);
    juce::MidiBuffer midi;

    for (int round = 0; round < 3; ++round)
    {
        // editorBeingDeleted is called before the unique_ptr destroys the editor at the end of the
        // round, as a host does.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        processor.processBlock (input, midi);
        processor.editorBeingDeleted (editor.get());
    }
}

TEST_F (ProcessorTest, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool supported;
    };
    // Only matching mono or matching stereo buses are accepted.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (ProcessorTest, InactiveOutputIsTheInputDelayedByTheReportedLatency)
{
    prepare (256);
    setParameter ("active", 0.0f);
    // The +12 dB band must leave no trace while inactive: the output is an exact delayed copy.
    setParameter ("band53", 12.0f);
    const auto input = noise (2, 2000);
    expectDelayedCopy (run (input, 256), input, processor.getLatencySamples());
}

TEST_F (ProcessorTest, FlatBandsAtFullMixPassTheInputAligned)
{
    prepare (512);
    const auto input = noise (2, 3000);
    // With every band flat, the processed path at full mix is also an exact delayed copy.
    expectDelayedCopy (run (input, 512), input, processor.getLatencySamples());
}

TEST_F (ProcessorTest, MixBlendsTheAlignedDryCopySampleBySample)
{
    // The expected output is built from a twin processor at full mix (the wet path) and the
    // input delayed by the latency (the dry path), blended by a ramp that runs 20 ms. A +12 dB
    // bell in both makes wet and dry differ, so the share of each can be read off every sample.
    setParameter ("band53", 12.0f);
    // These are set before prepareToPlay, as they are for the twin, so both start from the same
    // band settings.
    setParameter ("bandQ53", 1.0f);
    prepare (128);
    SorrelQuillonProcessor twin;
    setParameterValue (twin, "band53", 12.0f);
    setParameterValue (twin, "bandQ53", 1.0f);
    twin.prepareToPlay (sampleRate, 128);

    const auto input = noise (2, 4096);
    juce::AudioBuffer<float> wet (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < wet.getNumSamples(); start += 128)
    {
        juce::AudioBuffer<float> view (wet.getArrayOfWritePointers(), 2, start, 128);
        twin.processBlock (view, midi);
    }

    // Only the mix moves now, from its default 1 down to 0, so the output crosses from wet to dry
    // over the ramp.
    setParameter ("mix", 0.0f);
    const auto output = run (input, 128);
    const int latency = processor.getLatencySamples();
    double wetShareError = 0.0;
    int measured = 0;

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // m is the wet share: 959/960 at sample 0, 1/960 at sample 958, and 0 from sample 959 on.
        const float m = std::max (0.0f, 1.0f - static_cast<float> (i + 1) / static_cast<float> (rampSamples));
        const float dry = i >= latency ? input.getSample (0, i - latency) : 0.0f;
        // The ramp is stepped in single precision: a few ulps of a +12 dB signal.
        ASSERT_NEAR (output.getSample (0, i), dry * (1.0f - m) + wet.getSample (0, i) * m, 5e-6f) << i;

        // The wet share itself, where wet and dry are far enough apart to tell.
        if (const float difference = wet.getSample (0, i) - dry; std::abs (difference) > 0.05f)
        {
            // The wet share is read back as (output - dry) / (wet - dry). Only samples that differ
            // by more than 0.05 are used, so the division does not magnify rounding.
            wetShareError = std::max (wetShareError, static_cast<double> (std::abs ((output.getSample (0, i) - dry) / difference - m)));
            ++measured;
        }
    }

    // At least a quarter of the samples must qualify, so the share check is not vacuous.
    EXPECT_GT (measured, input.getNumSamples() / 4);
    EXPECT_LT (wetShareError, 1e-4);

    // Dry alone from exactly floor(0.02 fs) samples on, not one sample earlier.
    EXPECT_EQ (output.getSample (0, rampSamples - 1), input.getSample (0, rampSamples - 1 - latency));
    // Sample 958 still holds 1/960 of the wet signal, so it must differ from the delayed input.
    EXPECT_NE (output.getSample (0, rampSamples - 2), input.getSample (0, rampSamples - 2 - latency));
}

TEST_F (ProcessorTest, GainStepRampsOverTwentyMillisecondsWithARedesignPerSubBlock)
{
    prepare (128);
    setParameter ("band53", 12.0f);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    auto& engine = processor.getAudioEngine();

    for (int block = 1; block <= 10; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        // The gain ramps linearly in dB: 12 × min(128b, 960) / 960. After block 3 that is 12 × 384
        // / 960 = 4.8 dB; from block 8 on (1024 ≥ 960) it is 12.
        const float expected = 12.0f * static_cast<float> (std::min (128 * block, rampSamples)) / static_cast<float> (rampSamples);
        EXPECT_NEAR (engine.getBandGain (53), expected, 1e-4f) << "after block " << block;
    }

    EXPECT_EQ (engine.getBandGain (53), 12.0f); // the ramp ends exactly on the target
}

TEST_F (ProcessorTest, EachBandParameterSetOnAnotherThreadReachesItsBandWhileTheOthersRest)
{
    prepare (128);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    auto& engine = processor.getAudioEngine();

    const auto settle = [&] {
        // 12 × 128 = 1536 samples, well past the 960-sample ramp.
        for (int block = 0; block < 12; ++block) // longer than the 20 ms ramp
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    };

    settle(); // every band at rest before the host moves one

    struct Case
    {
        const char* name;
        // The lambdas below capture nothing, so they convert to these plain function pointers.
        juce::String (*id) (int);
        float value;
        double (*read) (QuillonEngine&, int);
    };
    const Case cases[] = {
        { "gain", &SorrelQuillonProcessor::getBandParamID, 9.0f, [] (QuillonEngine& e, int b) { return static_cast<double> (e.getBandGain (b)); } },
        { "Q", &SorrelQuillonProcessor::getBandQParamID, 2.0f, [] (QuillonEngine& e, int b) { return static_cast<double> (e.getBandQ (b)); } },
        { "slope", &SorrelQuillonProcessor::getBandSlopeParamID, 0.5f, [] (QuillonEngine& e, int b) { return static_cast<double> (e.getBandSlope (b)); } },
        { "type", &SorrelQuillonProcessor::getBandTypeParamID, 1.0f, [] (QuillonEngine& e, int b) { return static_cast<double> (e.getBandType (b)); } },
    };

    // The first and last bands of each word of change marks, and the last band.
    for (const int band : { 0, 63, 64, 120 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + " of band " + std::to_string (band));
            const double before = c.read (engine, band);
            const double neighbour = c.read (engine, band == 0 ? 1 : band - 1);

            // The write happens on another thread and is joined before settle runs the audio
            // blocks on this one.
            std::thread host ([&] { setParameter (c.id (band), c.value); });
            host.join();
            settle();

            // Guards that each case really changes the value, otherwise the next check would prove
            // nothing.
            EXPECT_NE (before, c.value);
            EXPECT_NEAR (c.read (engine, band), c.value, 1e-4);
            // Band 0 has no lower neighbour, so band 1 is watched instead.
            EXPECT_EQ (c.read (engine, band == 0 ? 1 : band - 1), neighbour);
        }
    }
}

TEST_F (ProcessorTest, HostBlocksAreSplitIntoSubBlocksOfAtMost128)
{
    prepare (512);
    setParameter ("bandQ20", 2.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);

    // After 512 of 960 ramp samples the multiplicative ramp is 512/960 of the way in log Q.
    const double expected = 4.318 * std::pow (2.0 / 4.318, 512.0 / rampSamples);
    // 4.318 × (2 / 4.318)^(512 / 960) ≈ 4.318 × 0.663 ≈ 2.86.
    EXPECT_NEAR (processor.getAudioEngine().getBandQ (20), expected, 1e-3);
}

TEST_F (ProcessorTest, TypeChangeToACutKeepsTheUsersQ)
{
    prepare (512);
    setParameter ("bandType30", 4.0f); // Low Cut
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getAudioEngine().getBandType (30), QuillonEngine::lowCut);
    // The type is now low cut, while Q keeps its default of 4.318.
    EXPECT_NEAR (processor.getAudioEngine().getBandQ (30), 4.318, 1e-6);
}

TEST_F (ProcessorTest, GlobalVoicingReachesTheEngine)
{
    prepare (64);
    setParameter ("eqMode", 3.0f);
    setParameter ("vintageConsole", 2.0f);
    setParameter ("punchySustain", 0.8f);
    setParameter ("shelfDip", 0.25f);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);

    const auto& voicing = processor.getAudioEngine().getVoicing();
    EXPECT_EQ (voicing.eqMode, QuillonEngine::modern);
    // Console value 2 arrives as consoleType 2, the entry the layout names "Air".
    EXPECT_EQ (voicing.consoleType, 2);
    EXPECT_FLOAT_EQ (voicing.punchySustain, 0.8f);
    EXPECT_FLOAT_EQ (voicing.shelfDip, 0.25f);
}

TEST_F (ProcessorTest, TheDisplayEngineMirrorsTheParameters)
{
    setParameter ("eqMode", 3.0f);
    setParameter ("bandType40", 4.0f); // Low Cut with the user's Q: the type must not reset it
    setParameter ("bandQ40", 4.318f);
    setParameter ("bandSlope40", 0.5f);
    setParameter ("band70", -7.5f);
    // Neither prepareToPlay nor processBlock runs in this test; the explicit mirror call alone
    // updates the display engine.
    processor.mirrorParametersToDisplayEngine();

    const auto& display = processor.getDisplayEngine();
    EXPECT_EQ (display.getVoicing().eqMode, QuillonEngine::modern);
    EXPECT_EQ (display.getBandType (40), QuillonEngine::lowCut);
    EXPECT_NEAR (display.getBandQ (40), 4.318, 1e-5);
    EXPECT_FLOAT_EQ (display.getBandSlope (40), 0.5f);
    EXPECT_FLOAT_EQ (display.getBandGain (70), -7.5f);
}

TEST_F (ProcessorTest, IsolateRequestFollowsTheSelectedBandAndOverridesTheMix)
{
    prepare (256);
    auto& engine = processor.getAudioEngine();
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    setParameter ("selectedBand", 53.0f);
    setParameter ("mix", 0.0f);
    // A plain flag on the processor, read by the next processBlock, unlike the parameters set
    // above.
    processor.isolateRequested = true;
    auto input = noise (2, 256);
    buffer.makeCopyOf (input);
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (engine.isIsolating());
    EXPECT_EQ (engine.getIsolatedBand(), 53);

    // With the mix at 0 the output would be the dry input; isolated, it is band-passed.
    double difference = 0.0;
    for (int i = 0; i < 256; ++i)
        difference += std::abs (buffer.getSample (0, i) - input.getSample (0, i));
    // 256 samples of noise must differ from the input by more than 10 in total.
    EXPECT_GT (difference, 10.0);

    setParameter ("selectedBand", 80.0f);
    // The already processed buffer is fed again; only the band the engine isolates is checked.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (engine.getIsolatedBand(), 80);

    processor.isolateRequested = false;
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (engine.isIsolating());
    // -1 marks that no band is isolated.
    EXPECT_EQ (engine.getIsolatedBand(), -1);
}

TEST_F (ProcessorTest, AnalyzerGetsTheMonoSumOfTheOutput)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        // The layout changes between passes. The write position is 300 in both passes, so
        // re-preparing restarts the analyzer.
        prepare (128, channels);
        const auto input = noise (channels, 300);
        const auto output = run (input, 128);
        const auto& analyzer = processor.getAnalyzer();
        ASSERT_EQ (analyzer.getWritePosition(), 300);

        for (int i = 0; i < 300; ++i)
        {
            // For stereo the analyzer gets the average of the two channels, not their sum.
            const float expected = channels == 1 ? output.getSample (0, i) : 0.5f * (output.getSample (0, i) + output.getSample (1, i));
            ASSERT_FLOAT_EQ (analyzer.getFifoSample (i), expected) << i;
        }
    }
}

TEST_F (ProcessorTest, OutputLevelIsASmoothedRms)
{
    prepare (100);
    juce::AudioBuffer<float> buffer (2, 100);
    juce::MidiBuffer midi;
    float expected = 0.0f;

    for (int block = 0; block < 3; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 100; ++i)
                buffer.setSample (c, i, (i % 2 == 0) ? 0.5f : -0.5f); // RMS 0.5

        processor.processBlock (buffer, midi);

        // The meter reads what leaves the processor (the first block starts with the latency's silence).
        double sum = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 100; ++i)
                sum += buffer.getSample (c, i) * buffer.getSample (c, i);

        // One-pole smoothing with coefficient 0.3 per block. If each block's RMS were 0.5, the
        // meter would read 0.15, 0.255 and 0.3285; the first block reads lower because of the
        // latency's silence.
        expected += (static_cast<float> (std::sqrt (sum / 200.0)) - expected) * 0.3f;
        EXPECT_NEAR (processor.outputLevel.load(), expected, 1e-6f) << block;
    }
}

TEST_F (ProcessorTest, OversizedHostBlocksAreProcessedWhole)
{
    prepare (64);
    const auto input = noise (2, 1000);
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    // 1000 samples, far beyond the 64 announced, in one call with no splitting by the test.
    processor.processBlock (output, midi); // more than the host announced
    expectDelayedCopy (output, input, processor.getLatencySamples());
    EXPECT_EQ (processor.getAnalyzer().getWritePosition(), 1000);
}

TEST_F (ProcessorTest, SteadyStateProcessingDoesNotAllocateEvenWhileAutomated)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not installed in sanitizer builds";

    // Both builds of the bell sections' loop: the one this CPU picks at every block size, and
    // the baseline at one.
    for (const bool baseline : { false, true })
        for (int blockSize : baseline ? std::vector<int> { 64 } : std::vector<int> { 1, 64, 512, 4096 })
        {
            SCOPED_TRACE (blockSize);
            SCOPED_TRACE (baseline ? "baseline" : "selected by the CPU");
            // A static switch. It is reset at the end of each pass, so later passes and tests use
            // the build the CPU selects.
            HpeqWavefront::forceBaseline (baseline);
            prepare (blockSize);
            auto buffer = noise (2, blockSize);
            juce::MidiBuffer midi;
            auto& state = processor.getParameterState();
            // At least 8 blocks and about 4096 samples: block size 1 runs 4096 blocks, 4096 runs
            // max(8, 1) = 8.
            const int blocks = std::max (8, 4096 / blockSize);

            // This call happens before the counter exists, so anything built lazily here is not
            // counted.
            processor.processBlock (buffer, midi); // first call may settle lazily built state

            // Written as a host's automation writes them, on the audio thread between blocks.
            const auto parameter = [&state] (const juce::String& id) { return state.getParameter (id); };
            const auto set = [] (juce::RangedAudioParameter* p, float value) { p->setValueNotifyingHost (p->convertTo0to1 (value)); };

            struct BandParameters
            {
                juce::RangedAudioParameter *gain, *q, *slope, *type;
            };
            std::vector<BandParameters> bands;
            // The pointers are gathered before the counter is constructed, because filling the
            // vector allocates.
            for (int band = 0; band < QuillonEngine::numBands; ++band)
                bands.push_back ({ parameter (SorrelQuillonProcessor::getBandParamID (band)),
                                   parameter (SorrelQuillonProcessor::getBandQParamID (band)),
                                   parameter (SorrelQuillonProcessor::getBandSlopeParamID (band)),
                                   parameter (SorrelQuillonProcessor::getBandTypeParamID (band)) });
            auto* mix = parameter ("mix");
            auto* selectedBand = parameter ("selectedBand");
            auto* eqMode = parameter ("eqMode");
            auto* shelfDip = parameter ("shelfDip");

            // Allocations and frees are counted from here on.
            AllocationCounter counter;

            for (int block = 0; block < blocks; ++block)
            {
                // Every band moving, types switching and an audition toggling: the worst case.
                const float phase = static_cast<float> (block % 16) / 16.0f;

                // Across the 16-block cycle the gain sweeps from -12 to 10.5 dB and Q from 0.5 to
                // about 18.8. The type offset by band gives neighbouring bands different types
                // every block.
                for (size_t band = 0; band < bands.size(); ++band)
                {
                    set (bands[band].gain, 24.0f * phase - 12.0f);
                    set (bands[band].q, 0.5f + 19.5f * phase);
                    set (bands[band].slope, phase);
                    set (bands[band].type, static_cast<float> ((band + static_cast<size_t> (block)) % 8));
                }

                set (mix, phase);
                set (eqMode, static_cast<float> (block % 6)); // every mode change redesigns all bands
                set (shelfDip, phase);
                // block % 121 selects each band in turn, and isolation is switched on every third
                // block.
                set (selectedBand, static_cast<float> (block % 121));
                processor.isolateRequested = block % 3 == 0;
                processor.processBlock (buffer, midi);
            }

            processor.isolateRequested = false;
            // Both must be zero: not a single allocation or free in the measured blocks.
            EXPECT_EQ (counter.allocations(), 0u);
            EXPECT_EQ (counter.frees(), 0u);
            HpeqWavefront::forceBaseline (false);
        }
}
} // namespace
