#include "EditorBenchmarks.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

#include "dsp/FrequencyTable.h"
#include "editor/SorrelQuillonEditor.h"
#include "editor/bands/BandListRow.h"
#include "editor/display/DisplayEnvironment.h"
#include "editor/graph/ResponseCache.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"
#include "support/EditorRig.h"

// Figures, not pass/fail. Software rendering, as the tests and the snapshot tool use, except
// where a figure says "as shipped".

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int shapedBands = 24;
constexpr int matchedDesignTimeoutMs = 10000;
constexpr int idleSettleMs = 2000, idleMeasureMs = 10000;

/** A processor with 24 shaped bands, its editor, and a block of noise for the spectrum. */
struct EditorBench
{
    enum class Rendering
    {
        software,
        asShipped
    };

    explicit EditorBench (bool withEditor = true, Rendering rendering = Rendering::software)
    {
        // As shipped: OpenGL asked for, and given up on a CPU rasteriser as the editor does.
        if (rendering == Rendering::software)
            setenv (DisplayEnvironment::softwareRenderingVariable, "", 1);
        else
            unsetenv (DisplayEnvironment::softwareRenderingVariable);

        unsetenv (DisplayEnvironment::forceOpenGLVariable);

        for (int i = 0; i < shapedBands; ++i)
        {
            const int band = 5 + 5 * i;
            auto* gain = processor.getParameterState().getParameter (ParameterLayout::bandGainId (band));
            gain->setValueNotifyingHost (gain->convertTo0to1 (i % 2 == 0 ? 6.0f : -4.5f));
        }

        processor.prepareToPlay (sampleRate, blockSize);
        processor.settleMatchedDesigns (matchedDesignTimeoutMs); // no designer busy beside the figures
        juce::Random random (1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                noise.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

        if (! withEditor)
            return;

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

    ~EditorBench()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
    }

    void feed()
    {
        juce::AudioBuffer<float> block (noise);
        processor.processBlock (block, midi);
    }

    SorrelQuillonProcessor processor;
    juce::AudioBuffer<float> noise { 2, blockSize };
    juce::MidiBuffer midi;
    QuillonEngine& display() { return processor.getDisplayEngine(); }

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
    const auto plot = bench.editor->getGraph().getPlotBounds().getSmallestIntegerContainer();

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

/** One mouse-drag step on a band: the parameter writes, the display engine's redesign, and the
    graph repaint with its response-cache refresh. */
void dragStep (benchmark::State& state)
{
    EditorBench bench;
    auto& editor = *bench.editor;
    const auto plot = editor.getGraph().getPlotBounds();
    const float x = editor.getGraph().getMapping().freqToX (FrequencyTable::getBandTable()[62].frequency);
    const juce::Point<float> start (x, plot.getCentreY());
    editor.getGraph().mouseDown (mouseEventAt (editor.getGraph(), start));
    const auto area = plot.getSmallestIntegerContainer();
    int step = 0;

    for (auto _ : state)
    {
        // Up and down by a few decibels, as a hand moves.
        const auto to = start.translated (0.0f, -10.0f - static_cast<float> (step++ % 40));
        editor.getGraph().mouseDrag (mouseEventAt (editor.getGraph(), to, juce::ModifierKeys::leftButtonModifier, 1, start));
        benchmark::DoNotOptimize (editor.createComponentSnapshot (area));
    }

    editor.getGraph().mouseUp (mouseEventAt (editor.getGraph(), start, {}, 1, start));
}

/** An editor with 60 shaped bands and its band view shown (the list or the strip). */
struct BandViewBench
{
    explicit BandViewBench (bool strip)
    {
        auto& parameters = bench.processor.getParameterState();

        for (int i = 0; i < busyBands; ++i)
        {
            auto* gain = parameters.getParameter (ParameterLayout::bandGainId (2 * i));
            gain->setValueNotifyingHost (gain->convertTo0to1 (i % 2 == 0 ? 3.0f : -3.0f));
        }

        auto& editor = *bench.editor;
        editor.getViewStyleSwitch().setStripStyle (! strip);
        editor.getViewStyleSwitch().triggerClick();                      // flips to the asked style and shows the view
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100); // the tick brings the bands in
    }

    static constexpr int busyBands = 60;
    EditorBench bench;
};

/** One band changed: the view's refresh and the repaint of what it shows. */
template <bool strip>
void bandViewRefresh (benchmark::State& state)
{
    BandViewBench views (strip);
    auto& editor = *views.bench.editor;
    juce::Component& view = strip ? static_cast<juce::Component&> (editor.getBandStrip()) : editor.getBandList();
    float gain = 1.0f;

    for (auto _ : state)
    {
        gain = gain > 10.0f ? 1.0f : gain + 0.5f;
        views.bench.display().setBandGain (20, gain);

        if constexpr (strip)
            editor.getBandStrip().refreshNow();
        else
            editor.getBandList().refreshNow();

        benchmark::DoNotOptimize (view.createComponentSnapshot (view.getLocalBounds()));
    }

    state.counters["bands_shown"] = static_cast<double> (strip ? editor.getBandStrip().getShownBands().size() : editor.getBandList().getShownBands().size());
}

/** One drag event on a gain cell of the list, and the graph repaint it causes. */
void listDragStep (benchmark::State& state)
{
    BandViewBench views (false);
    auto& editor = *views.bench.editor;
    auto& row = *editor.getBandList().getRow (10);
    const auto cell = BandListView::columnsFor (row.getLocalBounds())[3].getCentre().toFloat();
    row.mouseDown (mouseEventAt (row, cell));
    const auto plot = editor.getGraph().getPlotBounds().getSmallestIntegerContainer();
    int step = 0;

    for (auto _ : state)
    {
        row.mouseDrag (mouseEventAt (row, cell.translated (0.0f, -static_cast<float> (step++ % 60)), juce::ModifierKeys::leftButtonModifier, 1, cell));
        benchmark::DoNotOptimize (editor.createComponentSnapshot (plot));
    }

    row.mouseUp (mouseEventAt (row, cell, {}, 1, cell));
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
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + 1.0e-6 * static_cast<double> (t.tv_usec); };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** Share of one core the process used over `seconds` of wall time while `wait` ran. */
template <typename Wait>
double cpuShareWhile (Wait&& wait)
{
    const double cpuBefore = processCpuSeconds();
    const double wallBefore = juce::Time::getMillisecondCounterHiRes();
    wait();
    const double wallSeconds = 1.0e-3 * (juce::Time::getMillisecondCounterHiRes() - wallBefore);
    return (processCpuSeconds() - cpuBefore) / wallSeconds;
}

/** Blocks of noise through the processor at real-time pace, as a host's audio thread does, so
    the analyzer gives the editor a moving spectrum. */
class RealTimeAudio
{
public:
    explicit RealTimeAudio (EditorBench& b) : bench (b), thread ([this] { run(); }) {}

    ~RealTimeAudio()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        const auto period = std::chrono::microseconds (static_cast<long long> (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();

        while (running.load())
        {
            bench.feed();
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    EditorBench& bench;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** An editor in a real window with no mouse: the process's CPU share is measured with the
    prepared processor alone, then with the editor open, each without audio and with audio
    playing (the spectrum moving); the editor once with software rendering and once as shipped
    (OpenGL asked for). The differences are the editor's: message thread, timers, display
    driving and the spectrum. */
void editorCpu (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("needs a display (run under xvfb-run)");
        return;
    }

    // JUCE's blocking message loop cannot be restarted once stopped.
    static bool measured = false;

    if (std::exchange (measured, true))
    {
        state.SkipWithError ("measured once per process; run it without repetitions");
        return;
    }

    double alone = 0.0, aloneWithAudio = 0.0;
    {
        EditorBench bench (false);
        alone = cpuShareWhile ([] { juce::Thread::sleep (idleMeasureMs); });
        RealTimeAudio audio (bench);
        aloneWithAudio = cpuShareWhile ([] { juce::Thread::sleep (idleMeasureMs); });
    }

    // Each rendering in turn: software, as the tests use, then as shipped.
    struct Figures
    {
        EditorBench::Rendering rendering;
        double idle = 0.0, playing = 0.0;
    };
    std::array<Figures, 2> figures { { { EditorBench::Rendering::software }, { EditorBench::Rendering::asShipped } } };
    std::unique_ptr<EditorBench> bench;
    std::unique_ptr<RealTimeAudio> audio;

    for (auto _ : state)
    {
        // The application's own blocking loop: runDispatchLoopUntil polls every millisecond,
        // which would be counted against the editor. It can run only once per process, so
        // every phase happens inside it.
        double cpu = 0.0, wall = 0.0;
        const auto share = [&cpu, &wall] {
            const double now = processCpuSeconds(), nowWall = juce::Time::getMillisecondCounterHiRes();
            const double result = (now - cpu) / (1.0e-3 * (nowWall - wall));
            cpu = now;
            wall = nowWall;
            return result;
        };

        std::function<void (size_t)> measure = [&] (size_t next) {
            audio.reset();

            if (bench != nullptr)
                bench->editor->removeFromDesktop();

            bench.reset();

            if (next == figures.size())
            {
                juce::MessageManager::getInstance()->stopDispatchLoop();
                return;
            }

            bench = std::make_unique<EditorBench> (true, figures[next].rendering);
            bench->editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            bench->editor->setVisible (true);

            // Let the first frames, the curve's easing and the choice of renderer pass.
            juce::Timer::callAfterDelay (idleSettleMs, [&, next] {
                share();
                juce::Timer::callAfterDelay (idleMeasureMs, [&, next] {
                    figures[next].idle = share();
                    audio = std::make_unique<RealTimeAudio> (*bench);
                    juce::Timer::callAfterDelay (idleSettleMs, [&] { share(); }); // the spectrum has risen
                    juce::Timer::callAfterDelay (idleSettleMs + idleMeasureMs, [&, next] {
                        figures[next].playing = share();
                        measure (next + 1);
                    });
                });
            });
        };

        measure (0);
        juce::MessageManager::getInstance()->runDispatchLoop();
        state.SetIterationTime (1.0e-3 * static_cast<double> (figures.size()) * (2 * idleMeasureMs + 2 * idleSettleMs));
    }

    state.counters["editor_idle_cpu_percent"] = 100.0 * (figures[0].idle - alone);
    state.counters["editor_with_audio_cpu_percent"] = 100.0 * (figures[0].playing - aloneWithAudio);
    state.counters["editor_as_shipped_idle_cpu_percent"] = 100.0 * (figures[1].idle - alone);
    state.counters["editor_as_shipped_with_audio_cpu_percent"] = 100.0 * (figures[1].playing - aloneWithAudio);
    state.counters["processor_alone_cpu_percent"] = 100.0 * alone;
    state.counters["processor_with_audio_cpu_percent"] = 100.0 * aloneWithAudio;
}

/** Resident memory of the process in MB. */
double residentMegabytes()
{
    long pages = 0, resident = 0;

    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;

        std::fclose (statm);
    }

    return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/** Editors opened in a window, dragged on and closed, over and over while audio plays: the
    resident memory after the first minute and at the end (LUSK_SOAK_SECONDS, default 600). */
void editorSoak (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("needs a display (run under xvfb-run)");
        return;
    }

    const char* seconds = std::getenv ("LUSK_SOAK_SECONDS");
    const double soakSeconds = seconds != nullptr ? std::max (10.0, std::atof (seconds)) : 600.0;
    const double warmUpSeconds = std::min (60.0, soakSeconds / 4.0);
    EditorBench bench (false);
    RealTimeAudio audio (bench);
    double atWarmUp = 0.0, atEnd = 0.0;
    int cycles = 0;

    for (auto _ : state)
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        const auto elapsed = [start] { return 1.0e-3 * (juce::Time::getMillisecondCounterHiRes() - start); };

        while (elapsed() < soakSeconds)
        {
            std::unique_ptr<SorrelQuillonEditor> editor (static_cast<SorrelQuillonEditor*> (bench.processor.createEditor()));
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (150);

            // A drag up and down on a band, as a user shapes it.
            const auto plot = editor->getGraph().getPlotBounds();
            const juce::Point<float> band { editor->getGraph().getMapping().freqToX (FrequencyTable::getBandTable()[40 + cycles % 40].frequency), plot.getCentreY() };
            editor->getGraph().mouseDown (mouseEventAt (editor->getGraph(), band));

            for (int step = 1; step <= 20; ++step)
            {
                const auto at = band.translated (0.0f, -3.0f * static_cast<float> (step % 10));
                editor->getGraph().mouseDrag (mouseEventAt (editor->getGraph(), at, juce::ModifierKeys::leftButtonModifier, 1, band));
                juce::MessageManager::getInstance()->runDispatchLoopUntil (16);
            }

            editor->getGraph().mouseUp (mouseEventAt (editor->getGraph(), band, {}, 1, band));
            editor->removeFromDesktop();
            bench.processor.editorBeingDeleted (editor.get());
            editor.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            ++cycles;

            if (atWarmUp == 0.0 && elapsed() >= warmUpSeconds)
                atWarmUp = residentMegabytes();
        }

        atEnd = residentMegabytes();
    }

    state.counters["cycles"] = cycles;
    state.counters["rss_after_warm_up_mb"] = atWarmUp;
    state.counters["rss_at_end_mb"] = atEnd;
    state.counters["rss_growth_mb"] = atEnd - atWarmUp;
}
} // namespace

void registerEditorBenchmarks()
{
    benchmark::RegisterBenchmark ("Editor/PaintFull", paintFull)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Editor/GraphFrame", graphFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Editor/DragStep", dragStep)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Editor/ListRefresh", bandViewRefresh<false>)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Editor/StripRefresh", bandViewRefresh<true>)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Editor/ListDragStep", listDragStep)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Editor/ResponseCacheOneBand", responseCacheOneBand)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("Editor/Cpu", editorCpu)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
    benchmark::RegisterBenchmark ("Editor/Soak", editorSoak)->Iterations (1)->Unit (benchmark::kSecond);
}
