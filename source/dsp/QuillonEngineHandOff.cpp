#include "dsp/QuillonEngine.h"

#include "dsp/MatchedDesignThread.h"

void QuillonEngine::publishBandResponseSnapshot (int band)
{
    if (responseSnapshots == nullptr || ! isValidBand (band))
        return;

    auto& slots = responseSnapshots->slots[index (band)];
    auto& published = responseSnapshots->publishedSlot[index (band)];
    const int current = published.load();
    int free = -1;

    for (int slot = 0; slot < 3 && free < 0; ++slot)
        if (slot != current && slots[static_cast<size_t> (slot)].readers.load() == 0)
            free = slot;

    if (free < 0)
        return; // both spare slots are being read: the next design publishes again

    const auto& b = bands[index (band)];
    auto& s = slots[static_cast<size_t> (free)];
    s.sampleRate = sampleRate;
    s.frequency = designFrequency (band);
    s.q = applyModeQ (b.q, b.gain);
    s.gain = b.gain;
    s.slope = b.slope;
    s.type = b.type;
    s.eqMode = voicing.eqMode;
    s.hpeqActive = b.hpeqActive;
    s.hpeq = b.hpeq[static_cast<size_t> (b.activeHpeq)];
    s.svf = b.svf;
    s.stageCoefficients = b.stageCoefficients;
    s.stageCoefficientCount = b.stageCoefficientCount;

    switch (b.type)
    {
        case bell:
        case lowShelf:
        case highShelf: s.neutral = std::abs (b.gain) < bandActiveDb; break;
        case notch: s.neutral = ! b.hpeqActive; break;
        default: s.neutral = b.svf.stageCount == 0; break;
    }

    s.version = snapshotSequence[index (band)].fetch_add (1) + 1;
    published.store (free);
}

void QuillonEngine::installMatchedDesigns (bool crossfade) noexcept
{
    const int published = matchedResultsPublished.load (std::memory_order_acquire);

    if (published == matchedResultsSeen)
        return;

    matchedResultsSeen = published;

    for (int band = 0; band < numBands; ++band)
    {
        auto& b = bands[index (band)];
        auto& slot = b.matched;
        const int result = slot.resultGeneration.load (std::memory_order_acquire);

        // Only an answer to the newest request counts; stale ones are skipped for good.
        if (result == slot.appliedGeneration || result != slot.requestGeneration.load (std::memory_order_relaxed))
            continue;

        slot.appliedGeneration = result;

        // The band became something else, flat, or a bell in a voicing that never asks for a
        // matched design (Modern) meanwhile: the answer is for a design that no longer plays.
        if (b.type != bell || ! b.hpeqActive || ! wantsMatchedDesign (band))
            continue;

        auto& running = b.hpeq[static_cast<size_t> (b.activeHpeq)];

        if (slot.result.ok)
        {
            auto& next = b.hpeq[static_cast<size_t> (1 - b.activeHpeq)];
            next.reset();
            next.matchedActive = true;
            next.numMatched = slot.result.count;

            for (int i = 0; i < slot.result.count; ++i)
            {
                const auto& from = slot.result.biquads[static_cast<size_t> (i)];
                auto& to = next.matched[static_cast<size_t> (i)];
                to.b0 = HpeqInstance::both (from.b0);
                to.b1 = HpeqInstance::both (from.b1);
                to.b2 = HpeqInstance::both (from.b2);
                to.a1 = HpeqInstance::both (from.a1);
                to.a2 = HpeqInstance::both (from.a2);
            }

            b.activeHpeq = 1 - b.activeHpeq;
            b.hpeqCrossfade = crossfade ? std::array<int, 2> { crossfadeSamples, crossfadeSamples } : std::array<int, 2> {};
            publishBandResponseSnapshot (band);
        }
        else if (running.matchedActive)
        {
            // No fit for the new settings: an older matched design must not keep playing in
            // their place, so the band fades to its bilinear design.
            switchHpeqInstance (b);
            b.hpeq[static_cast<size_t> (b.activeHpeq)].setDesign (bilinearBell (band));

            if (! crossfade)
                b.hpeqCrossfade = {};

            publishBandResponseSnapshot (band);
        }
    }
}

bool QuillonEngine::waitForMatchedDesigns (int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, timeoutMs));

    for (;;)
    {
        const bool answered = std::all_of (bands.begin(), bands.end(), [] (const Band& b) { return b.matched.isAnswered(); });

        if (answered)
            return true;

        if (designThread == nullptr || juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (1);
    }
}
