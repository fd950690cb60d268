// libFuzzer target: arbitrary bytes read as a preset file, then applied and compared. Nothing
// may crash, no parameter may leave its range and the audio that follows must stay finite.

#include "FuzzChecks.h"
#include "presets/PresetManager.h"

namespace
{
struct Rig
{
    Rig() { fuzzchecks::prepare (processor); }

    juce::ScopedJuceInitialiser_GUI juce;
    SorrelQuillonProcessor processor;
    PresetManager presets { processor, juce::File() };
};

// Never destroyed: at exit JUCE's own statics may already be gone.
Rig& rig()
{
    static auto* instance = new Rig();
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& r = rig();

    if (const auto xml = PresetManager::parsePreset (data, size))
    {
        r.presets.applyXml (*xml);
        r.presets.captureSnapshotFromXml (*xml);
        (void) r.presets.isModified();
    }

    for (float v : r.presets.getSnapshot())
        if (! (v >= 0.0f && v <= 1.0f))
            std::abort();

    fuzzchecks::requireSoundProcessor (r.processor);
    return 0;
}
