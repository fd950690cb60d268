// libFuzzer target: arbitrary bytes handed to setStateInformation, as a host or a corrupted
// session file would. Nothing may crash, no parameter may leave its range and the audio that
// follows must stay finite.

#include <algorithm>

#include "FuzzChecks.h"

namespace
{
struct Rig
{
    Rig() { fuzzchecks::prepare (processor); }

    juce::ScopedJuceInitialiser_GUI juce;
    SorrelQuillonProcessor processor;
};

// Never destroyed: at exit JUCE's own statics may already be gone.
Rig& rig()
{
    static auto* instance = new Rig();
    return *instance;
}

constexpr size_t maxStateBytes = 1 << 24; // far beyond any real state; keeps the int cast safe
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = rig().processor;
    p.setStateInformation (data, static_cast<int> (std::min (size, maxStateBytes)));
    fuzzchecks::requireSoundProcessor (p);
    return 0;
}
