// libFuzzer target: arbitrary bytes read as a preset file, then applied. Nothing may crash and
// no parameter may leave its range.

#include <cstdlib>

#include "presets/PresetManager.h"
#include "processor/SorrelQuillonProcessor.h"

namespace
{
struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    SorrelQuillonProcessor processor;
    PresetManager presets { processor, juce::File() };
};

Rig& rig()
{
    static Rig instance;
    return instance;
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

    for (auto* parameter : r.processor.getParameters())
    {
        const float v = parameter->getValue();

        if (! (v >= 0.0f && v <= 1.0f))
            std::abort();
    }

    for (float v : r.presets.getSnapshot())
        if (! (v >= 0.0f && v <= 1.0f))
            std::abort();

    return 0;
}
