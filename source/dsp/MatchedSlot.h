#pragma once

#include <atomic>

#include "dsp/MatchedBellDesigner.h"

/** A band's mailbox to the matched-bell designer.

    The requester (the engine's owning thread) writes the request values and then bumps
    `requestGeneration` with release order. The worker reads the generation with acquire order
    before the values, designs, stores the result, then publishes `resultGeneration` with
    release order. The owner reads a result only when `resultGeneration` (acquired) equals the
    newest request, so the worker never writes a result the owner is reading. The request values
    are relaxed atomics: a worker racing a newer request reads torn-free numbers and its result
    comes out stale (its generation is no longer the newest) and is ignored. */
struct MatchedSlot
{
    std::atomic<int> requestGeneration { 0 };
    std::atomic<int> resultGeneration { 0 };
    int appliedGeneration = 0; // owner only

    std::atomic<double> sampleRate { 0.0 };
    std::atomic<double> frequency { 0.0 };
    std::atomic<double> q { 0.0 };
    std::atomic<float> gainDb { 0.0f };
    std::atomic<int> order { 0 };

    MatchedDesignResult result; // worker writes, owner reads, ordered by resultGeneration

    void post (double fs, double centreHz, double designQ, float gain, int bellOrder) noexcept
    {
        sampleRate.store (fs, std::memory_order_relaxed);
        frequency.store (centreHz, std::memory_order_relaxed);
        q.store (designQ, std::memory_order_relaxed);
        gainDb.store (gain, std::memory_order_relaxed);
        order.store (bellOrder, std::memory_order_relaxed);
        requestGeneration.fetch_add (1, std::memory_order_release);
    }

    /** The newest request has an answer (possibly not applied yet). */
    bool isAnswered() const noexcept
    {
        return resultGeneration.load (std::memory_order_acquire) == requestGeneration.load (std::memory_order_acquire);
    }
};
