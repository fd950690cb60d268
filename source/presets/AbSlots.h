#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

class SorrelQuillonProcessor;
class PresetManager;

/** Two complete settings, A and B, to flip between. Each slot holds a full copy of the
    parameter state's tree (every parameter and interface property, except that the help mode
    never follows a switch). Not part of the saved state. Message thread only. */
class AbSlots
{
public:
    static constexpr int numSlots = 2;

    /** Stores the current sound in the current slot and recalls slot `slot` (a slot never
        visited keeps the current sound). Always refreshes the display engine and, when given,
        the preset manager's name and snapshot. */
    void switchTo (int slot, SorrelQuillonProcessor& processor, PresetManager* presets);
    /** Copies the current sound into the other slot, without switching. */
    void copyToOther (SorrelQuillonProcessor& processor);

    int getCurrentSlot() const noexcept { return currentSlot; }
    const juce::ValueTree& getSlot (int slot) const { return slots[static_cast<size_t> (slot & 1)]; }

private:
    std::array<juce::ValueTree, numSlots> slots;
    int currentSlot = 0;
};
