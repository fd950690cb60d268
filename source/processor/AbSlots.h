#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** Two complete settings, A and B, to flip between. Each slot holds a full copy of the
    parameter state's tree (every parameter and interface property, except that the help mode
    never follows a switch). Not part of the saved state. Message thread only. */
class AbSlots
{
public:
    static constexpr int numSlots = 2;

    /** Stores the current sound in the current slot and recalls slot `slot` (a slot never
        visited keeps the current sound). Returns whether the current slot changed; whoever
        shows the bands refreshes from the parameters afterwards. */
    bool switchTo (int slot, juce::AudioProcessorValueTreeState& parameters);
    /** Copies the current sound into the other slot, without switching. */
    void copyToOther (juce::AudioProcessorValueTreeState& parameters);

    int getCurrentSlot() const noexcept { return currentSlot; }
    const juce::ValueTree& getSlot (int slot) const { return slots[static_cast<size_t> (slot & 1)]; }

private:
    std::array<juce::ValueTree, numSlots> slots;
    int currentSlot = 0;
};
