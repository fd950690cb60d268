/*
 * A round pop-up component that draws eight 45° pie segments, each with a filter icon and a name,
 * marks the hovered and the current one, and reports a click on a segment through `onPick`.
 * `segmentAt` turns a point into a ring hit and an angle-based segment index, and both hover and
 * clicks use it. Every way of closing (a click, Escape, lost focus) goes through `dismiss`, which
 * hides the menu and calls `onDismiss` at most once.
 */
#include "editor/graph/RadialFilterMenu.h"

#include <cmath>
#include <utility>

#include "dsp/QuillonEngine.h"
#include "editor/graph/FilterIcon.h"
#include "lookandfeel/QuillonLookAndFeel.h"

namespace
{
constexpr float backdropRadius = 122.0f;
constexpr float iconRadius = 53.0f, iconHalfWidth = 8.0f, iconStroke = 1.2f;
constexpr float labelRadius = 90.0f;
// A quarter of π, so eight segments fill the full circle.
constexpr float segmentAngle = juce::MathConstants<float>::pi / 4.0f;
constexpr float labelWidth = 76.0f, labelHeight = 13.0f;

// Nudges that keep each label clear of the ring, in pixels.
constexpr juce::Point<float> labelOffsets[] = { { -2, -2 }, { 19, 0 }, { 18, 0 }, { -10, 2 }, { 10, 2 }, { -24, 0 }, { -19, 0 }, { 11, -2 } };

/** The screen angle of a segment's centre: segment 0 starts straight up and they go clockwise. */
float centreAngle (int segment) { return (static_cast<float> (segment) + 0.5f) * segmentAngle - juce::MathConstants<float>::halfPi; }

juce::Font medium (float height) { return juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (height); }
} // namespace

RadialFilterMenu::RadialFilterMenu (int type, juce::String text, const QuillonLookAndFeel& laf)
    : currentType (type), caption (std::move (text)), lookAndFeel (laf)
{
    // Keyboard focus is needed so that Escape reaches `keyPressed` and a click elsewhere triggers
    // `focusLost`.
    setWantsKeyboardFocus (true);
}

int RadialFilterMenu::segmentAt (juce::Point<float> p) const noexcept
{
    // Measured from the component's centre, where the ring is drawn.
    const auto offset = p - getLocalBounds().toFloat().getCentre();
    const float distance = offset.getDistanceFromOrigin();

    // Points in the centre hole or beyond 78 px give -1; the pickable ring reaches 6 px past the
    // drawn 72 px edge.
    if (distance < innerRadius || distance > outerRadius)
        return -1;

    // On screen y points down, so atan2 grows clockwise from the right; adding π/2 puts straight
    // up at 0. For example, straight left gives π + π/2 = 1.5π, which is segment 6, and up-left
    // gives -π/4 + 2π = 1.75π, which is segment 7.
    float angle = std::atan2 (offset.y, offset.x) + juce::MathConstants<float>::halfPi;

    if (angle < 0.0f)
        angle += juce::MathConstants<float>::twoPi;

    // The clamp keeps an angle that rounds to exactly 2π from giving index 8.
    return juce::jlimit (0, numSegments - 1, static_cast<int> (std::floor (angle / segmentAngle)));
}

void RadialFilterMenu::mouseMove (const juce::MouseEvent& event)
{
    const int segment = segmentAt (event.position);

    // A repaint happens only when the move crosses into another segment, or into or out of the
    // ring.
    if (segment != hoverSegment)
    {
        hoverSegment = segment;
        repaint();
    }
}

void RadialFilterMenu::mouseExit (const juce::MouseEvent&)
{
    hoverSegment = -1;
    repaint();
}

void RadialFilterMenu::mouseDown (const juce::MouseEvent& event)
{
    const int segment = segmentAt (event.position);

    // Any press closes the menu; only a press on the ring also picks a type.
    if (segment >= 0 && onPick != nullptr)
        onPick (segment);

    dismiss();
}

bool RadialFilterMenu::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Only a plain Escape is consumed; other keys return false so that they travel on to other
    // handlers.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    dismiss();
    return true;
}

void RadialFilterMenu::focusLost (FocusChangeType)
{
    dismiss();
}

void RadialFilterMenu::dismiss()
{
    // A press closes the menu, and the focus it then loses would close it again.
    if (std::exchange (dismissed, true))
        return;

    setVisible (false);

    if (onDismiss != nullptr)
        onDismiss();
}

void RadialFilterMenu::paint (juce::Graphics& g)
{
    // The helper takes screen angles, measured clockwise from the right, as `centreAngle` returns
    // them.
    const auto c = getLocalBounds().toFloat().getCentre();
    const auto text = lookAndFeel.textColour;
    const auto around = [c] (float radius, float angle) { return c + juce::Point<float> (std::cos (angle), std::sin (angle)) * radius; };

    // A radial gradient from the centre out to the 122 px backdrop edge.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF0111113), c, juce::Colour (0xE0080809), c.translated (backdropRadius, 0.0f), true));
    g.fillEllipse (juce::Rectangle<float> (2.0f * backdropRadius, 2.0f * backdropRadius).withCentre (c));

    g.setColour (text.withAlpha (0.2f));
    g.drawEllipse (juce::Rectangle<float> (2.0f * drawnOuterRadius, 2.0f * drawnOuterRadius).withCentre (c), 0.8f);
    g.setColour (text.withAlpha (0.12f));
    g.drawEllipse (juce::Rectangle<float> (2.0f * innerRadius, 2.0f * innerRadius).withCentre (c), 0.5f);
    g.setColour (text.withAlpha (static_cast<juce::uint8> (0x14)));

    // Dividers lie on the segment boundaries, starting straight up and stepping 45° clockwise.
    for (int k = 0; k < numSegments; ++k)
    {
        const float angle = static_cast<float> (k) * segmentAngle - juce::MathConstants<float>::halfPi;
        g.drawLine ({ around (innerRadius, angle), around (drawnOuterRadius, angle) }, 0.5f);
    }

    for (int k = 0; k < numSegments; ++k)
    {
        const bool hovered = k == hoverSegment, current = k == currentType;

        if (hovered)
        {
            // Path angles run clockwise from straight up, as the segments do.
            juce::Path sector;
            // The proportion 32/72 ≈ 0.44 cuts the centre hole out of the hovered sector.
            sector.addPieSegment (juce::Rectangle<float> (2.0f * drawnOuterRadius, 2.0f * drawnOuterRadius).withCentre (c),
                                  static_cast<float> (k) * segmentAngle, static_cast<float> (k + 1) * segmentAngle, innerRadius / drawnOuterRadius);
            g.setColour (lookAndFeel.accentStop4.withAlpha (0.16f));
            g.fillPath (sector);
            g.setColour (lookAndFeel.accentStop2.withAlpha (0.55f));
            g.strokePath (sector, juce::PathStrokeType (1.0f));
        }

        const float theta = centreAngle (k);
        const auto icon = around (iconRadius, theta);
        // Icon brightness has three tiers: current 1, hovered 0.9, the others 0.7.
        paintFilterIcon (g, icon.x, icon.y, k, iconHalfWidth, text.withAlpha (current ? 1.0f : (hovered ? 0.9f : 0.7f)), iconStroke);

        const bool large = hovered;
        g.setFont (medium (large ? 11.5f : 10.0f));
        g.setColour (lookAndFeel.accentStop1.withAlpha (current ? 1.0f : (hovered ? 0.95f : 0.8f)));

        const auto anchor = around (labelRadius, theta);
        // The label sits on the side facing away from the centre. Segment 1's centre is at -π/8,
        // with a cosine of about 0.92, so its label starts 2 px left of the anchor and is
        // left-aligned; a cosine below -0.35 right-aligns the box to end near the anchor.
        const float cosine = std::cos (theta);
        float x = anchor.x - 38.0f;
        auto justification = juce::Justification::centred;

        if (cosine > 0.35f)
        {
            x = anchor.x - 2.0f;
            justification = juce::Justification::centredLeft;
        }
        else if (cosine < -0.35f)
        {
            x = anchor.x - 74.0f;
            justification = juce::Justification::centredRight;
        }

        // The clamps keep the 76 × 13 box at least 2 px from the component's edges before the
        // per-segment nudge is added.
        x = juce::jlimit (2.0f, static_cast<float> (getWidth()) - 78.0f, x);
        const float y = juce::jlimit (2.0f, static_cast<float> (getHeight()) - 15.0f, anchor.y - 6.5f);
        const auto box = juce::Rectangle<float> (x, y, labelWidth, labelHeight) + labelOffsets[k];
        g.drawText (QuillonEngine::getFilterTypeName (k), box, justification, true);
    }

    g.setColour (lookAndFeel.accentStop1);
    g.setFont (medium (11.0f));
    // The caption is centred in a 56 × 14 box in the middle of the centre hole.
    g.drawText (caption, juce::Rectangle<float> (c.x - 28.0f, c.y - 7.0f, 56.0f, 14.0f), juce::Justification::centred, true);
}
