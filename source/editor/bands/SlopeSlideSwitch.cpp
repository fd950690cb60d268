/*
 * A ten-position slide switch whose position is always clamped to 0..9. thumbX maps the position
 * linearly onto the track, from trackStart to the width minus trackEndInset. A press within
 * grabRadius of the thumb starts a drag that snaps to the nearest position. A press elsewhere
 * steps once toward the press and starts the timer, whose holdTick repeats that step. step and the
 * drag call onChange only when the position really moves; setPosition never calls it.
 */
#include "editor/bands/SlopeSlideSwitch.h"

#include "lookandfeel/QuillonLookAndFeel.h"

namespace
{
constexpr const char* names[] = { "6", "12", "18", "24", "36", "48", "60", "72", "84", "96" };
constexpr float thumbWidth = 20.0f;
} // namespace

// Out-of-range positions clamp, so -3 names "6" and 12 names "96".
juce::String SlopeSlideSwitch::slopeName (int p) { return names[juce::jlimit (0, numPositions - 1, p)]; }

void SlopeSlideSwitch::setPosition (int p)
{
    position = juce::jlimit (0, numPositions - 1, p);
    repaint();
}

float SlopeSlideSwitch::thumbX() const noexcept
{
    const float span = static_cast<float> (getWidth()) - trackEndInset - trackStart;
    // With a 120-pixel width the span is 61, so position 3 sits at 46 + 61 × 3 / 9 ≈ 66.3.
    return trackStart + span * static_cast<float> (position) / static_cast<float> (numPositions - 1);
}

void SlopeSlideSwitch::step (int direction)
{
    const int next = juce::jlimit (0, numPositions - 1, position + direction);

    if (next == position)
        return;

    position = next;
    repaint();

    if (onChange != nullptr)
        onChange();
}

void SlopeSlideSwitch::mouseDown (const juce::MouseEvent& event)
{
    if (std::abs (event.position.x - thumbX()) <= grabRadius)
    {
        dragging = true;
        return;
    }

    // The side of the thumb that was pressed sets the direction, which the repeats keep for as
    // long as the press lasts.
    stepDirection = event.position.x > thumbX() ? 1 : -1;
    step (stepDirection);
    // The count restarts here, so the repeat delay runs from this press and not from an earlier
    // one.
    holdMs = 0;
    startTimer (stepIntervalMs);
}

void SlopeSlideSwitch::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;

    // The span is at least 1, so a switch narrower than its insets never divides by zero or by a
    // negative number.
    const float span = std::max (1.0f, static_cast<float> (getWidth()) - trackEndInset - trackStart);
    // The press is rounded to the nearest position: with a span of 61, x = 80 gives 34 / 61 × 9 ≈
    // 5.02, which is position 5.
    const int next = juce::jlimit (0, numPositions - 1, juce::roundToInt ((event.position.x - trackStart) / span * static_cast<float> (numPositions - 1)));

    if (next != position)
    {
        position = next;
        repaint();

        if (onChange != nullptr)
            onChange();
    }
}

void SlopeSlideSwitch::mouseUp (const juce::MouseEvent&)
{
    // A release ends both the drag and any repeating.
    dragging = false;
    stopTimer();
}

void SlopeSlideSwitch::timerCallback()
{
    // holdTick gets the left button's state as it is at this moment.
    holdTick (juce::ModifierKeys::getCurrentModifiersRealtime().isLeftButtonDown());
}

void SlopeSlideSwitch::holdTick (bool buttonDown)
{
    holdMs += stepIntervalMs;

    // The timer ticks every 110 ms, so holdMs reads 110, 220 and then 330. The first two ticks
    // only count; the first repeat comes on the third tick at 330 ms, then one follows every 110
    // ms.
    if (holdMs <= holdBeforeRepeatMs)
        return;

    // Once the delay has passed, a released button stops the timer instead of stepping.
    if (! buttonDown)
    {
        stopTimer();
        return;
    }

    step (stepDirection);
}

void SlopeSlideSwitch::paint (juce::Graphics& g)
{
    if (lookAndFeel == nullptr)
        return;

    const auto b = getLocalBounds().toFloat();
    // The track is 7 pixels shorter than the bounds; a radius of half its height makes the ends
    // round.
    const float t = std::max (0.0f, b.getHeight() - 7.0f), r = 0.5f * t;
    const juce::Rectangle<float> track (b.getX() + 1.0f, b.getY() + 3.5f, std::max (0.0f, b.getWidth() - 2.0f), t);

    g.setColour (juce::Colour (0xF0060608));
    g.fillRoundedRectangle (track, r);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (b.getX() + 3.0f, b.getY() + 4.2f, track.getWidth() - 4.0f, 1.0f, 0.5f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRoundedRectangle (b.getX() + 4.0f, b.getY() + 3.5f + t - 1.4f, track.getWidth() - 6.0f, 0.6f, 0.3f);

    g.setColour (lookAndFeel->textColour.withAlpha (0.55f));
    g.setFont (juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (7.5f));
    g.drawText ("SLOPE", juce::Rectangle<float> (b.getX() + 6.0f, b.getY() + 3.5f, 34.0f, t), juce::Justification::centredLeft, false);

    const float span = b.getWidth() - trackEndInset - trackStart;
    g.setColour (lookAndFeel->textFaintColour.withAlpha (0.5f));

    for (int p = 0; p < numPositions; ++p)
    {
        // The dots use the same mapping as thumbX, so the thumb always centres on a dot.
        const float x = trackStart + span * static_cast<float> (p) / static_cast<float> (numPositions - 1);
        g.fillEllipse (juce::Rectangle<float> (1.8f, 1.8f).withCentre ({ x, track.getCentreY() }));
    }

    const float thumbHeight = std::max (0.0f, t - 4.0f);
    const auto thumb = juce::Rectangle<float> (thumbWidth, thumbHeight).withCentre ({ thumbX(), track.getCentreY() });
    g.setColour (lookAndFeel->accentStop4.withAlpha (0.2f));
    // A faint accent halo, slightly larger than the thumb, sits behind it.
    g.fillRoundedRectangle (thumb.expanded (1.6f, 1.2f), thumbHeight);
    g.setColour (juce::Colour (0xFF141519));
    g.fillRoundedRectangle (thumb, 0.5f * thumbHeight);
    g.setColour (lookAndFeel->accentStop2);
    g.drawRoundedRectangle (thumb.reduced (0.5f), 0.5f * thumbHeight, 1.0f);
    g.setColour (lookAndFeel->textColour);
    g.setFont (juce::Font (QuillonLookAndFeel::getUiRegularTypeface()).withHeight (9.5f));
    g.drawText (slopeName (position), thumb, juce::Justification::centred, false);
}
