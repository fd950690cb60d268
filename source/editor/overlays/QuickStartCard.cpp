/*
 * Draws the Quick Start page: a veil, a fixed 480 by 612 card centred in the component, a title
 * and a separator. Below them the table of shortcuts is walked top to bottom with a running y.
 * Each entry is one row, with key text right-aligned in a 142-wide column and its description
 * starting 154 in. An entry that carries a section name first adds a heading block above its row.
 */
#include "editor/overlays/QuickStartCard.h"

#include "editor/PaintSupport.h"
#include "editor/overlays/CardPainting.h"

using namespace PaintSupport;

namespace
{
// Quick Start page.
constexpr float quickStartWidth = 480.0f, quickStartHeight = 612.0f;
// quickStartRow is the height of every row; the key and text columns are offsets from the
// content's left edge, which sits 28 pixels inside the card.
constexpr float quickStartRow = 19.5f, quickStartKeyWidth = 142.0f, quickStartTextX = 154.0f, quickStartTextWidth = 270.0f;
const juce::Colour pageVeil { 0xE8060608 }, quickStartText { 0xFFC2C2CC };

struct QuickStartEntry
{
    const char* section; // starts a section when not null
    const char* key;
    const char* text;
};

// Entries in draw order; a non-null section opens a heading, and the entries after it fall under
// that heading until the next one.
constexpr QuickStartEntry quickStart[] = {
    { "BANDS", "Click band", "Select and adjust gain" },
    { nullptr, "Drag vertically", "Adjust gain on selected band" },
    { nullptr, "Drag horizontally", "Transfer gain to adjacent bands" },
    { nullptr, "Double-click", "Reset band to 0 dB" },
    { "CONTROLS", "Right-click band", "Change filter type (8 types)" },
    { nullptr, "GAIN knob", "Fine-tune selected band gain" },
    { nullptr, "SLOPE knob", "Bell shape: gentle bell to steep mesa" },
    { nullptr, "Q knob", "Adjust bandwidth (narrow/wide)" },
    { nullptr, "MIX knob", "Dry/wet blend" },
    { nullptr, "ISO (press S)", "Toggle isolate / audition selected band" },
    { nullptr, "RESET button", "Reset all bands to 0 dB" },
    { "FILTER TYPES", "Bell", "Boost/cut at center frequency" },
    { nullptr, "Lo / Hi Shelf", "Boost/cut below or above freq" },
    { nullptr, "Lo / Hi Cut", "Roll off low or high end" },
    { nullptr, "Notch / Band Pass", "Remove or isolate a frequency" },
    { "BAND LIST", "Tab", "Every shaped band as an editable row" },
    { nullptr, "Click a row", "Selects that band on the graph" },
    { nullptr, "Drag values", "dB / Q / SLOPE edit in place; type per row" },
};

juce::Font medium (float height) { return juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (height); }
} // namespace

void QuickStartCard::paint (juce::Graphics& g)
{
    g.fillAll (pageVeil);
    const auto card = juce::Rectangle<float> (quickStartWidth, quickStartHeight).withCentre (getLocalBounds().toFloat().getCentre());
    CardPainting::paintCard (g, card, lookAndFeel);
    paintOverlayTitle (g, "Quick Start", { card.getX(), card.getY() + 24.0f, quickStartWidth, 34.0f }, 17.0f);
    CardPainting::paintSeparator (g, card.getCentreX(), card.getY() + 68.0f, 210.0f, lookAndFeel);

    // Content spans the card less 28 pixels each side, 424 wide; rows start 74 below the card's
    // top, just under the separator at 68.
    const float x = card.getX() + 28.0f, width = quickStartWidth - 56.0f;
    float y = card.getY() + 74.0f;

    for (const auto& entry : quickStart)
    {
        if (entry.section != nullptr)
        {
            // Each heading adds 12 + 19.5 + 6 = 37.5 pixels, gaps included, before its own row.
            y += 12.0f;

            // A small diamond, the spaced-out heading, and a rule fading to the right.
            juce::Path diamond;
            diamond.addQuadrilateral (x + 5.0f, y + 7.75f, x + 7.0f, y + 9.75f, x + 5.0f, y + 11.75f, x + 3.0f, y + 9.75f);
            juce::ColourGradient shade (lookAndFeel.textColour, 0.0f, y + 7.75f, lookAndFeel.accentStop3, 0.0f, y + 11.75f, false);
            shade.addColour (0.4, lookAndFeel.accentStop2);
            g.setGradientFill (shade);
            g.fillPath (diamond);

            juce::String spaced;

            // Every character is followed by a space, so BANDS becomes "B A N D S " with a
            // trailing space that also widens the measured text.
            for (auto c : juce::String (entry.section))
                spaced << juce::String::charToString (c) << " ";

            const auto font = medium (9.0f);
            const auto heading = juce::Rectangle<float> (x + 11.0f, y, width - 11.0f, quickStartRow);
            g.setFont (font);
            g.setColour (white.withAlpha (0.06f));
            // The faint copy one pixel lower is drawn first, as an embossed shadow under the
            // heading.
            g.drawText (spaced, heading.translated (0.0f, 1.0f), juce::Justification::centredLeft, false);
            g.setColour (lookAndFeel.textColour.withAlpha (0.62f));
            g.drawText (spaced, heading, juce::Justification::centredLeft, false);

            // The rule starts 10 pixels past the measured heading and is drawn only when more than
            // 12 pixels remain before the right edge.
            const float ruleX = x + 11.0f + font.getStringWidthFloat (spaced) + 10.0f;

            if (x + width - ruleX > 12.0f)
            {
                const float ruleY = y + 0.5f * quickStartRow;
                g.setGradientFill (juce::ColourGradient (lookAndFeel.accentStop2.withAlpha (0.22f), ruleX, ruleY, lookAndFeel.accentStop2.withAlpha (0.0f), x + width, ruleY, false));
                g.fillRect (ruleX, ruleY, x + width - ruleX, 0.6f);
            }

            y += quickStartRow + 6.0f;
        }

        g.setFont (regular (12.5f));
        g.setColour (lookAndFeel.accentStop1.withAlpha (0.88f));
        g.drawText (entry.key, juce::Rectangle<float> (x, y, quickStartKeyWidth, quickStartRow), juce::Justification::centredRight, false);
        g.setColour (quickStartText.withAlpha (0.88f));
        g.drawText (entry.text, juce::Rectangle<float> (x + quickStartTextX, y, quickStartTextWidth, quickStartRow), juce::Justification::centredLeft, false);
        y += quickStartRow;
    }

    g.setFont (lookAndFeel.getValueFont (8.0f));
    g.setColour (lookAndFeel.textFaintColour.withAlpha (0.5f));
    // After 18 entries and 4 headings the rows end at 74 + 4·37.5 + 18·19.5 = 575 below the card's
    // top, clear of this hint at 592.
    g.drawText ("Click anywhere to close", juce::Rectangle<float> (card.getX(), card.getY() + 592.0f, quickStartWidth, 12.0f), juce::Justification::centred, false);
}
