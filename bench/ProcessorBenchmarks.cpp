#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <juce_events/juce_events.h>

#include "EditorBenchmarks.h"
#include "analysis/SpectrumAnalyzer.h"
#include "dsp/MatchedBellDesigner.h"
#include "editor/overlays/FirstRunMarker.h"
#include "processor/SorrelQuillonProcessor.h"
#include "support/ParameterAccess.h"
#include "support/ScreenGrab.h"

// Figures, not pass/fail: rt_factor is seconds of audio per second of CPU, ns_per_frame the
// CPU time of one stereo sample frame, ns_per_stage (worst case) the time of one second-order
// section on one channel for one sample.

namespace
{
constexpr double benchSampleRate = 48000.0;
constexpr int benchChannels = 2;
constexpr int warmUpBlocks = 64; // lets the 20 ms parameter ramps settle before timing
constexpr int sectionsPerOrderTenBell = 5;
constexpr int matchedDesignTimeoutMs = 10000;

void reportRates (benchmark::State& state, int blockSize, double sampleRate = benchSampleRate)
{
    const double frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["rt_factor"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
    state.counters["ns_per_frame"] = benchmark::Counter (frames / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** A prepared stereo processor fed with the same block of noise on every call. */
struct Rig
{
    explicit Rig (int size, double rate = benchSampleRate) : blockSize (size), noise (benchChannels, size), buffer (benchChannels, size)
    {
        juce::Random random (1);

        for (int channel = 0; channel < benchChannels; ++channel)
            for (int i = 0; i < size; ++i)
                noise.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);

        processor.prepareToPlay (rate, size);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.getParameterState().getParameter (id); }

    /** As a host's automation sets a value. */
    static void set (juce::RangedAudioParameter& p, float value) { p.setValueNotifyingHost (p.convertTo0to1 (value)); }
    void set (const juce::String& id, float value) { setParameterValue (processor, id, value); }

    void setBand (int band, int type, float gainDb, float q, float slope)
    {
        set (SorrelQuillonProcessor::getBandTypeParamID (band), static_cast<float> (type));
        set (SorrelQuillonProcessor::getBandParamID (band), gainDb);
        set (SorrelQuillonProcessor::getBandQParamID (band), q);
        set (SorrelQuillonProcessor::getBandSlopeParamID (band), slope);
    }

    void process()
    {
        for (int channel = 0; channel < benchChannels; ++channel)
            buffer.copyFrom (channel, 0, noise, channel, 0, blockSize);

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    void warmUp()
    {
        // The high bells' matched designs come from a worker; timing starts once they are in.
        process();
        processor.settleMatchedDesigns (matchedDesignTimeoutMs);

        for (int i = 0; i < warmUpBlocks * 512 / blockSize; ++i)
            process();
    }

    int blockSize;
    SorrelQuillonProcessor processor;
    juce::AudioBuffer<float> noise, buffer;
    juce::MidiBuffer midi;
};

void flat (benchmark::State& state)
{
    Rig rig (static_cast<int> (state.range (0)));
    rig.warmUp();

    for (auto _ : state)
        rig.process();

    reportRates (state, rig.blockSize);
}

/** Twelve shaped bands, as a mix engineer might leave them on a bus, in an EQ mode. */
void typicalMix (benchmark::State& state, int eqMode)
{
    Rig rig (static_cast<int> (state.range (0)));
    rig.set ("eqMode", static_cast<float> (eqMode));
    const struct
    {
        int band;
        float gain, q, slope;
    } bells[] = {
        { 12, 3.0f, 1.0f, 0.0f },
        { 24, -4.0f, 2.0f, 0.1f },
        { 36, 2.0f, 4.3f, 0.2f },
        { 48, -6.0f, 8.0f, 0.3f },
        { 60, 1.5f, 0.7f, 0.0f },
        { 72, -2.5f, 3.0f, 0.1f },
        { 84, 4.0f, 1.5f, 0.2f },
        { 96, -3.0f, 6.0f, 0.3f },
    };

    for (const auto& b : bells)
        rig.setBand (b.band, 0, b.gain, b.q, b.slope);

    rig.setBand (20, 1, 3.0f, 0.7f, 0.0f);          // low shelf
    rig.setBand (104, 2, -2.0f, 0.7f, 0.0f);        // high shelf
    rig.setBand (4, 4, 0.0f, 0.7071f, 1.0f / 7.0f); // 24 dB/oct low cut
    rig.setBand (112, 3, 0.0f, 0.7071f, 0.0f);      // 12 dB/oct high cut
    rig.warmUp();

    for (auto _ : state)
        rig.process();

    reportRates (state, rig.blockSize);
}

void setOrderTenBell (Rig& rig, int band) { rig.setBand (band, 0, 6.0f, 4.318f, 1.0f); }

void reportStages (benchmark::State& state, int blockSize, int bands)
{
    const double sectionSamples = static_cast<double> (state.iterations()) * blockSize * benchChannels * bands * sectionsPerOrderTenBell;
    state.counters["ns_per_stage"] = benchmark::Counter (sectionSamples / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Every band a boosted order-10 bell: the most per-sample work the engine can be given. */
void worstCase (benchmark::State& state)
{
    Rig rig (static_cast<int> (state.range (0)));

    for (int band = 0; band < QuillonEngine::numBands; ++band)
        setOrderTenBell (rig, band);

    rig.warmUp();

    for (auto _ : state)
        rig.process();

    reportRates (state, rig.blockSize);
    reportStages (state, rig.blockSize, QuillonEngine::numBands);
}

/** The worst case at another sample rate (block 512): the cost per frame should not change. */
void worstCaseAtRate (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    Rig rig (512, rate);

    for (int band = 0; band < QuillonEngine::numBands; ++band)
        setOrderTenBell (rig, band);

    rig.warmUp();

    for (auto _ : state)
        rig.process();

    reportRates (state, rig.blockSize, rate);
    reportStages (state, rig.blockSize, QuillonEngine::numBands);
}

/** N order-10 bells spread evenly over the range (block 512), the other bands flat: the cost
    per frame should grow in a straight line from Processor/Flat's. */
void activeBands (benchmark::State& state)
{
    const auto count = static_cast<int> (state.range (0));
    Rig rig (512);

    for (int i = 0; i < count; ++i)
        setOrderTenBell (rig, count == 1 ? QuillonEngine::numBands / 2 : i * (QuillonEngine::numBands - 1) / (count - 1));

    rig.warmUp();

    for (auto _ : state)
        rig.process();

    reportRates (state, rig.blockSize);
    reportStages (state, rig.blockSize, count);
}

/** All 121 gains moving on every call: smoothing and a redesign per band per sub-block. */
void fullAutomation (benchmark::State& state)
{
    Rig rig (static_cast<int> (state.range (0)));
    std::vector<juce::RangedAudioParameter*> gains;

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        rig.setBand (band, band % 3 == 0 ? 0 : (band % 3 == 1 ? 1 : 4), 0.0f, 2.0f, 0.3f);
        gains.push_back (&rig.parameter (SorrelQuillonProcessor::getBandParamID (band)));
    }

    rig.warmUp();
    float gain = 0.0f;

    for (auto _ : state)
    {
        gain = gain > 10.0f ? -10.0f : gain + 0.37f;

        for (auto* g : gains)
            Rig::set (*g, gain);

        rig.process();
    }

    reportRates (state, rig.blockSize);
}

/** One spectrum analysis frame: 256 new samples pushed, then the message thread's update. */
void analyzerUpdate (benchmark::State& state)
{
    SpectrumAnalyzer analyzer;
    analyzer.reset (benchSampleRate);
    std::vector<float> hop (SpectrumAnalyzer::hopSize);
    juce::Random random (2);

    for (auto& x : hop)
        x = random.nextFloat() - 0.5f;

    for (auto _ : state)
    {
        analyzer.pushSamples (hop.data(), static_cast<int> (hop.size()));
        benchmark::DoNotOptimize (analyzer.update());
    }
}

/** What a switch between Console and Rovedi Tube costs the audio thread at 192 kHz: the
    colouring stage's recalibration and the redesign of all 121 bands. */
void modeSwitch (benchmark::State& state)
{
    constexpr double rate = 192000.0;
    QuillonEngine engine (false, false);
    engine.prepare ({ rate, 64, benchChannels });

    for (int band = 0; band < QuillonEngine::numBands; band += 10)
        engine.setBandGain (band, 3.0f);

    int mode = 1;

    for (auto _ : state)
    {
        mode = mode == 1 ? 5 : 1;
        auto voicing = engine.getVoicing();
        voicing.eqMode = mode;
        engine.setVoicing (voicing); // recalibrates and redesigns every band
    }
}

/** Preparing the engine at 192 kHz, which calibrates the colouring stage's four voices
    (0.2 s of samples each) off the audio thread. */
void prepareAt192kHz (benchmark::State& state)
{
    QuillonEngine engine (false, false);

    for (auto _ : state)
        engine.prepare ({ 192000.0, 512, benchChannels });
}

/** Matched designs over a table of requests (44.1/48/96 kHz, 0.07..0.45 fs, gains, Q, orders):
    the time per design (median, 95th percentile and max, ms) and the share of fits accepted. */
void matchedDesignTable (benchmark::State& state)
{
    MatchedBellDesigner designer;
    std::vector<double> times;
    int designs = 0, accepted = 0;

    for (auto _ : state)
    {
        for (double rate : { 44100.0, 48000.0, 96000.0 })
            for (double ratio : { 0.07, 0.15, 0.25, 0.35, 0.45 })
                for (float gain : { -12.0f, -3.0f, 1.0f, 6.0f, 12.0f })
                    for (double q : { 0.5, 2.0, 4.318, 20.0 })
                        for (int order : { 1, 3, 5, 10 })
                        {
                            const auto start = std::chrono::steady_clock::now();
                            const auto result = designer.design (rate, ratio * rate, q, gain, order);
                            times.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
                            benchmark::DoNotOptimize (result.count);
                            ++designs;
                            accepted += result.ok ? 1 : 0;
                        }
    }

    std::sort (times.begin(), times.end());
    state.counters["designs"] = designs;
    state.counters["p95_ms"] = times[times.size() * 95 / 100];
    state.counters["accepted_pct"] = 100.0 * accepted / std::max (designs, 1);
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}

/** Publishing one band's response snapshot on the display engine (a bell redesign included). */
void publication (benchmark::State& state)
{
    QuillonEngine display (false, true);
    display.prepare ({ benchSampleRate, 512, benchChannels });
    float gain = 1.0f;

    for (auto _ : state)
    {
        gain = gain > 10.0f ? 1.0f : gain + 0.5f;
        display.setBandGain (60, gain);
    }
}

/** Cost of one band design per filter type, with the band's gain changing every call. */
void design (benchmark::State& state)
{
    const int type = static_cast<int> (state.range (0));
    QuillonEngine engine (false, false);
    engine.prepare ({ benchSampleRate, 128, benchChannels });
    constexpr int band = 90;
    engine.setBandFilterType (band, type);
    engine.setBandSlope (band, 0.5f);
    float gain = 1.0f;

    for (auto _ : state)
    {
        gain = gain > 10.0f ? 1.0f : gain + 0.5f;
        engine.setBandGain (band, gain);
    }
}
} // namespace

int main (int argc, char** argv)
{
    // The editor figures are those of a user who has seen the first-run tour, in a home of
    // their own so that the user's presets and marker are never touched.
    const auto home = juce::File::createTempFile ("lusk-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    FirstRunMarker::write();
    ScreenGrab::prepareBareDisplay(); // before JUCE connects to the display

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;

        for (auto [name, function] : { std::pair { "Processor/Flat", &flat }, std::pair { "Processor/WorstCase", &worstCase },
                                       std::pair { "Processor/FullAutomation", &fullAutomation } })
            benchmark::RegisterBenchmark (name, function)->Arg (512)->Arg (64);

        benchmark::RegisterBenchmark ("Processor/ActiveBands", activeBands)->Arg (1)->Arg (8)->Arg (32)->Arg (121);
        benchmark::RegisterBenchmark ("Processor/WorstCaseAtRate", worstCaseAtRate)->Arg (44100)->Arg (96000)->Arg (192000);

        for (auto [name, mode] : { std::pair { "Processor/TypicalMix", 0 }, std::pair { "Processor/TypicalMixConsole", 1 },
                                   std::pair { "Processor/TypicalMixTube", 5 } })
            benchmark::RegisterBenchmark (name, typicalMix, mode)->Arg (512)->Arg (64);

        benchmark::RegisterBenchmark ("Analyzer/Update", analyzerUpdate)->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ("Engine/ModeSwitchAt192kHz", modeSwitch)->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ("Engine/PrepareAt192kHz", prepareAt192kHz)->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ("Matched/DesignTable", matchedDesignTable)->Unit (benchmark::kMillisecond)->Iterations (1);
        benchmark::RegisterBenchmark ("Snapshot/PublishBellDesign", publication);

        for (int type = 0; type < QuillonEngine::numFilterTypes; ++type)
            benchmark::RegisterBenchmark (("Design/" + QuillonEngine::getFilterTypeName (type).removeCharacters (" ")).toRawUTF8(), design)->Arg (type);

        registerEditorBenchmarks();

        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return result;
}
