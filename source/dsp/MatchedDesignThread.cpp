/*
 * Runs matched bell designs off the audio thread: run() scans the engine's bands and, when a scan
 * designs nothing, waits for a wake-up or 5 ms. A band needs a design when its request generation
 * differs from its result generation; scan() reads the request, stores the result, then publishes
 * the generation and bumps the engine's count.
 */
#include "dsp/MatchedDesignThread.h"

namespace
{
constexpr int pollIntervalMs = 5;
// Waits for the design in progress to finish, however slow the machine: a thread stopped by
// force would go on reading the designer's memory after it is freed. One design is bounded.
constexpr int stopWithoutTimeout = -1;
} // namespace

QuillonEngine::MatchedDesignThread::MatchedDesignThread (QuillonEngine& owner, bool woken)
    : juce::Thread ("WREN MatchedBell"), engine (owner), wokenByRequests (woken)
{
}

QuillonEngine::MatchedDesignThread::~MatchedDesignThread()
{
    stopThread (stopWithoutTimeout);
}

void QuillonEngine::MatchedDesignThread::run()
{
    while (! threadShouldExit())
        if (! scan())
            wait (wokenByRequests ? -1 : pollIntervalMs);
}

bool QuillonEngine::MatchedDesignThread::scan()
{
    bool designed = false;

    for (auto& band : engine.bands)
    {
        if (threadShouldExit())
            break;

        auto& slot = band.matched;
        const int generation = slot.requestGeneration.load (std::memory_order_acquire);

        // The generation is read before the parameters, so a request made during this design
        // leaves the two unequal and the next scan designs again.
        if (slot.resultGeneration.load (std::memory_order_relaxed) == generation)
            continue;

        const double requestRateHz = slot.sampleRate.load (std::memory_order_relaxed);
        // A rate of zero or below gives an empty, not-ok result.
        slot.result = requestRateHz > 0.0 ? designer.design (requestRateHz, slot.frequency.load (std::memory_order_relaxed),
                                                             slot.q.load (std::memory_order_relaxed),
                                                             slot.gainDb.load (std::memory_order_relaxed),
                                                             slot.order.load (std::memory_order_relaxed))
                                          : MatchedDesignResult {};
        // Stored after the result with release, so a reader acquiring this generation sees the
        // result.
        slot.resultGeneration.store (generation, std::memory_order_release);
        engine.matchedResultsPublished.fetch_add (1, std::memory_order_release);
        designed = true;
    }

    return designed;
}
