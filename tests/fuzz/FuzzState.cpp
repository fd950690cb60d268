// libFuzzer target: arbitrary bytes handed to setStateInformation, as a host or a corrupted
// session file would. Nothing may crash, no parameter may leave its range and the audio that
// follows must stay finite.

#include <algorithm>

#include "FuzzChecks.h"

namespace
{
SorrelQuillonProcessor& processor()
{
    static juce::ScopedJuceInitialiser_GUI juce;
    static SorrelQuillonProcessor instance;
    static const bool prepared = (fuzzchecks::prepare (instance), true);
    (void) prepared;
    return instance;
}

constexpr size_t maxStateBytes = 1 << 24; // far beyond any real state; keeps the int cast safe
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();
    p.setStateInformation (data, static_cast<int> (std::min (size, maxStateBytes)));
    fuzzchecks::requireSoundProcessor (p);
    return 0;
}
