/*
 * Provides the filter-type popup menu and the value texts that both the band list rows and the
 * band strip columns use. The menu reports a zero-based type through its callback.
 * slopeDbPerOctave maps a stored slope of 0 to 12 and 1 to 96 dB per octave.
 */
#include "editor/bands/BandEdits.h"

#include "dsp/QuillonEngine.h"
#include "lookandfeel/QuillonLookAndFeel.h"

namespace
{
// Slope 0 gives 12 dB/oct and slope 1 gives 12 + 84 = 96.
constexpr float minSlopeDbPerOctave = 12.0f, slopeSpanDbPerOctave = 84.0f;
} // namespace

namespace BandEdits
{
void showTypeMenu (const QuillonLookAndFeel* lookAndFeel, juce::Rectangle<int> screenArea, int currentType, std::function<void (int)> chosen)
{
    juce::PopupMenu menu;

    if (lookAndFeel != nullptr)
        menu.setLookAndFeel (const_cast<QuillonLookAndFeel*> (lookAndFeel)); // the menu only draws with it

    for (int t = 0; t < QuillonEngine::numFilterTypes; ++t)
        menu.addItem (t + 1, QuillonEngine::getFilterTypeName (t), true, t == currentType);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (screenArea), [chosen = std::move (chosen)] (int result) {
        // Drops a dismissal (0) and shifts any picked ID back to the zero-based type.
        if (result >= 1 && chosen != nullptr)
            chosen (result - 1);
    });
}

juce::String frequencyText (double hz)
{
    // Below 1 kHz it shows whole hertz, so 440.4 gives "440 Hz"; from 1 kHz up it shows one
    // decimal of kHz, so 2500 gives "2.5 kHz".
    return hz < 1000.0 ? juce::String (juce::roundToInt (hz)) + " Hz" : juce::String (hz / 1000.0, 1) + " kHz";
}

// Example: slope 0.5 gives 84 * 0.5 + 12 = 54.
int slopeDbPerOctave (float slope) { return juce::roundToInt (slopeSpanDbPerOctave * slope + minSlopeDbPerOctave); }
} // namespace BandEdits
