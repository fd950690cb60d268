#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's editor in a native top-level window, as a DAW shows it. */
namespace NativeWindowEditor
{
/** `rounds` times: the editor opened in a native window, resized through the scale menu's
    sizes by the host, closed. An empty text when every round went right. */
juce::String openResizeAndClose (juce::AudioPluginInstance& plugin, int rounds);
} // namespace NativeWindowEditor
