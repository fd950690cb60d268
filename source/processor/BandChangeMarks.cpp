/*
 * Marks bands dirty from any thread and hands the marks to the audio thread as bit words. One
 * listener per band is registered on that band's four parameter ids, and any change calls mark for
 * its band. take swaps each word with zero. The constructor marks every band so that the first
 * take visits them all, and the destructor removes each registration it made.
 */
#include "processor/BandChangeMarks.h"

#include "processor/ParameterLayout.h"

class BandChangeMarks::BandListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    BandListener (BandChangeMarks& marksToSet, int bandToMark) : marks (marksToSet), band (bandToMark) {}

    void parameterChanged (const juce::String&, float) override { marks.mark (band); }

    BandChangeMarks& marks;
    const int band;
};

namespace
{
std::array<juce::String, 4> bandParameterIds (int band)
{
    return { ParameterLayout::bandGainId (band), ParameterLayout::bandQId (band), ParameterLayout::bandTypeId (band),
             ParameterLayout::bandSlopeId (band) };
}
} // namespace

BandChangeMarks::BandChangeMarks (juce::AudioProcessorValueTreeState& parametersToWatch, int numBands)
    : parameters (parametersToWatch)
{
    jassert (numBands <= maxBands);

    // Bands beyond maxBands get no listener, so they are never marked.
    for (int band = 0; band < juce::jmin (numBands, maxBands); ++band)
    {
        listeners.push_back (std::make_unique<BandListener> (*this, band));

        for (const auto& id : bandParameterIds (band))
            parameters.addParameterListener (id, listeners.back().get());
    }

    // This makes the first take return every band, so the audio thread reads each band once from
    // the start.
    markAll();
}

BandChangeMarks::~BandChangeMarks()
{
    for (const auto& listener : listeners)
        for (const auto& id : bandParameterIds (listener->band))
            parameters.removeParameterListener (id, listener.get());
}

void BandChangeMarks::mark (int band) noexcept
{
    if (band < 0 || band >= maxBands)
        return;

    // Band 70, for example, sets bit 6 of word 1.
    const auto bit = std::uint64_t { 1 } << (band % bitsPerWord);
    // Release here pairs with acquire in take, so the writes made before a mark are visible to the
    // thread that takes it.
    words[static_cast<size_t> (band / bitsPerWord)].fetch_or (bit, std::memory_order_release);
}

void BandChangeMarks::markAll() noexcept
{
    for (auto& word : words)
        word.store (~std::uint64_t { 0 }, std::memory_order_release);
}

BandChangeMarks::Marks BandChangeMarks::take() noexcept
{
    Marks taken {};

    for (size_t w = 0; w < words.size(); ++w)
        taken[w] = words[w].exchange (0, std::memory_order_acquire);

    return taken;
}
