/*
 * Holds two parameter snapshots, slots 0 and 1, and currentSlot names the one being edited.
 * switchTo saves the live state into the current slot, loads the target slot if it holds a tree
 * and keeps the live helpMode. It then refreshes the display engine and the preset name.
 * copyToOther overwrites the other slot.
 */
#include "presets/AbSlots.h"

#include "processor/SorrelQuillonProcessor.h"
#include "presets/PresetManager.h"
#include "processor/StateProperties.h"

void AbSlots::switchTo (int slot, SorrelQuillonProcessor& processor, PresetManager* presets)
{
    auto& parameters = processor.getParameterState();

    if (slot != currentSlot && (slot == 0 || slot == 1))
    {
        // copyState flushes the parameter values into the tree under its lock.
        slots[static_cast<size_t> (currentSlot)] = parameters.copyState();
        const auto helpMode = parameters.state.getProperty (StateProperties::helpMode);

        // An empty slot is invalid, so the live settings stay as they are; loading a copy keeps
        // the snapshot unchanged by later edits.
        if (const auto& target = slots[static_cast<size_t> (slot)]; target.isValid())
            parameters.replaceState (target.createCopy());

        // helpMode comes through the swap unchanged, or stays absent if it was absent before.
        if (helpMode.isVoid())
            parameters.state.removeProperty (StateProperties::helpMode, nullptr);
        else
            parameters.state.setProperty (StateProperties::helpMode, helpMode, nullptr);

        currentSlot = slot;
    }

    processor.mirrorParametersToDisplayEngine();

    if (presets != nullptr)
        presets->adoptPresetName (parameters.state.getProperty (StateProperties::wrenPresetName).toString(),
                                  static_cast<bool> (parameters.state.getProperty (StateProperties::wrenPresetUser, false)));
}

void AbSlots::copyToOther (SorrelQuillonProcessor& processor)
{
    slots[static_cast<size_t> (1 - currentSlot)] = processor.getParameterState().copyState();
}
