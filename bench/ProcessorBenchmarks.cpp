#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "processor/SorrelQuillonProcessor.h"

namespace
{
constexpr double benchSampleRate = 48000.0;

/** Real-time factor: seconds of audio processed per second of wall time. */
void reportRealTimeFactor (benchmark::State& state, int blockSize)
{
    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / benchSampleRate;
    state.counters["realtime_factor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void fillNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (1);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
}

/** A prepared stereo processor and a block of noise at the benchmark's block size. */
struct Rig
{
    explicit Rig (int size) : blockSize (size), buffer (2, size) { processor.prepareToPlay (benchSampleRate, size); }

    void processNoise()
    {
        fillNoise (buffer);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    int blockSize;
    SorrelQuillonProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** The audio callback with every band flat: the cost of parameter smoothing and the spine. */
void processBlockFlat (benchmark::State& state)
{
    Rig rig (static_cast<int> (state.range (0)));

    for (auto _ : state)
        rig.processNoise();

    reportRealTimeFactor (state, rig.blockSize);
}

/** Every band's gain automated each block: the worst case of smoothing and redesign triggers. */
void processBlockAutomated (benchmark::State& state)
{
    Rig rig (static_cast<int> (state.range (0)));
    std::vector<std::atomic<float>*> gains;

    for (int band = 0; band < QuillonEngine::numBands; ++band)
        gains.push_back (rig.processor.getParameterState().getRawParameterValue (SorrelQuillonProcessor::getBandParamID (band)));

    float gain = 0.0f;

    for (auto _ : state)
    {
        gain = gain > 10.0f ? -10.0f : gain + 0.5f;

        for (auto* g : gains)
            g->store (gain);

        rig.processNoise();
    }

    reportRealTimeFactor (state, rig.blockSize);
}
} // namespace

BENCHMARK (processBlockFlat)->Arg (64)->Arg (512);
BENCHMARK (processBlockAutomated)->Arg (512);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
