#pragma once

#include <juce_core/juce_core.h>

class QuillonEngine;

/** The per-band routing carried in saved state: "bandBypass" and "bandChannel" strings,
    one character per band. Malformed characters never fail: they read as "not bypassed"
    and as a channel mode clamped into range. */
namespace BandRouting
{
bool isBypassed (const juce::String& bypassString, int band);
int channelMode (const juce::String& channelString, int band);
/** Pushes both strings into an engine, for every band. */
void apply (const juce::String& bypassString, const juce::String& channelString, QuillonEngine& engine);
} // namespace BandRouting
