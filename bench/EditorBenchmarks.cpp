#include "EditorBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "editor/DisplayEnvironment.h"
#include "editor/ResponseCache.h"
#include "editor/SorrelQuillonEditor.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"

// Figures, not pass/fail. Software rendering, as the tests and the snapshot tool use.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int shapedBands = 24;

/** A processor with 24 shaped bands, its editor, and a block of noise for the spectrum. */
struct EditorBench
{
    EditorBench()
    {
        setenv (DisplayEnvironment::softwareRenderingVariable, "", 1);

        for (int i = 0; i < shapedBands; ++i)
        {
            const int band = 5 + 5 * i;
            auto* gain = processor.getParameterState().getParameter (ParameterLayout::bandGainId (band));
            gain->setValueNotifyingHost (gain->convertTo0to1 (i % 2 == 0 ? 6.0f : -4.5f));
        }

        processor.prepareToPlay (sampleRate, blockSize);
        juce::Random random (1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                noise.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

        editor.reset (static_cast<SorrelQuillonEditor*> (processor.createEditor()));

        // Let the tick bring the display engine in and the curve settle.
        for (int frame = 0; frame < 20; ++frame)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            feed();
            editor->driveDisplayFrame();
            editor->createComponentSnapshot (editor->getLocalBounds());
        }
    }

    ~EditorBench() { processor.editorBeingDeleted (editor.get()); }

    void feed()
    {
        juce::AudioBuffer<float> block (noise);
        processor.processBlock (block, midi);
    }

    SorrelQuillonProcessor processor;
    juce::AudioBuffer<float> noise { 2, blockSize };
    juce::MidiBuffer midi;
    std::unique_ptr<SorrelQuillonEditor> editor;
};

void paintFull (benchmark::State& state)
{
    EditorBench bench;
    const auto scale = static_cast<float> (state.range (0));

    for (auto _ : state)
        benchmark::DoNotOptimize (bench.editor->createComponentSnapshot (bench.editor->getLocalBounds(), true, scale));
}

void graphFrame (benchmark::State& state)
{
    EditorBench bench;
    const auto scale = static_cast<float> (state.range (0));
    const auto plot = bench.editor->getPlotBounds().getSmallestIntegerContainer();

    for (auto _ : state)
    {
        // New audio, one frame step, and the graph repainted with the spectrum moving.
        state.PauseTiming();
        bench.feed();
        state.ResumeTiming();
        bench.editor->driveDisplayFrame();
        benchmark::DoNotOptimize (bench.editor->createComponentSnapshot (plot, true, scale));
    }
}

void responseCacheOneBand (benchmark::State& state)
{
    QuillonEngine display (false, true);
    display.prepare ({ sampleRate, blockSize, 2 });

    for (int i = 0; i < shapedBands; ++i)
        display.setBandGain (5 + 5 * i, 6.0f);

    ResponseCache cache;
    cache.refresh (1124.0f, display);
    float gain = 1.0f;

    for (auto _ : state)
    {
        state.PauseTiming();
        gain = gain > 10.0f ? 1.0f : gain + 0.5f;
        display.setBandGain (60, gain);
        state.ResumeTiming();
        benchmark::DoNotOptimize (cache.refresh (1124.0f, display));
    }
}
} // namespace

void registerEditorBenchmarks()
{
    benchmark::RegisterBenchmark ("Editor/PaintFull", paintFull)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Editor/GraphFrame", graphFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Editor/ResponseCacheOneBand", responseCacheOneBand)->Unit (benchmark::kMicrosecond);
}
