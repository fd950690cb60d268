// Knobs, toggles, text fields, combo boxes, labels and the panel surfaces.

#include "lookandfeel/QuillonLookAndFeel.h"

namespace
{
// Paints the widgets of a JUCE look-and-feel: rotary knobs, round toggles, text fields, combo
// boxes, labels, keycaps, a grained faceplate and silkscreen paths. drawRotarySlider passes its
// integer bounds to drawLuskKnob, which takes its square, value-arc radius and body radius from
// KnobGeometry::of. Several painters share the class's accent colours (accentStop0 to
// accentStop3), textColour and faceplateColour. Grain comes from a seeded juce::Random, so
// repeated paints give the same specks.
const juce::Colour white { 0xFFFFFFFF };
const juce::Colour black { 0xFF000000 };

constexpr float smallKnobSize = 30.0f; // below this a knob keeps a 2 px pad, else 4
constexpr float knobStroke = 2.0f;
// The knob body radius is this share of the arc radius, which leaves a gap between the body and
// the value arc.
constexpr float knobBodyShare = 0.8f;
constexpr float knobRimAngle = 1.25f; // radians either side of 12 o'clock
constexpr float knobPointerStart = 0.42f;
// At or below this slider position only the dim track is drawn, with no accent arc.
constexpr float minKnobValue = 0.001f;

constexpr float fieldCorner = 3.0f;
// Field grain is 30 specks, and each speck's alpha is at most round(0.012 * 255) = 3 out of 255.
constexpr int fieldGrainSpecks = 30;
constexpr float fieldGrainAlpha = 0.012f;
constexpr int faceplateGrainSpecks = 600;
constexpr int faceplateGrainSeed = 99;
constexpr float faceplateShadeHeight = 80.0f;
constexpr float comboCorner = 3.5f;
constexpr float comboChevronInset = 12.0f;
constexpr float keyCapCorner = 5.0f;
// A keycap whose perceived brightness is above this gets a dark outline and a halo instead of a
// faint white outline.
constexpr float brightCapLevel = 0.28f;

/** Perceived brightness of a colour, 0..1. */
float perceivedBrightness (juce::Colour c)
{
    // The weights sum to 1, so white gives 1 and black gives 0, while pure red gives sqrt(0.241),
    // about 0.49.
    const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

// Both gradient points share x = 0, so the colour changes only from the area's top edge to its
// bottom edge.
void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, area.getY(), bottom, 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);
}
} // namespace

void QuillonLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle,
                                           float endAngle, juce::Slider&)
{
    drawLuskKnob (g, static_cast<float> (x), static_cast<float> (y), static_cast<float> (width), static_cast<float> (height), sliderPos,
                  startAngle, endAngle);
}

void QuillonLookAndFeel::drawLuskKnob (juce::Graphics& g, float x, float y, float width, float height, float sliderPos, float startAngle,
                                       float endAngle) const
{
    const auto geometry = KnobGeometry::of (x, y, width, height);
    const auto centre = geometry.square.getCentre();
    // The angle is interpolated linearly between the two ends: start -2.4, end 2.4 and sliderPos
    // 0.75 give 1.2 radians, clockwise of 12 o'clock.
    const float valueAngle = startAngle + sliderPos * (endAngle - startAngle);
    const juce::PathStrokeType stroke (knobStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    const auto arc = [&] (float from, float to, float radius) {
        juce::Path path;
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        return path;
    };

    // A tiny knob can have no arc: width 7 gives s 7, pad 2, m 3 and arcRadius -0.5, so the track
    // and the value arc are both skipped.
    if (geometry.arcRadius > 0.0f)
    {
        g.setColour (white.withAlpha (0.09f));
        g.strokePath (arc (startAngle, endAngle, geometry.arcRadius), stroke);

        if (sliderPos > minKnobValue)
        {
            g.setColour (accentStop2);
            g.strokePath (arc (startAngle, valueAngle, geometry.arcRadius), stroke);
        }
    }

    const float b = geometry.bodyRadius;
    const auto body = juce::Rectangle<float> (2.0f * b, 2.0f * b).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2A2B31), 0.0f, body.getY(), juce::Colour (0xFF131418), 0.0f, body.getBottom(), false));
    g.fillEllipse (body);
    g.setColour (black.withAlpha (0.55f));
    g.drawEllipse (body, 1.0f);

    // A faint highlight sits 1 px inside the body edge and spans 1.25 radians on either side of
    // the top; it is skipped once the body radius is 1 or less.
    if (b - 1.0f > 0.0f)
    {
        g.setColour (white.withAlpha (0.07f));
        g.strokePath (arc (-knobRimAngle, knobRimAngle, b - 1.0f), juce::PathStrokeType (1.0f));
    }

    // Gives the point at a distance from the centre along the value angle; x uses sin and y
    // subtracts cos because angle 0 points up and screen y grows downward.
    const auto along = [&] (float distance) {
        return juce::Point<float> (centre.x + std::sin (valueAngle) * distance, centre.y - std::cos (valueAngle) * distance);
    };

    g.setColour (accentStop2);
    // The pointer runs from 0.42 of the body radius to 3 px short of its edge: with b = 20 that is
    // 8.4 px to 17 px from the centre.
    g.drawLine ({ along (knobPointerStart * b), along (b - 3.0f) }, 2.0f);
}

// Takes the largest centred square and pads it. For 60 x 40: s 40, pad 4, m 32, square at (x + 14,
// y + 4) with side 32, arcRadius 14, bodyRadius 11.2.
QuillonLookAndFeel::KnobGeometry QuillonLookAndFeel::KnobGeometry::of (float x, float y, float width, float height) noexcept
{
    const float s = std::min (width, height);
    const float pad = s < smallKnobSize ? 2.0f : 4.0f;
    const float m = s - 2.0f * pad;
    KnobGeometry geometry;
    geometry.square = { x + (width - s) / 2.0f + pad, y + (height - s) / 2.0f + pad, m, m };
    geometry.arcRadius = m / 2.0f - 2.0f;
    geometry.bodyRadius = knobBodyShare * (m / 2.0f - 2.0f);
    return geometry;
}

void QuillonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto area = button.getLocalBounds().toFloat().reduced (2.0f);
    // The radius is half the shorter side of the bounds less 2 px on each side, and 0 when that
    // area has no width or no height.
    const float radius = area.getWidth() > 0.0f && area.getHeight() > 0.0f ? std::min (area.getWidth(), area.getHeight()) / 2.0f : 0.0f;
    const auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (area.getCentre());

    g.setColour (juce::Colour (0xFF15161A));
    g.fillEllipse (circle);
    g.setColour (white.withAlpha (highlighted ? 0.16f : 0.09f));
    g.drawEllipse (circle.reduced (0.5f), 1.0f);

    if (button.getToggleState())
    {
        g.setColour (accentStop2);
        // When the toggle is on, an accent dot of diameter 0.92 * radius, just under half the
        // circle's width, is filled at the centre.
        g.fillEllipse (juce::Rectangle<float> (0.92f * radius, 0.92f * radius).withCentre (area.getCentre()));
    }
}

void QuillonLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    // A dark body gradient comes first, then a 5 px band at the top that fades from 30% black to
    // clear and acts as an inner shadow.
    fillVerticalGradient (g, { 0.0f, 0.0f, w, h }, fieldCorner, juce::Colour (0xFF060608), juce::Colour (0xFF0E0E10));
    fillVerticalGradient (g, { 0.0f, 0.0f, w, 5.0f }, fieldCorner, black.withAlpha (0.3f), black.withAlpha (0.0f));

    // The field's own address seeds its grain, so the pattern stays put between repaints.
    juce::Random random (static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (&editor)));

    for (int i = 0; i < fieldGrainSpecks; ++i)
    {
        const auto alpha = static_cast<juce::uint8> (juce::roundToInt (random.nextFloat() * fieldGrainAlpha * 255.0f));
        const float sx = random.nextFloat() * w, sy = random.nextFloat() * h;
        g.setColour (white.withAlpha (alpha));
        g.fillRect (sx, sy, 1.0f, 1.0f);
    }
}

void QuillonLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);

    // Focus on the editor or any of its children counts; a focused field gets a half-alpha
    // text-colour line plus a faint 2 px glow just outside the bounds.
    if (editor.hasKeyboardFocus (true))
    {
        g.setColour (textColour.withAlpha (0.5f));
        g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, fieldCorner, 1.2f);
        g.setColour (textColour.withAlpha (0.08f));
        g.drawRoundedRectangle (-1.0f, -1.0f, w + 2.0f, h + 2.0f, 4.0f, 2.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xFF2A2A2E));
        g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, fieldCorner, 0.8f);
    }

    // Draws a 1 px highlight along the last row, inset 2 px at each end, but only when the width
    // is greater than 4.
    if (w - 2.0f > 2.0f)
    {
        g.setColour (white.withAlpha (0.04f));
        g.fillRect (2.0f, h - 1.0f, w - 4.0f, 1.0f);
    }
}

void QuillonLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool down, int, int, int, int, juce::ComboBox& box)
{
    // e and f are the width and height less 1, clamped at 0, so the body inset by half a pixel
    // stays inside the component.
    const float e = std::max (0.0f, static_cast<float> (width) - 1.0f), f = std::max (0.0f, static_cast<float> (height) - 1.0f);
    const bool active = down || box.isMouseOver (true) || box.isPopupActive();
    const juce::Rectangle<float> body (0.5f, 0.5f, e, f);

    fillVerticalGradient (g, body, comboCorner, juce::Colour (0xFF070709), juce::Colour (0xFF121216));
    g.setColour (black.withAlpha (0.35f));
    g.fillRoundedRectangle (1.5f, 1.5f, e - 2.0f, 1.2f, 0.6f);
    g.setColour (white.withAlpha (0.05f));
    g.fillRoundedRectangle (4.0f, f - 0.5f, e - 7.0f, 0.8f, 0.3f);

    if (active)
    {
        juce::ColourGradient accent (accentStop0, 0.0f, 0.0f, accentStop3, e, 0.0f, false);
        accent.addColour (0.35, accentStop1);
        accent.addColour (0.7, accentStop2);
        g.setGradientFill (accent);
        g.drawRoundedRectangle (body, comboCorner, 1.0f);
    }

    // The chevron is centred 12 px left of the right edge. For 100 x 24 this gives cx 87.5, y0
    // 10.7 and the points (84, 10.7), (87.5, 14.3), (91, 10.7).
    const float cx = e + 0.5f - comboChevronInset, y0 = 0.5f * f - 0.8f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 3.5f, y0);
    chevron.lineTo (cx, y0 + 3.6f);
    chevron.lineTo (cx + 3.5f, y0);
    g.setColour (black.withAlpha (0.5f));
    g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (active ? accentStop1.withAlpha (0.95f) : accentStop2.withAlpha (0.65f));
    g.strokePath (chevron, juce::PathStrokeType (0.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void QuillonLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text starts 6 px in and stops before a square on the right, as wide as the box is high,
    // where the chevron sits; a 100 x 24 box gives width 70.
    label.setBounds (6, 1, box.getWidth() - box.getHeight() - 6, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
}

void QuillonLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (label.isBeingEdited())
        return;

    const auto name = label.getName();

    // Labels named knobTitle and knobValue get fixed fonts and colours, titles are upper-cased,
    // and the label's own colour and justification are ignored.
    if (name == "knobTitle")
    {
        g.setFont (luskLabelFont());
        g.setColour (juce::Colour (0xFF8C8D95));
        g.drawText (label.getText().toUpperCase(), label.getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    if (name == "knobValue")
    {
        g.setFont (getCustomLabelFont (12.5f));
        g.setColour (juce::Colour (0xFFE6E6EA));
        g.drawText (label.getText(), label.getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    const auto font = getLabelFont (label);
    g.setColour (label.findColour (juce::Label::textColourId));
    g.setFont (font);
    // Allows as many lines as whole font heights fit in the label, at least 1: a height of 30 with
    // a 14 px font gives 2 lines.
    g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(),
                      std::max (1, static_cast<int> (static_cast<float> (label.getHeight()) / font.getHeight())), label.getMinimumHorizontalScale());
}

void QuillonLookAndFeel::paintKeyCap (juce::Graphics& g, juce::Rectangle<float> rect, juce::Colour c, bool highlighted, bool down) const
{
    const float w = std::max (0.0f, rect.getWidth() - 1.0f), h = std::max (0.0f, rect.getHeight() - 1.0f);
    g.setColour (black.withAlpha (0.45f));
    g.fillRoundedRectangle (rect.getX() + 0.5f, rect.getY() + 2.0f, w, h, keyCapCorner);

    auto cap = juce::Rectangle<float> (rect.getX() + 0.5f, rect.getY() + 0.5f, w, h);
    // Brightness is measured on the base colour, not on the pressed or highlighted face.
    const float level = perceivedBrightness (c);
    juce::Colour face = c;

    if (down)
    {
        face = c.darker (0.18f);
        cap = cap.withSizeKeepingCentre (cap.getWidth() * 0.96f, cap.getHeight() * 0.96f);
    }
    else if (highlighted)
    {
        face = c.brighter (0.12f);
    }

    // The top and bottom stops come from the base colour, so only the middle stop at 0.52 shows
    // the pressed or highlighted face.
    juce::ColourGradient fill (c.brighter (0.22f), 0.0f, cap.getY(), c.darker (0.2f), 0.0f, cap.getBottom(), false);
    fill.addColour (0.52, face);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (cap, keyCapCorner);

    const bool bright = level > brightCapLevel;
    g.setColour (white.withAlpha (bright ? 0.34f : 0.1f));
    // A highlight line runs just under the cap top and a shade line near its bottom, each inset 5
    // px at both ends.
    g.fillRect (rect.getX() + 5.0f, cap.getY() + 0.5f, rect.getWidth() - 10.0f, 1.0f);
    g.setColour (black.withAlpha (0.35f));
    g.fillRect (rect.getX() + 5.0f, cap.getBottom() - 1.5f, rect.getWidth() - 10.0f, 1.0f);

    if (bright)
    {
        g.setColour (c.darker (0.55f));
        g.drawRoundedRectangle (cap, keyCapCorner, 1.0f);
        g.setColour (c.withAlpha (0.22f));
        g.drawRoundedRectangle (cap.expanded (2.0f), 7.0f, 2.0f);
    }
    else
    {
        g.setColour (white.withAlpha (0.1f));
        g.drawRoundedRectangle (cap, keyCapCorner, 1.0f);
    }
}

void QuillonLookAndFeel::paintFaceplate (juce::Graphics& g, juce::Rectangle<int> area) const
{
    g.setColour (faceplateColour);
    g.fillRect (area);

    // A fixed seed: the same grain on every paint.
    juce::Random random (faceplateGrainSeed);
    const auto bounds = area.toFloat();
    // Clamps the value below 1 so that sx and sy stay under the width and height, and no speck
    // lands on the right or bottom edge.
    const auto below1 = [&random] { return std::min (random.nextFloat(), 0.99999994f); };

    for (int i = 0; i < faceplateGrainSpecks; ++i)
    {
        const float sx = below1() * bounds.getWidth(), sy = below1() * bounds.getHeight();
        // About half the specks are light and half dark; the dark ones get twice the alpha, up to
        // 0.05.
        const float alpha = random.nextFloat() * 0.025f;
        const bool light = random.nextFloat() > 0.5f;
        g.setColour (light ? white.withAlpha (alpha) : black.withAlpha (2.0f * alpha));
        g.fillRect (bounds.getX() + sx, bounds.getY() + sy, 1.0f, 1.0f);
    }

    // The top and bottom shading each cover 80 px, or the full height when the area is shorter: 8%
    // black fades down from the top and 12% black builds toward the bottom.
    const float shade = std::min (faceplateShadeHeight, bounds.getHeight());
    g.setGradientFill (juce::ColourGradient (black.withAlpha (0.08f), 0.0f, bounds.getY(), black.withAlpha (0.0f), 0.0f, bounds.getY() + shade, false));
    g.fillRect (bounds.withHeight (shade));
    g.setGradientFill (juce::ColourGradient (black.withAlpha (0.0f), 0.0f, bounds.getBottom() - shade, black.withAlpha (0.12f), 0.0f, bounds.getBottom(), false));
    g.fillRect (bounds.withTop (bounds.getBottom() - shade));
}

void QuillonLookAndFeel::paintSilkscreen (juce::Graphics& g, const juce::Path& path, float shadowOffset) const
{
    if (path.isEmpty())
        return;

    g.setColour (black.withAlpha (0.55f));
    // The shadow is the same path in half-transparent black, shifted down by shadowOffset, and is
    // drawn first so the face covers it.
    g.fillPath (path, juce::AffineTransform::translation (0.0f, shadowOffset));

    const auto bounds = path.getBounds();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFEDEFF3), 0.0f, bounds.getY(), juce::Colour (0xFFB4B8C1), 0.0f, bounds.getBottom(), false));
    g.fillPath (path);
}
