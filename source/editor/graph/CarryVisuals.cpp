/*
 * Draws what a band drag leaves behind. Rings mark the band the drag started from. When the
 * markers are more than 6 pixels apart sideways, a waving rope with glints and sparks runs to the
 * current band. dropped arms a 200 ms fade with the drop's two bands, and showing advances that
 * fade and forgets it once it runs out. paint calls showing first, so one state serves both the
 * live drag and the fade. wavePhase advances once for each painted frame that draws the rope, not
 * with time.
 */
#include "editor/graph/CarryVisuals.h"

namespace
{
constexpr double carryFadeMs = 200.0;
constexpr float minRopePixels = 6.0f;
constexpr float carryPhaseStep = 0.008f;
constexpr int ropePoints = 65;
constexpr float ropeAmplitudePerPixel = 0.045f, maxRopeAmplitude = 7.0f;
constexpr float minGlint = 0.02f;
constexpr int numSparks = 12;
constexpr float goldenRatio = 0.618034f, sparkPhaseStep = 0.31f, sparkRadius = 1.2f;
} // namespace

void CarryVisuals::dropped (int origin, int destination, double nowMs)
{
    // A drop that moved nothing, or that names no band, cancels any fade still running.
    if (origin >= 0 && destination >= 0 && origin != destination)
    {
        fade = 1.0f;
        fadeStartMs = nowMs;
        fadeOrigin = origin;
        fadeDestination = destination;
    }
    else
    {
        fade = 0.0f;
        fadeOrigin = fadeDestination = -1;
    }
}

bool CarryVisuals::showing (double nowMs, int dragOrigin, int dragBand)
{
    if (carrying (dragOrigin, dragBand))
        return true;

    if (fadeOrigin < 0)
        return false;

    // The fade falls linearly from 1 to 0 over carryFadeMs; 50 ms after the drop it is 0.75.
    fade = 1.0f - static_cast<float> ((nowMs - fadeStartMs) / carryFadeMs);

    if (fade > 0.0f)
        return true;

    // Once the fade has run out, the drop is forgotten, so later calls return false at once.
    fade = 0.0f;
    fadeOrigin = fadeDestination = -1;
    return false;
}

void CarryVisuals::paint (juce::Graphics& g, juce::Colour colour, int dragOrigin, int dragBand, const std::function<juce::Point<float> (int)>& markerAt)
{
    if (! showing (juce::Time::getMillisecondCounterHiRes(), dragOrigin, dragBand))
        return;

    const bool dragging = carrying (dragOrigin, dragBand);
    const int origin = dragging ? dragOrigin : fadeOrigin;
    const int destination = dragging ? dragBand : fadeDestination;
    // During the drag everything is drawn at full strength. After the drop, the rope, glints and
    // sparks use the square of the fade, so they die faster than the ghost rings.
    const float a = dragging ? 1.0f : fade;
    const float a2 = a * a;
    const auto from = markerAt (origin), to = markerAt (destination);

    // The ghost where the setting came from.
    const struct
    {
        float diameter, alpha, brighten;
    } ghost[] = { { 11.0f, 0.1f, 0.0f }, { 5.2f, 0.3f, 0.0f }, { 2.2f, 0.5f, 0.4f } };

    for (const auto& ring : ghost)
    {
        g.setColour (colour.brighter (ring.brighten).withAlpha (ring.alpha * a));
        g.fillEllipse (juce::Rectangle<float> (ring.diameter, ring.diameter).withCentre (from));
    }

    // Markers this close sideways get only the ghost.
    if (std::abs (to.x - from.x) <= minRopePixels)
        return;

    // The phase steps 0.008 per painted frame and wraps at 1, so one wave cycle takes 125 frames.
    wavePhase = std::fmod (wavePhase + carryPhaseStep, 1.0f);

    // A rope from the origin to the band, waving along its normal, with glints running along it.
    const auto span = to - from;
    const float distance = span.getDistanceFromOrigin();
    const auto normal = juce::Point<float> (-span.y, span.x) / std::max (distance, 1.0f);
    // The amplitude grows 0.045 pixels per pixel of span, up to 7 pixels; a 100-pixel rope waves
    // by up to 4.5 pixels.
    const float amplitude = std::min (ropeAmplitudePerPixel * distance, maxRopeAmplitude);
    const float pi = juce::MathConstants<float>::pi;
    const auto ropeAt = [&] (float t) {
        // The sin(pi t) factor pins both ends to the markers. The second factor is a wave that
        // travels along the rope as the phase advances.
        const float wave = std::sin (pi * t) * std::sin (2.0f * pi * t - 2.0f * pi * wavePhase);
        return from + span * t + normal * (wave * amplitude);
    };

    juce::Path rope;
    rope.startNewSubPath (ropeAt (0.0f));

    for (int i = 1; i < ropePoints; ++i)
        rope.lineTo (ropeAt (static_cast<float> (i) / static_cast<float> (ropePoints - 1)));

    // Three passes, from wide and faint to narrow and brighter, give the rope a soft edge.
    const auto stroke = [&g, &rope] (juce::Colour c, float width) {
        g.setColour (c);
        g.strokePath (rope, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    stroke (colour.withAlpha (0.05f * a2), 6.0f);
    stroke (colour.withAlpha (0.09f * a2), 2.8f);
    stroke (colour.brighter (0.15f).withAlpha (0.16f * a2), 1.1f);

    // The glint travels along the rope 1.5 times as fast as the wave phase.
    const float glintAt = std::fmod (1.5f * wavePhase, 1.0f);
    const int segments = ropePoints - 1;

    for (int i = 0; i < segments; ++i)
    {
        const float t0 = static_cast<float> (i) / static_cast<float> (segments), t1 = static_cast<float> (i + 1) / static_cast<float> (segments);
        const float t = 0.5f * (t0 + t1);
        float s = std::abs (t - glintAt);
        // The distance to the glint wraps around the rope's ends, so a glint leaving one end comes
        // back at the other.
        s = std::min (s, 1.0f - s);
        const float brightness = std::exp (-90.0f * s * s) * std::sin (pi * t) * 0.38f * a2;

        // Segments too faint are skipped, so only the few near the glint are drawn again.
        if (brightness < minGlint)
            continue;

        const juce::Line<float> segment (ropeAt (t0), ropeAt (t1));
        g.setColour (colour.withAlpha (0.4f * brightness));
        g.drawLine (segment, 3.2f);
        g.setColour (colour.brighter (0.5f).withAlpha (brightness));
        g.drawLine (segment, 1.4f);
    }

    for (int k = 0; k < numSparks; ++k)
    {
        const float kf = static_cast<float> (k);
        // Golden-ratio offsets spread the 12 sparks along the rope. Spark k moves at 1 + 0.31 k
        // times the phase, so the sparks drift apart.
        const float t = std::fmod (goldenRatio * kf + wavePhase * (1.0f + sparkPhaseStep * kf), 1.0f);
        // Sparks fade to nothing toward both ends of the rope.
        const float glow = std::sin (pi * t) * 0.5f * a2;
        g.setColour (colour.brighter (0.5f).withAlpha (glow));
        g.fillEllipse (juce::Rectangle<float> (2.0f * sparkRadius, 2.0f * sparkRadius).withCentre (ropeAt (t)));
    }
}
