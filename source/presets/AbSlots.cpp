#include "presets/AbSlots.h"

#include "processor/SorrelQuillonProcessor.h"
#include "presets/PresetManager.h"

namespace
{
const juce::Identifier helpModeProperty { "helpMode" };
const juce::Identifier presetNameProperty { "wrenPresetName" };

/** The display engine draws what the parameters now say. */
void pushBandsToDisplay (SorrelQuillonProcessor& processor)
{
    auto& parameters = processor.getParameterState();
    auto& display = processor.getDisplayEngine();

    const auto value = [&] (const juce::String& id)
    {
        const auto* parameter = parameters.getParameter (id);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
    };

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        display.setBandFilterType (band, static_cast<int> (value (SorrelQuillonProcessor::getBandTypeParamID (band))));
        display.setBandGain (band, value (SorrelQuillonProcessor::getBandParamID (band)));
        display.setBandQ (band, value (SorrelQuillonProcessor::getBandQParamID (band)));
        display.setBandSlope (band, value (SorrelQuillonProcessor::getBandSlopeParamID (band)));
    }
}
} // namespace

void AbSlots::switchTo (int slot, SorrelQuillonProcessor& processor, PresetManager* presets)
{
    auto& parameters = processor.getParameterState();

    if (slot != currentSlot && (slot == 0 || slot == 1))
    {
        // copyState flushes the parameter values into the tree under its lock.
        slots[static_cast<size_t> (currentSlot)] = parameters.copyState();
        const auto helpMode = parameters.state.getProperty (helpModeProperty);

        if (const auto& target = slots[static_cast<size_t> (slot)]; target.isValid())
            parameters.replaceState (target.createCopy());

        if (helpMode.isVoid())
            parameters.state.removeProperty (helpModeProperty, nullptr);
        else
            parameters.state.setProperty (helpModeProperty, helpMode, nullptr);

        currentSlot = slot;
    }

    pushBandsToDisplay (processor);

    if (presets != nullptr)
        presets->adoptPresetName (parameters.state.getProperty (presetNameProperty).toString());
}

void AbSlots::copyToOther (SorrelQuillonProcessor& processor)
{
    slots[static_cast<size_t> (1 - currentSlot)] = processor.getParameterState().copyState();
}
