// The graph's foreground: band markers with their glow sprites and type icons, the bandwidth
// shading, the visuals of a carried band, the dB scale and the shown band's readout.

#include "editor/SorrelQuillonEditor.h"

#include "editor/PaintSupport.h"
#include "editor/bands/BandEdits.h"
#include "editor/graph/FilterIcon.h"
#include "processor/SorrelQuillonProcessor.h"

using namespace PaintSupport;

namespace
{
// Paints the graph's foreground layers: dB labels, bandwidth shading for the shown band, a marker
// with glow, stem and type icon for each band, a rope linking a carried band to where its settings
// came from, and a text readout. Markers sit on the drawn response curve sampled from
// displayCurve, and fall back to the band's gain when no curve exists. Glow sprites are rendered
// once per colour, intensity and scale, then cached. Carry visuals last through a 200 ms fade
// after a drag: carryVisualsShowing advances the fade state that paintCarryVisuals then reads.
constexpr float markerEase = 0.15f;
constexpr size_t maxGlowSprites = 48;
constexpr float glowSpriteSize = 80.0f;
constexpr float iconSizePerRadius = 2.5f;
// Icon strokes go from wide and faint to thin and opaque, giving each icon a soft halo.
constexpr struct
{
    float thickness, alpha;
} iconPasses[] = { { 5.0f, 0.15f }, { 3.0f, 0.3f }, { 1.2f, 1.0f } };

// Bandwidth shading: a band's edges lie 0.7/Q octaves either side of it.
constexpr double bandwidthOctavesTimesQ = 0.7;
// At or below this Q the shading covers the whole frequency range.
constexpr double minShadedQ = 0.01;

// Carry visuals.
constexpr double carryFadeMs = 200.0;
constexpr float minRopePixels = 6.0f;
// Added to the wave phase on each drawn frame, so the rope's wave completes a cycle every 125
// frames.
constexpr float carryPhaseStep = 0.008f;
constexpr int ropePoints = 65;
// Amplitude grows 0.045 px per pixel of rope length and reaches the 7 px cap at about 156 px.
constexpr float ropeAmplitudePerPixel = 0.045f, maxRopeAmplitude = 7.0f;
constexpr float minGlint = 0.02f;
constexpr int numSparks = 12;
// Spark k starts at k times the golden ratio, which spreads the sparks along the rope without
// clustering, and each index moves 0.31 faster.
constexpr float goldenRatio = 0.618034f, sparkPhaseStep = 0.31f, sparkRadius = 1.2f;
} // namespace

//==============================================================================
float SorrelQuillonEditor::curveYAt (float x) const
{
    // -1 means no curve; callers then place the marker at the band's gain.
    if (displayCurve.empty())
        return -1.0f;

    // displayCurve holds one y value per 2 px from the plot's left edge: x 14 px right of it maps
    // to index 7, and x outside the plot clamps to the first or last sample.
    const auto k = juce::jlimit (0, static_cast<int> (displayCurve.size()) - 1, juce::roundToInt ((x - mapping.plot.getX()) / 2.0f));
    return displayCurve[static_cast<size_t> (k)];
}

// Bells and shelves count as shaped when their gain is beyond BandController::flatGainDb either
// way. Other types count when their response snapshot is not neutral. If the snapshot callback
// never runs, the band counts as unshaped.
bool SorrelQuillonEditor::isBandShaped (int band) const
{
    const auto& display = processor.getDisplayEngine();
    const int type = display.getBandType (band);

    if (type == QuillonEngine::bell || type == QuillonEngine::lowShelf || type == QuillonEngine::highShelf)
        return std::abs (display.getBandGain (band)) > BandController::flatGainDb;

    bool engaged = false;
    display.readBandResponse (band, [&engaged] (const BandResponseSnapshot& snapshot) { engaged = ! snapshot.neutral; });
    return engaged;
}

// The key packs scale and intensity, each rounded to hundredths, with the colour's ARGB; once 48
// entries exist, the whole cache is dropped before a new one is added. The sprite is drawn in an
// 80-unit space scaled to device pixels, so at scale 2 it is 160 × 160 px. Four radial rings fade
// out from the centre, the innermost brightened. The returned reference lasts only until the cache
// is next cleared.
const juce::Image& SorrelQuillonEditor::glowSprite (juce::Colour colour, float intensity, float scale)
{
    const auto key = (static_cast<juce::int64> (juce::roundToInt (scale * 100.0f)) << 48) ^ (static_cast<juce::int64> (colour.getARGB()) << 12)
                     ^ static_cast<juce::int64> (juce::roundToInt (intensity * 100.0f));

    if (const auto found = glowSprites.find (key); found != glowSprites.end())
        return found->second;

    if (glowSprites.size() >= maxGlowSprites)
        glowSprites.clear();

    const int size = std::max (1, juce::roundToInt (glowSpriteSize * scale));
    juce::Image sprite (juce::Image::ARGB, size, size, true);
    juce::Graphics g (sprite);
    g.addTransform (juce::AffineTransform::scale (scale));
    const juce::Point<float> centre (40.0f, 40.0f);

    const struct
    {
        float radius, alpha;
        bool bright;
    } rings[] = { { 40.0f, 0.05f, false }, { 24.0f, 0.1f, false }, { 14.4f, 0.22f, false }, { 7.2f, 0.18f, true } };

    for (const auto& ring : rings)
    {
        const auto tint = ring.bright ? colour.brighter (0.5f) : colour;
        g.setGradientFill (juce::ColourGradient (tint.withAlpha (ring.alpha * intensity), centre, tint.withAlpha (0.0f), centre.translated (ring.radius, 0.0f), true));
        g.fillEllipse (juce::Rectangle<float> (2.0f * ring.radius, 2.0f * ring.radius).withCentre (centre));
    }

    return glowSprites.emplace (key, sprite).first->second;
}

// Draws every band's marker on the curve. Priority is selected, then hovered, then shaped; other
// bands get a 2 px dot in the inactive colour. While isolating, every band but the selected one is
// drawn at 20 % opacity. Selected, hovered and shaped bands get a glow, selected and hovered ones
// a stem from 0 dB, and any band that is not a bell a type icon.
void SorrelQuillonEditor::paintMarkers (juce::Graphics& g)
{
    const auto& display = processor.getDisplayEngine();
    const auto& table = QuillonEngine::getBandTable();
    const int shown = getShownBand();
    const float scale = physicalScaleOf (g);
    const bool isolating = processor.isolateRequested.load();

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        const float x = mapping.freqToX (table[static_cast<size_t> (band)].frequency);
        float y = curveYAt (x);

        if (y < 0.0f)
            y = mapping.dbToY (display.getBandGain (band));

        const bool shaped = isBandShaped (band);
        const bool selected = band == shown, hovered = band == hoverBand;
        juce::Colour colour = lookAndFeel.inactiveBandColour;
        float radius = 2.0f;
        auto& eased = markerRadius[static_cast<size_t> (band)];

        if (selected)
        {
            colour = lookAndFeel.selectedBandColour;
            // The selected marker shrinks from 7 to 4 while a band is being dragged.
            radius = dragBand >= 0 ? 4.0f : 7.0f;
        }
        else if (hovered)
        {
            colour = lookAndFeel.textColour;
            radius = 5.5f;
        }
        else if (shaped)
        {
            colour = display.getBandGain (band) > 0.0f ? lookAndFeel.boostColour : lookAndFeel.cutColour;

            // A shaped band listed as an anchor takes that anchor's shade; the last matching entry
            // wins.
            for (size_t anchor = 0; anchor < anchors.size(); ++anchor)
                if (anchors[anchor] == band)
                    colour = anchorShade (static_cast<int> (anchor));

            // The eased radius jumps to 4 when unset (below 0.1) and otherwise closes 15 % of its
            // gap to 4 on each paint: 2.0 becomes 2.3.
            eased = eased < 0.1f ? 4.0f : eased + (4.0f - eased) * markerEase;
            radius = eased;
        }

        const float opacity = isolating && ! selected ? 0.2f : 1.0f;

        // A wide faint line under a thin bright one; hovered stems are drawn at 60 % strength.
        if (selected || hovered)
        {
            const float o = selected ? opacity : 0.6f * opacity;
            g.setColour (colour.withAlpha (0.14f * o));
            g.drawLine (x, mapping.dbToY (0.0), x, y, 2.6f);
            g.setColour (colour.brighter (0.2f).withAlpha (0.42f * o));
            g.drawLine (x, mapping.dbToY (0.0), x, y, 1.0f);
        }

        if (selected || hovered || shaped)
        {
            // Intensity 1.2 strengthens the selected glow while isolating and gets its own cache
            // entry.
            const float intensity = selected ? (isolating ? 1.2f : 1.0f) : (hovered ? 0.7f : 0.5f);
            const auto& sprite = glowSprite (colour, intensity, scale);
            g.setOpacity (opacity);
            // On whole device pixels, so the sprite is copied rather than resampled.
            const auto snap = [scale] (float v) { return std::round (v * scale) / scale; };
            // Sprite width divided by scale gives its logical size, about 80 at any scale.
            const float side = static_cast<float> (sprite.getWidth()) / scale;
            g.drawImage (sprite, juce::Rectangle<float> (snap (x - 0.5f * side), snap (y - 0.5f * side), side, side));
            g.setOpacity (1.0f);
        }

        dots.draw (g, { colour, radius, opacity, selected }, x, y, scale);

        if (const int type = display.getBandType (band); type != QuillonEngine::bell)
        {
            const float iconOpacity = (hovered && ! selected ? 0.4f : 0.55f) * opacity;
            // Icon size follows the marker radius: radius 7 gives a half-width of 8.75.
            const float halfWidth = 0.5f * iconSizePerRadius * radius;

            for (const auto& pass : iconPasses)
                paintFilterIcon (g, x, y, type, halfWidth, colour.withMultipliedAlpha (pass.alpha * iconOpacity), pass.thickness);
        }
    }
}

// Anchors 0 to 2 scale the text colour's RGB to 5/9, 2/3 and 5/6, anchors 4 and 5 blend it toward
// white, and every other index, including 3, uses the text colour unchanged.
juce::Colour SorrelQuillonEditor::anchorShade (int anchor) const
{
    const auto base = lookAndFeel.textColour;
    const auto scaled = [base] (float factor) {
        return juce::Colour::fromFloatRGBA (base.getFloatRed() * factor, base.getFloatGreen() * factor, base.getFloatBlue() * factor, base.getFloatAlpha());
    };

    switch (anchor)
    {
        case 0: return scaled (5.0f / 9.0f);
        case 1: return scaled (2.0f / 3.0f);
        case 2: return scaled (5.0f / 6.0f);
        case 4: return base.interpolatedWith (white, 2.0f / 7.0f);
        case 5: return base.interpolatedWith (white, 4.0f / 9.0f);
        default: return base;
    }
}

//==============================================================================
void SorrelQuillonEditor::paintBandwidthShading (juce::Graphics& g)
{
    // Shading appears only while the Q knob is dragged or isolate is latched, and is stronger when
    // latched.
    if (! qKnobDragging && ! isolateLatch)
        return;

    const auto plot = mapping.plot;
    const int band = getShownBand();
    const double q = processor.getDisplayEngine().getBandQ (band);
    const double hz = QuillonEngine::getBandTable()[static_cast<size_t> (band)].frequency;
    double low = GraphMapping::minHz, high = GraphMapping::maxHz;

    // Edges sit 0.7/Q octaves either side of the band: at 1 kHz with Q 0.7 they fall at 500 Hz and
    // 2 kHz.
    if (q > minShadedQ)
    {
        low = hz * std::pow (2.0, -bandwidthOctavesTimesQ / q);
        high = hz * std::pow (2.0, bandwidthOctavesTimesQ / q);
    }

    // Both edges are clamped to the graph's frequency range and then to the plot, so very wide
    // shading stays inside it.
    const float left = juce::jlimit (plot.getX(), plot.getRight(), mapping.freqToX (juce::jlimit (GraphMapping::minHz, GraphMapping::maxHz, low)));
    const float right = juce::jlimit (plot.getX(), plot.getRight(), mapping.freqToX (juce::jlimit (GraphMapping::minHz, GraphMapping::maxHz, high)));
    const auto colour = lookAndFeel.textColour;

    g.setColour (colour.withAlpha (isolateLatch ? 0.18f : 0.1f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, plot.getY(), right, plot.getBottom()));
    g.setColour (colour.withAlpha (isolateLatch ? 0.4f : 0.2f));
    // 0.75 px lines mark both edges inside the shaded area.
    g.fillRect (left, plot.getY(), 0.75f, plot.getHeight());
    g.fillRect (right - 0.75f, plot.getY(), 0.75f, plot.getHeight());
}

//==============================================================================
bool SorrelQuillonEditor::carryVisualsShowing (double nowMs)
{
    // An active drag that has left its origin band always shows, with no fade.
    if (dragBand >= 0 && originBand >= 0 && originBand != dragBand)
        return true;

    // carryFadeOrigin below 0 means no fade is pending.
    if (carryFadeOrigin < 0)
        return false;

    // The fade falls linearly over 200 ms: 50 ms after carryFadeStartMs it is 0.75.
    // paintCarryVisuals uses this value as its alpha.
    carryFade = 1.0f - static_cast<float> ((nowMs - carryFadeStartMs) / carryFadeMs);

    if (carryFade > 0.0f)
        return true;

    // Once the fade ends, its state is cleared, so later calls return false at the origin check.
    carryFade = 0.0f;
    carryFadeOrigin = carryFadeDestination = -1;
    return false;
}

void SorrelQuillonEditor::paintCarryVisuals (juce::Graphics& g)
{
    if (! carryVisualsShowing (juce::Time::getMillisecondCounterHiRes()))
        return;

    // The same drag test as carryVisualsShowing picks either the live drag bands or the remembered
    // fade bands.
    const bool dragging = dragBand >= 0 && originBand >= 0 && originBand != dragBand;
    const int origin = dragging ? originBand : carryFadeOrigin;
    const int destination = dragging ? dragBand : carryFadeDestination;
    const float a = dragging ? 1.0f : carryFade;
    // The rope, glints and sparks use the squared alpha, so they fade faster than the ghost.
    const float a2 = a * a;
    const auto colour = lookAndFeel.textColour;
    const auto& display = processor.getDisplayEngine();

    const auto markerAt = [&] (int band) {
        const float x = mapping.freqToX (QuillonEngine::getBandTable()[static_cast<size_t> (band)].frequency);
        const float y = curveYAt (x);
        return juce::Point<float> (x, y >= 0.0f ? y : mapping.dbToY (display.getBandGain (band)));
    };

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

    // Bands within 6 px horizontally show only the ghost.
    if (std::abs (to.x - from.x) <= minRopePixels)
        return;

    // The phase advances only on frames that draw the rope, and wraps into 0 to 1.
    carryWavePhase = std::fmod (carryWavePhase + carryPhaseStep, 1.0f);

    // A rope from the origin to the band, waving along its normal, with glints running along it.
    const auto span = to - from;
    const float distance = span.getDistanceFromOrigin();
    const auto normal = juce::Point<float> (-span.y, span.x) / std::max (distance, 1.0f);
    const float amplitude = std::min (ropeAmplitudePerPixel * distance, maxRopeAmplitude);
    const float pi = juce::MathConstants<float>::pi;
    const auto ropeAt = [&] (float t) {
        // sin(pi t) pins both ends to the straight line, while the second factor travels along the
        // rope as the phase advances.
        const float wave = std::sin (pi * t) * std::sin (2.0f * pi * t - 2.0f * pi * carryWavePhase);
        return from + span * t + normal * (wave * amplitude);
    };

    juce::Path rope;
    rope.startNewSubPath (ropeAt (0.0f));

    for (int i = 1; i < ropePoints; ++i)
        rope.lineTo (ropeAt (static_cast<float> (i) / static_cast<float> (ropePoints - 1)));

    const auto stroke = [&g, &rope] (juce::Colour c, float width) {
        g.setColour (c);
        g.strokePath (rope, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    stroke (colour.withAlpha (0.05f * a2), 6.0f);
    stroke (colour.withAlpha (0.09f * a2), 2.8f);
    stroke (colour.brighter (0.15f).withAlpha (0.16f * a2), 1.1f);

    // The glint moves 1.5 times as fast as the wave; s is its wrapped distance from each segment's
    // midpoint, so it leaves one end and re-enters at the other.
    const float glintAt = std::fmod (1.5f * carryWavePhase, 1.0f);
    const int segments = ropePoints - 1;

    for (int i = 0; i < segments; ++i)
    {
        const float t0 = static_cast<float> (i) / static_cast<float> (segments), t1 = static_cast<float> (i + 1) / static_cast<float> (segments);
        const float t = 0.5f * (t0 + t1);
        float s = std::abs (t - glintAt);
        s = std::min (s, 1.0f - s);
        // Gaussian falloff around the glint, tapered toward both ends; segments dimmer than 0.02
        // are skipped.
        const float brightness = std::exp (-90.0f * s * s) * std::sin (pi * t) * 0.38f * a2;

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
        // Each spark moves at 1 + 0.31 k times the phase, wrapped to 0..1, and its glow peaks
        // mid-rope.
        const float t = std::fmod (goldenRatio * kf + carryWavePhase * (1.0f + sparkPhaseStep * kf), 1.0f);
        const float glow = std::sin (pi * t) * 0.5f * a2;
        g.setColour (colour.brighter (0.5f).withAlpha (glow));
        g.fillEllipse (juce::Rectangle<float> (2.0f * sparkRadius, 2.0f * sparkRadius).withCentre (ropeAt (t)));
    }
}

// Labels each gridDb value at the plot's left edge, with a sign prefix on non-zero values, over an
// elliptical halo of the graph background; 0 dB is drawn brighter.
void SorrelQuillonEditor::paintDbScale (juce::Graphics& g)
{
    const auto plot = mapping.plot;
    const auto font = regular (8.5f);
    g.setFont (font);

    for (double db : gridDb)
    {
        const auto text = (db > 0.0 ? "+" : (db < 0.0 ? juce::String::fromUTF8 ("\xe2\x88\x92") : juce::String())) + juce::String (juce::roundToInt (std::abs (db)));
        const float width = font.getStringWidthFloat (text);
        // Label tops are clamped between 1 px below the plot top and 26 px above its bottom.
        const float y = juce::jlimit (plot.getY() + 1.0f, plot.getBottom() - 26.0f, mapping.dbToY (db) - 6.0f);
        const auto box = juce::Rectangle<float> (plot.getX() + 3.0f, y, width, 12.0f);

        const float halfWidth = (width + 10.0f) / 2.0f;
        // The halo is 10 px wider than the text and 0.9 times as tall as it is wide.
        const auto pill = juce::Rectangle<float> (2.0f * halfWidth, 1.8f * halfWidth).withCentre (box.getCentre());
        juce::ColourGradient halo (lookAndFeel.graphBackgroundColour.withAlpha (0.9f), box.getCentre(), lookAndFeel.graphBackgroundColour.withAlpha (0.0f),
                                   box.getCentre().translated (halfWidth, 0.0f), true);
        halo.addColour (0.55, lookAndFeel.graphBackgroundColour.withAlpha (0.85f));
        g.setGradientFill (halo);
        g.fillEllipse (pill);

        g.setColour (labelGrey.withAlpha (db == 0.0 ? 0.75f : 0.5f));
        g.drawText (text, box, juce::Justification::centredLeft, false);
    }
}

// Shows the shown band's frequency, its filter type unless it is a bell, and its gain to one
// decimal, centred over its marker.
void SorrelQuillonEditor::paintReadout (juce::Graphics& g)
{
    const auto& display = processor.getDisplayEngine();
    const int band = getShownBand();
    const double hz = QuillonEngine::getBandTable()[static_cast<size_t> (band)].frequency;
    const int type = display.getBandType (band);

    auto text = roundedFreqString (hz) + " Hz";

    if (type != QuillonEngine::bell)
        text << " " << QuillonEngine::getFilterTypeName (type);

    text << "  " << juce::String (display.getBandGain (band), 1) << " dB";

    const auto plot = mapping.plot;
    const float x = mapping.freqToX (hz);
    float markerY = curveYAt (x);

    if (markerY < 0.0f)
        markerY = mapping.dbToY (display.getBandGain (band));

    const auto font = regular (10.0f);
    const float width = font.getStringWidthFloat (text) + 8.0f;
    // A marker within 20 px of the plot top puts the label 10 px below it; otherwise the label's
    // top sits 28 px above the marker.
    const float top = markerY - plot.getY() < 20.0f ? markerY + 10.0f : markerY - 16.0f - 12.0f;
    auto box = juce::Rectangle<float> (width, 12.0f).withCentre ({ x, top + 6.0f });
    // Keeps the label inside the plot horizontally; std::max keeps the range valid when the label
    // is wider than the plot.
    box = box.withX (juce::jlimit (plot.getX(), std::max (plot.getX(), plot.getRight() - width), box.getX()));

    g.setFont (font);
    g.setColour (lookAndFeel.textColour.withAlpha (0.85f));
    g.drawText (text, box, juce::Justification::centred, false);
}
