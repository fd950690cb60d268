/*
 * Holds two copies of the parameter state's tree and swaps them in and out of the live state. A
 * switch first stores the live tree in the current slot, then replaces the live state with a copy
 * of the target, and carries the help-mode property across unchanged.
 */
#include "processor/AbSlots.h"

#include "processor/StateProperties.h"

bool AbSlots::switchTo (int slot, juce::AudioProcessorValueTreeState& parameters)
{
    // Switching to the slot already current, or to any index other than 0 or 1, changes nothing.
    if (slot == currentSlot || (slot != 0 && slot != 1))
        return false;

    // copyState flushes the parameter values into the tree under its lock.
    slots[static_cast<size_t> (currentSlot)] = parameters.copyState();
    // The help mode is read before the tree is replaced, so it can be put back afterwards.
    const auto helpMode = parameters.state.getProperty (StateProperties::helpMode);

    // A slot never filled holds an invalid tree, so the live state is left as it is.
    if (const auto& target = slots[static_cast<size_t> (slot)]; target.isValid())
        parameters.replaceState (target.createCopy());

    // A missing help-mode property stays missing rather than being set to a void value.
    if (helpMode.isVoid())
        parameters.state.removeProperty (StateProperties::helpMode, nullptr);
    else
        parameters.state.setProperty (StateProperties::helpMode, helpMode, nullptr);

    currentSlot = slot;
    return true;
}

void AbSlots::copyToOther (juce::AudioProcessorValueTreeState& parameters)
{
    slots[static_cast<size_t> (1 - currentSlot)] = parameters.copyState();
}
