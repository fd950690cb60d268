#pragma once

#include <atomic>

/** A band's mailbox to the matched-bell designer: the newest request the band posted.

    The requester writes the values and then bumps `requestGeneration` with release order; a
    reader that acquires the generation sees the values written before it. The values are
    relaxed atomics so that a reader racing a newer request reads torn-free numbers and can
    detect the race by re-reading the generation. */
struct MatchedSlot
{
    std::atomic<int> requestGeneration { 0 };

    std::atomic<double> sampleRate { 0.0 };
    std::atomic<double> frequency { 0.0 };
    std::atomic<double> q { 0.0 };
    std::atomic<float> gainDb { 0.0f };
    std::atomic<int> order { 0 };

    void post (double fs, double centreHz, double designQ, float gain, int bellOrder) noexcept
    {
        sampleRate.store (fs, std::memory_order_relaxed);
        frequency.store (centreHz, std::memory_order_relaxed);
        q.store (designQ, std::memory_order_relaxed);
        gainDb.store (gain, std::memory_order_relaxed);
        order.store (bellOrder, std::memory_order_relaxed);
        requestGeneration.fetch_add (1, std::memory_order_release);
    }
};
