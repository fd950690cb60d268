#pragma once

#include <juce_core/juce_core.h>

/** The file that says the tutorial has been seen: "dazaze/tutorial.seen" in the user's
    configuration folder. Only its existence is ever tested. */
namespace FirstRunMarker
{
/** Where the marker lives for this user. */
juce::File location();

bool exists (const juce::File& marker = location());

/** Writes "seen" through a temporary file renamed into place; false when the folder or the
    temporary cannot be written (nothing half-written is left behind). */
bool write (const juce::File& marker = location());
} // namespace FirstRunMarker
