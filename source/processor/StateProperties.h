#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The properties the processor's state tree carries beside the parameters: the per-band
    routing and the editor's interface state. Their names are part of every saved session. */
namespace StateProperties
{
inline const juce::Identifier bandBypass { "bandBypass" };
inline const juce::Identifier bandChannel { "bandChannel" };
inline const juce::Identifier luskOverlay { "luskOverlay" };
inline const juce::Identifier helpMode { "helpMode" };
inline const juce::Identifier guiScale { "guiScale" };
inline const juce::Identifier bandViewStyle { "bandViewStyle" };
inline const juce::Identifier wrenPresetName { "wrenPresetName" };
/** True when the preset named by "wrenPresetName" is the user's own, which may share its name
    with a factory preset; absent in sessions saved before it existed. */
inline const juce::Identifier wrenPresetUser { "wrenPresetUser" };
} // namespace StateProperties
