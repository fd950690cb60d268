// libFuzzer target: arbitrary bytes handed to setStateInformation, as a host or a corrupted
// session file would. Nothing may crash and no parameter may leave its range.

#include <cstdlib>

#include "processor/SorrelQuillonProcessor.h"

namespace
{
SorrelQuillonProcessor& processor()
{
    static juce::ScopedJuceInitialiser_GUI juce;
    static SorrelQuillonProcessor instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();
    p.setStateInformation (data, static_cast<int> (std::min<size_t> (size, 1 << 24)));

    for (auto* parameter : p.getParameters())
    {
        const float v = parameter->getValue();

        if (! (v >= 0.0f && v <= 1.0f))
            std::abort();
    }

    return 0;
}
