// Buttons (utility, coloured key, plain), pop-up menus and tooltips.

#include "lookandfeel/QuillonLookAndFeel.h"

namespace
{
const juce::Colour white { 0xFFFFFFFF };
const juce::Colour black { 0xFF000000 };
const juce::Colour darkFill { 0xFF15161A };
const juce::Colour hoverFill { 0xFF1C1D22 };
const juce::Colour litText { 0xFFE6E6EA };
const juce::Colour quietText { 0xFF8C8D95 };

constexpr float utilityAlpha = 0.78f;
constexpr float plainCorner = 6.0f;
constexpr float tallButtonHeight = 22.0f;
constexpr float keyCorner = 4.0f;
constexpr float keyFaceCorner = 3.5f;
constexpr int keyGrainSpecks = 20;
constexpr float keyGlossShare = 0.42f;
constexpr int separatorWidth = 50, separatorHeight = 9;
constexpr int itemHeight = 28, itemExtraWidth = 52;
constexpr float tooltipFontHeight = 11.0f;
constexpr int tooltipMaxTextWidth = 320; // longer tips wrap
constexpr int tooltipPaddingX = 12, tooltipPaddingY = 7;
constexpr int tooltipOffsetX = 14, tooltipOffsetBelow = 18, tooltipOffsetAbove = 8; // from the pointer

// A button takes the utility style only when its "wrenUtil" property is true; a missing property
// counts as false.
bool isUtility (const juce::Component& c) { return static_cast<bool> (c.getProperties().getWithDefault ("wrenUtil", false)); }

/** An amber key is bright, somewhat saturated and between orange and yellow. */
bool isAmber (juce::Colour c)
{
    // Brightness is the largest channel as 0..1, and hue runs 0..1, so 0.06..0.18 is about 22..65
    // degrees. Example: (255, 176, 0) has brightness 1 and hue about 0.115, so it counts as amber.
    const float brightness = std::max ({ c.getRed(), c.getGreen(), c.getBlue() }) / 255.0f;
    const float hue = c.getHue();
    return brightness > 0.35f && c.getSaturation() > 0.0f && hue > 0.06f && hue < 0.18f;
}

// The medium typeface at a given height, used by the reset glyph, menu section headers and
// tooltips.
juce::Font medium (float height) { return juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (height); }

/** A horizontal gradient that fades in from `from` at x0, holds `a` (0.3) and `b` (0.7) and fades out to `to` at x1. */
juce::ColourGradient fadingLine (float x0, float x1, float y, juce::Colour from, juce::Colour a, juce::Colour b, juce::Colour to)
{
    juce::ColourGradient gradient (from, x0, y, to, x1, y, false);
    gradient.addColour (0.3, a);
    gradient.addColour (0.7, b);
    return gradient;
}
} // namespace

void QuillonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    if (isUtility (button))
    {
        // The plate is inset by the pad plus one pixel at top and bottom, never to a negative
        // height: height 30 with pad 4 gives a plate 20 high starting at y + 5.
        const float pad = static_cast<float> (button.getProperties().getWithDefault ("wrenHitPadY", 0.0));
        const auto plate = juce::Rectangle<float> (x + 1.0f, y + pad + 1.0f, w - 2.0f, std::max (0.0f, h - 2.0f * (pad + 1.0f)));

        // A latched utility (hover help) is lit while it is on.
        if (button.getToggleState())
        {
            // Pressing deepens the accent tint from 0.3 to 0.4, and hover brightens the outline
            // from 0.6 to 0.8.
            g.setColour (darkFill.interpolatedWith (accentStop2, down ? 0.4f : 0.3f));
            g.fillRoundedRectangle (plate, 5.0f);
            g.setColour (accentStop2.withAlpha (highlighted ? 0.8f : 0.6f));
            g.drawRoundedRectangle (plate.reduced (0.5f), 5.0f, 1.0f);
            return;
        }

        // An idle, unlatched utility draws no background; only its glyph shows.
        if (! down && ! highlighted)
            return;

        g.setColour (down ? textColour.withAlpha (utilityAlpha * 0.18f) : white.withAlpha (utilityAlpha * 0.06f));
        g.fillRoundedRectangle (plate, 5.0f);
        return;
    }

    // Any non-zero alpha in the given colour selects the coloured key; a fully transparent colour
    // falls through to the plain style.
    if (colour.getAlpha() > 0)
    {
        paintColouredKey (g, bounds, colour, highlighted, down);
        return;
    }

    const bool on = button.getToggleState();
    // Tall means more than 23 pixels high. Tall buttons show on, or pressed, with the accent tint;
    // short ones show on with a brighter outline only.
    const bool tall = h - 1.0f > tallButtonHeight;
    const auto plate = juce::Rectangle<float> (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f);
    juce::Colour fill = darkFill, outline = white.withAlpha (0.09f);

    // The branch order matters. A short button that is on never reaches the hover branch and uses
    // hoverFill only when highlighted. A tall button that is on or pressed keeps the tint even
    // under the pointer.
    if (on && ! tall)
    {
        fill = highlighted ? hoverFill : darkFill;
        outline = white.withAlpha (0.16f);
    }
    else if ((on && tall) || (tall && down))
    {
        fill = darkFill.interpolatedWith (accentStop2, 0.28f);
        outline = accentStop2.withAlpha (0.55f);
    }
    else if (highlighted)
    {
        fill = hoverFill;
        outline = white.withAlpha (0.16f);
    }
    else if (down && ! tall)
    {
        // A short pressed button keeps the dark fill and only brightens its outline.
        outline = white.withAlpha (0.16f);
    }

    g.setColour (fill);
    g.fillRoundedRectangle (plate, plainCorner);
    g.setColour (outline);
    g.drawRoundedRectangle (plate, plainCorner, 1.0f);
}

void QuillonLookAndFeel::paintColouredKey (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour c, bool highlighted, bool down) const
{
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const bool amber = isAmber (c);

    // Three stacked shadows: a soft halo, a drop shadow 1.5 lower, then a dark rim under the face.
    // Pressing lightens the first two so the key reads as lower.
    g.setColour (black.withAlpha (down ? 0.1f : 0.25f));
    g.fillRoundedRectangle (x - 1.0f, y + 1.5f, w + 2.0f, h + 2.0f, 6.0f);
    g.setColour (black.withAlpha (down ? 0.15f : 0.5f));
    g.fillRoundedRectangle (x, y + 1.5f, w, h, 4.5f);
    g.setColour (black.withAlpha (0.65f));
    g.fillRoundedRectangle (bounds, keyCorner);

    // The face is inset by 0.8 so the dark rim shows around it.
    const auto face = bounds.reduced (0.8f);
    juce::Colour top, middle, bottom;

    // Pressed keys are darker throughout, with the brightest stop in the middle. Raised keys run
    // from a brightened top to a darkened bottom and are nudged brighter under the pointer.
    if (down)
    {
        top = c.darker (0.3f);
        middle = c.darker (0.15f);
        bottom = c.darker (0.5f);
    }
    else
    {
        top = c.brighter (0.18f);
        middle = c;
        bottom = c.darker (0.3f);

        if (highlighted)
        {
            top = top.brighter (0.12f);
            middle = middle.brighter (0.06f);
            bottom = bottom.brighter (0.04f);
        }
    }

    // A vertical gradient with extra stops at 0.35, 0.5 and 0.7 that hold the middle colour across
    // the key's centre.
    juce::ColourGradient fill (top, 0.0f, face.getY(), bottom, 0.0f, face.getBottom(), false);
    fill.addColour (0.35, top.interpolatedWith (middle, 0.7f));
    fill.addColour (0.5, middle);
    fill.addColour (0.7, middle.interpolatedWith (bottom, 0.4f));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (face, keyFaceCorner);

    // Each key keeps its own fixed grain.
    juce::Random random (static_cast<int> (100.0f * x + y));

    // Seeded from x and y (x = 10, y = 5 gives seed 1005), so repaints draw the same 20 one-pixel
    // specks, each at up to 2 % white.
    for (int i = 0; i < keyGrainSpecks; ++i)
    {
        const float sx = face.getX() + random.nextFloat() * face.getWidth(), sy = face.getY() + random.nextFloat() * face.getHeight();
        g.setColour (white.withAlpha (random.nextFloat() * 0.02f));
        g.fillRect (sx, sy, 1.0f, 1.0f);
    }

    if (! down)
    {
        // Raised keys get a gloss over the top 42 % of the face, stronger on amber keys (22 %
        // rather than 12 % white).
        const auto gloss = face.withHeight (face.getHeight() * keyGlossShare);
        g.setGradientFill (juce::ColourGradient (white.withAlpha (amber ? 0.22f : 0.12f), 0.0f, gloss.getY(), white.withAlpha (0.0f), 0.0f, gloss.getBottom(), false));
        g.fillRoundedRectangle (gloss, keyFaceCorner);
    }

    // Rim alpha starts at 0.35, gains 0.12 under the pointer and 0.2 on amber, and loses 0.06 when
    // pressed: a hovered, pressed amber key gets 0.61.
    const float rim = down ? (highlighted ? (amber ? 0.61f : 0.41f) : (amber ? 0.49f : 0.29f))
                           : (highlighted ? (amber ? 0.67f : 0.47f) : (amber ? 0.55f : 0.35f));
    g.setColour (textColour.withAlpha (rim));
    g.drawRoundedRectangle (face, keyCorner, 0.8f);
    // An inner rim at 30 % of that alpha runs one pixel inside.
    g.setColour (textColour.withAlpha (0.3f * rim));
    g.drawRoundedRectangle (face.reduced (1.0f), keyFaceCorner - 1.0f, 0.5f);

    if (down)
    {
        // Pressed: a shadow fades down from the top, at most 6 high, and a fainter one fades in
        // from the left, at most 4 wide, so the face reads as sunk.
        const auto lip = face.withHeight (std::min (6.0f, face.getHeight()));
        g.setGradientFill (juce::ColourGradient (black.withAlpha (0.25f), 0.0f, lip.getY(), black.withAlpha (0.0f), 0.0f, lip.getBottom(), false));
        g.fillRect (lip);
        const auto side = face.withWidth (std::min (4.0f, face.getWidth()));
        g.setGradientFill (juce::ColourGradient (black.withAlpha (0.08f), side.getX(), 0.0f, black.withAlpha (0.0f), side.getRight(), 0.0f, false));
        g.fillRect (side);
    }
    else
    {
        // Raised: a faint highlight line just under the top, and a shade rising over the bottom 8
        // pixels at most.
        g.setColour (white.withAlpha (0.04f));
        g.fillRect (x + 4.0f, face.getY() + 1.0f, w - 8.0f, 1.0f);
        const auto shade = face.withTop (face.getBottom() - std::min (8.0f, face.getHeight()));
        g.setGradientFill (juce::ColourGradient (black.withAlpha (0.0f), 0.0f, shade.getY(), black.withAlpha (0.15f), 0.0f, shade.getBottom(), false));
        g.fillRect (shade);
    }
}

void QuillonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const float h = bounds.getHeight();
    const auto text = button.getButtonText();

    if (isUtility (button))
    {
        // A utility button's text becomes a glyph, lit when hovered, pressed or latched.
        paintUtilityGlyph (g, button, highlighted || down || button.getToggleState());
        return;
    }

    // Buttons with a visible buttonColourId get key lettering in the medium font at 55 % of the
    // height, at most 14: a button 20 high gets 11.
    if (button.findColour (juce::TextButton::buttonColourId).getAlpha() > 0)
    {
        const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
        g.setFont (getCustomLabelFont (std::min (0.55f * h, 14.0f)));

        // Pressed text moves one pixel down at 80 % alpha with no shadow, following the sunk face.
        if (down)
        {
            g.setColour (colour.withMultipliedAlpha (0.8f));
            g.drawText (text, bounds.translated (0.0f, 1.0f), juce::Justification::centred, false);
            return;
        }

        // Raised text gets a dark copy one pixel below as its shadow, and hover lays 15 % white
        // over the text.
        g.setColour (black.withAlpha (0.35f));
        g.drawText (text, bounds.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (colour.withAlpha (1.0f));
        g.drawText (text, bounds, juce::Justification::centred, false);

        if (highlighted)
        {
            g.setColour (white.withAlpha (0.15f));
            g.drawText (text, bounds, juce::Justification::centred, false);
        }

        return;
    }

    // Plain buttons light their text or glyph when on, pressed or hovered, and use the quiet
    // colour otherwise.
    g.setColour (button.getToggleState() || down || highlighted ? litText : quietText);
    const auto centre = bounds.getCentre();

    if (button.getProperties().getWithDefault ("luskGlyph", {}).toString() == "overlay")
    {
        // The centre is snapped to a half pixel so the thin strokes sit on pixel centres. The
        // glyph is an 8 x 6 frame with a short bar along its lower inside edge.
        const auto frame = juce::Rectangle<float> (8.0f, 6.0f).withCentre ({ std::floor (centre.x) + 0.5f, std::floor (centre.y) + 0.5f });
        g.drawRoundedRectangle (frame, 1.0f, 0.8f);
        g.fillRect (frame.getX() + 1.8f, frame.getBottom() - 2.2f - 0.9f, 4.4f, 0.9f);
        return;
    }

    if (text == "=" || text == juce::String::fromUTF8 ("\xe2\x89\xa1")) // a menu icon
    {
        // Three 12 x 1 bars, 3.5 apart, centred on the button.
        for (int i = -1; i <= 1; ++i)
            g.fillRect (juce::Rectangle<float> (12.0f, 1.0f).withCentre ({ centre.x, centre.y + 3.5f * static_cast<float> (i) }));

        return;
    }

    // The label font at 45 % of the height, at most 11: a button 20 high gets 9.
    g.setFont (luskLabelFont().withHeight (std::min (0.45f * h, 11.0f)));
    g.drawText (text, bounds, juce::Justification::centred, false);
}

void QuillonLookAndFeel::paintUtilityGlyph (juce::Graphics& g, juce::Button& button, bool lit) const
{
    const auto bounds = button.getLocalBounds().toFloat();
    // A half-pixel centre keeps the one-pixel strokes crisp.
    const float cx = std::floor (bounds.getWidth() / 2.0f) + 0.5f, cy = std::floor (bounds.getHeight() / 2.0f) + 0.5f;
    const auto text = button.getButtonText();
    // A latched button uses litText. Otherwise the glyph is at 0.78 alpha when lit and about 0.56
    // when not.
    g.setColour (button.getToggleState() ? litText : juce::Colour (0xFFE4E4E9).withAlpha (lit ? utilityAlpha : utilityAlpha * 0.72f));

    if (text == "...")
    {
        // Three dots 1.8 across, 4.5 apart.
        for (float dx : { -4.5f, 0.0f, 4.5f })
            g.fillEllipse (juce::Rectangle<float> (1.8f, 1.8f).withCentre ({ cx + dx, cy }));

        return;
    }

    if (text == juce::String::fromUTF8 ("\xe2\xa4\xa2")) // a resize arrow
    {
        juce::Path arrow;
        // A diagonal 7.6 across, with a corner of two 2.2-long strokes at each end.
        arrow.startNewSubPath (cx - 3.8f, cy + 3.8f);
        arrow.lineTo (cx + 3.8f, cy - 3.8f);
        arrow.startNewSubPath (cx + 3.8f - 2.2f, cy - 3.8f);
        arrow.lineTo (cx + 3.8f, cy - 3.8f);
        arrow.lineTo (cx + 3.8f, cy - 3.8f + 2.2f);
        arrow.startNewSubPath (cx - 3.8f, cy + 3.8f - 2.2f);
        arrow.lineTo (cx - 3.8f, cy + 3.8f);
        arrow.lineTo (cx - 3.8f + 2.2f, cy + 3.8f);
        g.strokePath (arrow, juce::PathStrokeType (1.0f));
        return;
    }

    if (button.getProperties().getWithDefault ("wrenGlyph", {}).toString() == "reset")
    {
        // "RST" centred as a box: its own width, and the height of a capital H.
        const auto font = medium (9.5f);
        juce::GlyphArrangement glyphs, capital;
        glyphs.addLineOfText (font, "RST", 0.0f, 0.0f);
        capital.addLineOfText (font, "H", 0.0f, 0.0f);
        const auto box = glyphs.getBoundingBox (0, -1, true);
        const auto capitalBox = capital.getBoundingBox (0, -1, true);
        // Shifts the text so its box's centre x and the capital's centre y land on the half-pixel
        // centre.
        glyphs.moveRangeOfGlyphs (0, -1, cx - box.getCentreX(), cy - capitalBox.getCentreY());
        glyphs.draw (g);
        return;
    }

    // Any other utility text is drawn at 13 and centred.
    g.setFont (13.0f);
    g.drawText (text, bounds, juce::Justification::centred, false);
}

void QuillonLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    // A dark vertical gradient body, a shadow line under the top edge and a faint highlight along
    // the bottom. Then comes an accent line along the top that fades in and out, and a thin
    // outline.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0C0C0F), 0.0f, 0.0f, juce::Colour (0xFF141418), 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    g.setColour (black.withAlpha (0.4f));
    g.fillRoundedRectangle (1.5f, 1.0f, w - 3.0f, 1.6f, 0.8f);
    g.setColour (white.withAlpha (0.05f));
    g.fillRoundedRectangle (5.0f, h - 1.2f, w - 10.0f, 0.8f, 0.3f);
    g.setGradientFill (fadingLine (6.0f, w - 6.0f, 0.0f, textColour.withAlpha (0.0f), textColour.withAlpha (0.45f), accentStop2.withAlpha (0.45f),
                                   accentStop3.withAlpha (0.0f)));
    g.fillRoundedRectangle (6.0f, 0.3f, w - 12.0f, 1.0f, 0.5f);
    g.setColour (white.withAlpha (0.06f));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 5.0f, 0.6f);
}

void QuillonLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                            bool isHighlighted, bool isTicked, bool, const juce::String& text, const juce::String&,
                                            const juce::Drawable*, const juce::Colour*)
{
    const auto r = area.toFloat();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    if (isSeparator)
    {
        juce::ColourGradient line (textColour.withAlpha (0.0f), x + 12.0f, 0.0f, textColour.withAlpha (0.0f), x + w - 12.0f, 0.0f, false);
        line.addColour (0.5, textColour.withAlpha (0.15f));
        g.setGradientFill (line);
        g.fillRect (x + 12.0f, y + h / 2.0f - 0.25f, w - 24.0f, 0.5f);
        return;
    }

    // Only active items show a highlight: a soft pad inset 4 across and 1.5 down, plus an accent
    // underline starting 10 in, (w - 8) - 12 wide, just above the pad's bottom.
    if (isHighlighted && isActive)
    {
        const juce::Rectangle<float> pad (x + 4.0f, y + 1.5f, std::max (0.0f, w - 8.0f), std::max (0.0f, h - 3.0f));
        g.setGradientFill (juce::ColourGradient (white.withAlpha (0.055f), 0.0f, pad.getY(), white.withAlpha (0.02f), 0.0f, pad.getBottom(), false));
        g.fillRoundedRectangle (pad, 3.0f);
        g.setGradientFill (fadingLine (x + 10.0f, x + 10.0f + (w - 8.0f) - 12.0f, 0.0f, accentStop1.withAlpha (0.0f), accentStop1.withAlpha (0.55f),
                                       accentStop2.withAlpha (0.55f), accentStop3.withAlpha (0.0f)));
        g.fillRoundedRectangle (x + 10.0f, pad.getBottom() - 1.4f - 1.0f, (w - 8.0f) - 12.0f, 1.0f, 0.5f);
    }

    if (isTicked)
    {
        // The tick is a diamond of half-diagonal 2.4 centred 15.6 from the left, drawn with an
        // offset shadow, an accent gradient and a small highlight.
        const juce::Point<float> centre (x + 15.6f, y + h / 2.0f);
        constexpr float half = 2.4f;
        juce::Path diamond;
        diamond.addQuadrilateral (centre.x, centre.y - half, centre.x + half, centre.y, centre.x, centre.y + half, centre.x - half, centre.y);
        g.setColour (black.withAlpha (0.35f));
        g.fillPath (diamond, juce::AffineTransform::translation (0.3f, 0.7f));
        juce::ColourGradient fill (accentStop1, 0.0f, centre.y - half, accentStop3, 0.0f, centre.y + half, false);
        fill.addColour (0.35, accentStop2);
        g.setGradientFill (fill);
        g.fillPath (diamond);
        g.setColour (white.withAlpha (0.4f));
        g.fillRect (centre.x - 0.6f, centre.y - half + 0.8f, 1.2f, 1.0f);
    }

    // Ticked text takes the accent even when highlighted; disabled items override both with dim
    // text.
    juce::Colour colour = isTicked ? accentStop1 : (isHighlighted ? juce::Colour (0xFFEDEDF2) : juce::Colour (0xFFCFCFD8));

    if (! isActive)
        colour = textDimColour.withAlpha (0.35f);

    g.setColour (colour);
    g.setFont (getPopupMenuFont());
    // Text starts 26 in, clear of the tick, ends 10 before the right edge, and is shortened with
    // an ellipsis when too long.
    g.drawText (text, juce::Rectangle<float> (x + 26.0f, y, std::max (0.0f, w - 36.0f), h), juce::Justification::centredLeft, true);
}

void QuillonLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& text)
{
    const auto r = area.toFloat();
    g.setColour (textColour);
    g.setFont (medium (12.0f));
    // The header is inset 14 at each side, with a rule beneath that fades from 15 % to clear.
    g.drawText (text, juce::Rectangle<float> (r.getX() + 14.0f, r.getY(), r.getWidth() - 28.0f, r.getHeight()), juce::Justification::centredLeft, true);
    g.setGradientFill (juce::ColourGradient (textColour.withAlpha (0.15f), r.getX() + 14.0f, 0.0f, textColour.withAlpha (0.0f), r.getRight() - 14.0f, 0.0f, false));
    g.fillRect (r.getX() + 14.0f, r.getBottom() - 2.0f, r.getWidth() - 28.0f, 0.5f);
}

void QuillonLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = separatorWidth;
        idealHeight = separatorHeight;
        return;
    }

    // Width is the text width rounded up plus 52 for the tick and margins: text 80.3 wide gives
    // 133. Height is a fixed 28.
    idealWidth = static_cast<int> (std::ceil (getPopupMenuFont().getStringWidthFloat (text))) + itemExtraWidth;
    idealHeight = itemHeight;
}

juce::TextLayout QuillonLookAndFeel::layOutTooltip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::topLeft);
    // Words wrap at tooltipMaxTextWidth. getTooltipBounds and drawTooltip both lay out through
    // here, so the measured size matches what is drawn.
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (text, medium (tooltipFontHeight), colour);

    juce::TextLayout layout;
    layout.createLayout (string, static_cast<float> (tooltipMaxTextWidth));
    return layout;
}

juce::Rectangle<int> QuillonLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    // Long tips wrap onto more lines instead of losing their end.
    const auto layout = layOutTooltip (text, textColour);
    // The size is the laid-out text plus padding of 12 on each side across and 7 above and below.
    const int width = static_cast<int> (std::ceil (layout.getWidth())) + 2 * tooltipPaddingX;
    const int height = static_cast<int> (std::ceil (layout.getHeight())) + 2 * tooltipPaddingY;

    // Below and right of the pointer; above it where there is no room below, so the tip never
    // lies under the pointer (it would hide the control it explains, and itself).
    int x = std::max (parentArea.getX(), std::min (screenPos.x + tooltipOffsetX, parentArea.getRight() - width));
    // The left clamp is applied after the right one, so a tip wider than the parent sticks to its
    // left edge. Example: pointer at y 700, tip 40 high, parent bottom 720: 718 + 40 overflows, so
    // y becomes 700 - 8 - 40 = 652.
    int y = screenPos.y + tooltipOffsetBelow;

    if (y + height > parentArea.getBottom())
        y = screenPos.y - tooltipOffsetAbove - height;

    // The top clamp comes last, so it wins over the placement above the pointer.
    y = std::max (y, parentArea.getY());
    return { x, y, width, height };
}

void QuillonLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    // A shadow 1.5 below, then the body and an outline in text colour at 35 %.
    g.setColour (black.withAlpha (0.4f));
    g.fillRoundedRectangle (0.0f, 1.5f, w, h, 5.0f);
    g.setColour (juce::Colour (0xFF141416));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    g.setColour (textColour.withAlpha (0.35f));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 5.0f, 0.8f);
    // The text is laid out again and drawn inside the same padding that getTooltipBounds added.
    layOutTooltip (text, textColour.withAlpha (0.9f))
        .draw (g, juce::Rectangle<float> (static_cast<float> (tooltipPaddingX), static_cast<float> (tooltipPaddingY),
                                          std::max (0.0f, w - 2.0f * tooltipPaddingX), std::max (0.0f, h - 2.0f * tooltipPaddingY)));
}
