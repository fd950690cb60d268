#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Reads a saved-state blob: JUCE's binary XML envelope around the "PARAMETERS" tree.

    Anything that is not such a document gives an invalid tree, so that the caller can ignore
    it without touching the current state. A valid document is made safe to hand to the
    parameter state: every value is a finite number inside its parameter's range, and a
    parameter the document leaves out keeps its current value. */
namespace StateDocument
{
inline constexpr juce::uint32 magic = 0x21324356; // "VC2!"
inline constexpr int headerBytes = 8;

/** The tree to restore, or an invalid tree; `whyNot` (when given) then says why. A document
    that names none of the parameters is restorable (it changes nothing) but gets a reason too,
    for callers that must tell the user their file was not a state of this plug-in. */
juce::ValueTree read (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters,
                      juce::String* whyNot = nullptr);
} // namespace StateDocument
