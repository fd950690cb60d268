#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/** Which bands had a parameter changed since the audio thread last looked.

    Every change of a band's gain, Q, type or slope marks the band, from whatever thread made
    it (the host's automation, the editor, a preset, a restored state), so a block visits the
    bands that changed instead of reading all 121 bands' parameters. The parameter tree calls
    its listeners after it has stored the new value, so a band taken from the marks always
    reads the value that marked it. */
class BandChangeMarks
{
public:
    static constexpr int maxBands = 128;
    static constexpr int bitsPerWord = 64;
    static constexpr int numWords = maxBands / bitsPerWord;
    using Marks = std::array<std::uint64_t, numWords>;

    /** Listens to the four parameters of each of `numBands` bands. */
    BandChangeMarks (juce::AudioProcessorValueTreeState& parameters, int numBands);
    ~BandChangeMarks();

    BandChangeMarks (const BandChangeMarks&) = delete;
    BandChangeMarks& operator= (const BandChangeMarks&) = delete;

    /** Any thread; lock-free. */
    void mark (int band) noexcept;
    void markAll() noexcept;

    /** Audio thread: the bands marked since the last call, and clears them. Lock-free. */
    Marks take() noexcept;

private:
    class BandListener;

    juce::AudioProcessorValueTreeState& parameters;
    std::array<std::atomic<std::uint64_t>, numWords> words {};
    std::vector<std::unique_ptr<BandListener>> listeners;
};
