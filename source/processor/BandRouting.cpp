/*
 * Reads the per-band bypass and channel characters from the routing strings and pushes them into
 * an engine. Bands past a string's end read as not bypassed and as both channels.
 */
#include "processor/BandRouting.h"

#include "dsp/QuillonEngine.h"

namespace BandRouting
{
bool isBypassed (const juce::String& bypassString, int band)
{
    // Only the character '1' means bypassed; any other character, or a band past the end, means
    // not bypassed.
    return band >= 0 && band < bypassString.length() && bypassString[band] == '1';
}

int channelMode (const juce::String& channelString, int band)
{
    if (band < 0 || band >= channelString.length())
        return QuillonEngine::bothChannels;

    // The character is read as a digit and clamped. Any character whose code is below '0', such as
    // a space, gives the lower bound, bothChannels, and a letter such as 'x' gives sideOnly.
    const int digit = static_cast<int> (channelString[band]) - '0';
    return juce::jlimit (static_cast<int> (QuillonEngine::bothChannels), static_cast<int> (QuillonEngine::sideOnly), digit);
}

void apply (const juce::String& bypassString, const juce::String& channelString, QuillonEngine& engine)
{
    // Every band is set on each call, so a short string also resets the bands past its end.
    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        engine.setBandBypassed (band, isBypassed (bypassString, band));
        engine.setBandChannelMode (band, channelMode (channelString, band));
    }
}
} // namespace BandRouting
