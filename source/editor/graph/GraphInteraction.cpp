/*
 * Turns mouse gestures on the graph into band edits through BandController and tells View what to
 * redraw or which menu to show. A press on a band starts a drag. The drag shapes gain for most
 * types, and Q for the cut, notch and all-pass types. Sideways motion carries the setting to a
 * free band, and the anchor list follows it. Gain drags read the cached response sum so the curve
 * follows the mouse. release clears near-flat gains before ending the gestures; cancel only ends
 * them.
 */
#include "editor/graph/GraphInteraction.h"

#include "dsp/FrequencyTable.h"
#include "editor/graph/BandPicking.h"
#include "processor/ParameterLayout.h"

namespace
{
using Field = BandController::Field;
using Gesture = BandController::Gesture;

constexpr float maxGainDb = 12.0f;
constexpr float flatGainDb = BandController::flatGainDb; // below it a band is unshaped, and a drag's end clears what is left
constexpr float instantCutPixels = 6.0f;
constexpr double lowCutBelowHz = 60.0, highShelfAboveHz = 16000.0;
constexpr float cutQ = 0.707f;                // the Q a band takes when it becomes a cut
constexpr float qOctavesPerPlotHeight = 8.0f; // dragging down one plot height multiplies Q by 256
constexpr float minGainForScale = 0.3f, minContributionForScale = 0.15f;
constexpr float minGainScale = 0.2f, maxGainScale = 5.0f;

// These are the types whose vertical drag changes Q instead of gain.
bool dragsQ (int type)
{
    return type == QuillonEngine::highCut || type == QuillonEngine::lowCut || type == QuillonEngine::notch || type == QuillonEngine::allPass;
}

double bandHz (int band) { return FrequencyTable::getBandTable()[static_cast<size_t> (band)].frequency; }

// Each band's x on the graph, recomputed on every call from the current mapping.
BandPicking::Positions bandPositions (const GraphMapping& mapping)
{
    BandPicking::Positions x {};

    for (int band = 0; band < QuillonEngine::numBands; ++band)
        x[static_cast<size_t> (band)] = mapping.freqToX (bandHz (band));

    return x;
}
} // namespace

// Anchors start as the strip's default bands. A band in that list is never free, even when it is
// flat.
GraphInteraction::GraphInteraction (BandController& b, const GraphMapping& m, const ResponseCache& r, View& v)
    : bands (b), mapping (m), responses (r), view (v), anchors (FrequencyTable::stripDefaultBands())
{
}

//==============================================================================
int GraphInteraction::bandAt (juce::Point<float> position) const
{
    if (! mapping.plot.contains (position))
        return -1;

    return BandPicking::nearestBand (bandPositions (mapping), position.x);
}

bool GraphInteraction::isAnchorBand (int band) const { return std::find (anchors.begin(), anchors.end(), band) != anchors.end(); }

// A band can receive a carry only if it is a bell, within flatGainDb of 0 dB, and not an anchor.
bool GraphInteraction::isFreeBand (int band) const
{
    const auto shown = bands.band (band);
    return std::abs (shown.gainDb) <= flatGainDb && shown.type == QuillonEngine::bell && ! isAnchorBand (band);
}

int GraphInteraction::findDragDestinationBand (float mouseX) const
{
    return BandPicking::dragDestination (
        bandPositions (mapping), [this] (int band) { return isFreeBand (band); }, dragBand, mouseX);
}

int GraphInteraction::moveBand (int from, int to)
{
    // BandController picks the destination; the anchor is renamed only if the band actually moved.
    const int destination = bands.move (from, to, [this] (int band) { return isFreeBand (band); });

    if (destination != from)
        forgetAnchor (from, destination);

    return destination;
}

void GraphInteraction::resetAnchors() { anchors = FrequencyTable::stripDefaultBands(); }

// Every anchor entry equal to from becomes to, so an anchor keeps its place through moves.
void GraphInteraction::forgetAnchor (int from, int to)
{
    for (auto& anchor : anchors)
        if (anchor == from)
            anchor = to;
}

//==============================================================================
bool GraphInteraction::press (juce::Point<float> position, const juce::ModifierKeys& mods)
{
    const int band = bandAt (position);

    if (band < 0)
        return false;

    // A popup-menu click selects the band and opens the type menu; it does not start a drag.
    if (mods.isPopupMenu())
    {
        bands.select (band);
        view.showFilterTypeMenu (band);
        return true;
    }

    startDrag (band, position.y);
    return true;
}

void GraphInteraction::startDrag (int band, float mouseY)
{
    // The first band is kept as the origin, so the drop can report where the carry began.
    dragBand = originBand = band;
    bands.hold (band);
    hoverBand = -1;
    carryMarks.fill (false);
    dragStartY = mouseY;
    responseGenerationAtCarry = responseGenerationAtGainWrite = -1;
    // Gestures still open from an earlier drag are ended before this one begins.
    bands.getGestures().endAll();
    view.shownBandChanged();

    const auto shown = bands.band (band);
    qDrag = dragsQ (shown.type);

    if (qDrag)
    {
        startQ = shown.q;
    }
    else
    {
        startGain = dragGain = shown.gainDb;
        gainScale = 1.0f;
        const float curveY = view.curveYAt (mapping.freqToX (bandHz (band)));
        // The drag measures from the curve's height at the band when the view gives one. A
        // negative answer means there is none, so it measures from the press instead.
        startCurveY = curveY >= 0.0f ? curveY : mouseY;
    }

    bands.select (band, Gesture::during);
    view.bandsChanged (false);
}

void GraphInteraction::drag (juce::Point<float> position)
{
    if (dragBand < 0)
        return;

    // Only a gain drag can turn into a cut. tryInstantCut may switch qDrag on, so the check below
    // sees the new mode in the same move.
    if (! qDrag)
        tryInstantCut (position.y - dragStartY);

    if (qDrag)
        shapeQ (position, position.y - dragStartY);
    else
        shapeGain (position);

    // The generation stored at this write lets shapeGain tell a curve painted after it from an
    // older one.
    responseGenerationAtGainWrite = responses.getGeneration();
    view.bandsChanged (false);
}

bool GraphInteraction::tryInstantCut (float dy)
{
    const double hz = bandHz (dragBand);

    // This applies only to a flat bell dragged more than 6 pixels down.
    if (dy <= instantCutPixels || bands.band (dragBand).type != QuillonEngine::bell || std::abs (startGain) >= flatGainDb)
        return false;

    // Bands at or below 60 Hz become a low cut, and bands at or above 16 kHz a high shelf; the
    // rest stay bells.
    const int type = hz <= lowCutBelowHz ? QuillonEngine::lowCut : (hz >= highShelfAboveHz ? QuillonEngine::highShelf : -1);

    if (type < 0)
        return false;

    bands.setType (dragBand, type);

    if (type == QuillonEngine::lowCut)
    {
        // The same drag goes on shaping the cut's Q.
        bands.set (dragBand, Field::gain, 0.0f);
        qDrag = true;
        startQ = cutQ;
        // The Q drag now measures from the current pointer, so the pixels already moved do not
        // make the Q jump.
        dragStartY += dy;
    }

    view.shownBandChanged();
    return true;
}

void GraphInteraction::shapeGain (juce::Point<float> position)
{
    const auto plot = mapping.plot;
    // The mouse's level in dB is 0 at the plot's middle and +dbSpan/2 at its top edge.
    const float mouseDb = (0.5f - (position.y - plot.getY()) / plot.getHeight()) * static_cast<float> (GraphMapping::dbSpan);

    // The curve under the band, as last painted: how much of the mouse's level the other bands
    // already give. It lags the mouse by a frame at most, but the other bands' share does not
    // change while only this band moves; the gain scale is only learnt from a curve that
    // already shows the last gain written.
    const auto point = static_cast<size_t> (juce::roundToInt (2.0f * (mapping.freqToX (bandHz (dragBand)) - plot.getX())));
    // The cache holds two points per x pixel. It is used only when it has a point here and was
    // computed after the last carry.
    const bool usable = point < responses.getSum().size() && responses.getGeneration() > responseGenerationAtCarry;

    if (usable)
    {
        const double sum = responses.getSum()[point];
        const double own = responses.isIncluded (dragBand) ? responses.getBandDb (dragBand)[point] : 0.0;
        const float engineGain = bands.band (dragBand).gainDb;

        // The band's drawn contribution divided by its set gain is the scale between them. It is
        // relearnt only from a curve newer than the last write, and only when both values are
        // large enough to divide. Example: a set gain of 6 dB drawn as 4.5 dB gives 0.75.
        if (responses.getGeneration() > responseGenerationAtGainWrite && std::abs (engineGain) > minGainForScale && std::abs (own) > minContributionForScale)
        {
            const auto ratio = static_cast<float> (own / engineGain);

            if (ratio > minGainScale && ratio < maxGainScale)
                gainScale = ratio;
        }

        // The band must add whatever the other bands lack to reach the mouse, divided by the scale
        // and kept within ±12 dB. Example: mouse at 3 dB, sum 5 and own 4, so the others give 1;
        // with scale 1 the gain is 2 dB.
        dragGain = juce::jlimit (-maxGainDb, maxGainDb, static_cast<float> (mouseDb - (sum - own)) / gainScale);
    }
    else
    {
        // Without a usable curve, the gain moves from its start by dbSpan decibels per plot
        // height, following the pointer.
        dragGain = juce::jlimit (-maxGainDb, maxGainDb, startGain + (startCurveY - position.y) * static_cast<float> (GraphMapping::dbSpan) / plot.getHeight());
    }

    const int destination = findDragDestinationBand (position.x);

    if (destination < 0 || destination == dragBand)
    {
        bands.set (dragBand, Field::gain, dragGain, Gesture::during);
        return;
    }

    // After a carry, the gain reached so far becomes the new band's starting gain.
    carryTo (destination, position.y);
    startGain = dragGain;
}

float GraphInteraction::qForDrag (float mouseY) const
{
    // Q doubles for every eighth of the plot height dragged down and halves going up, kept within
    // the layout's range.
    return juce::jlimit (ParameterLayout::minQ, ParameterLayout::maxQ, startQ * std::pow (2.0f, qOctavesPerPlotHeight * (mouseY - dragStartY) / mapping.plot.getHeight()));
}

void GraphInteraction::shapeQ (juce::Point<float> position, float dy)
{
    const float q = juce::jlimit (ParameterLayout::minQ, ParameterLayout::maxQ,
                                  startQ * std::pow (2.0f, qOctavesPerPlotHeight * dy / mapping.plot.getHeight()));
    const int destination = findDragDestinationBand (position.x);

    if (destination >= 0 && destination != dragBand)
    {
        carryTo (destination, position.y);
        // The Q reached so far becomes the start, and carryTo has reset the start height to the
        // pointer.
        startQ = q;
        return;
    }

    bands.set (dragBand, Field::q, q, Gesture::during);
}

void GraphInteraction::carryTo (int destination, float mouseY)
{
    const int from = dragBand;

    // The gesture goes on with whatever the mouse is shaping: gain, or Q for the cut types.
    const auto shaping = qDrag ? BandController::Shaping { Field::q, qForDrag (mouseY) } : BandController::Shaping { Field::gain, dragGain };
    // The destination is the free band the pointer chose.
    bands.move (
        from, destination, [] (int) { return true; }, shaping);
    forgetAnchor (from, destination);

    // carryMarks records the bands this drag has left; the band now held is unmarked.
    carryMarks[static_cast<size_t> (from)] = true;
    carryMarks[static_cast<size_t> (destination)] = false;
    view.bandCarried (from, destination);
    dragBand = destination;
    bands.hold (destination);
    view.shownBandChanged();
    // Measuring restarts at the pointer. The stored generation makes curves painted before the
    // carry unusable for shapeGain.
    dragStartY = startCurveY = mouseY;
    responseGenerationAtCarry = responses.getGeneration();

    bands.select (destination, Gesture::during);
}

void GraphInteraction::release()
{
    const int origin = originBand, destination = dragBand;
    originBand = -1;

    // Near-flat gains are cleared only when a drag was in progress.
    if (destination >= 0)
        clearNearZeroGains();

    dragBand = -1;
    bands.release();
    // The view is told both the band the drag began on and the band it ended on.
    view.dragEnded (origin, destination);
    bands.getGestures().endAll();
    carryMarks.fill (false);
    qDrag = false;
}

// Unlike release, cancel clears no gains and does not report a drop to the view.
void GraphInteraction::cancel()
{
    bands.getGestures().endAll();
    hoverBand = dragBand = originBand = -1;
    bands.release();
    carryMarks.fill (false);
    qDrag = false;
}

void GraphInteraction::clearNearZeroGains()
{
    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        const float gain = bands.band (band).gainDb;

        // Exact zeros are skipped, so bands that are already flat get no writes.
        if (gain != 0.0f && std::abs (gain) < flatGainDb)
            bands.set (band, Field::gain, 0.0f);
    }
}

//==============================================================================
void GraphInteraction::hover (juce::Point<float> position, bool overPanel)
{
    hoverBand = overPanel ? -1 : bandAt (position);
}

bool GraphInteraction::exit()
{
    // The hover is cleared only when no drag is running; true tells the caller the hover changed.
    if (dragBand >= 0 || hoverBand < 0)
        return false;

    hoverBand = -1;
    return true;
}

void GraphInteraction::doubleClick (juce::Point<float> position)
{
    const int band = bandAt (position);

    if (band < 0)
        return;

    // The second press has begun a drag on this band, which the tick leaves to the graph:
    // the drawn band is reset here too, and the drag goes on from 0 dB.
    bands.set (band, Field::gain, 0.0f);
    bands.set (band, Field::type, static_cast<float> (QuillonEngine::bell));
    bands.select (band);

    // Resetting the start values makes the next move shape gain from here, even if this drag had
    // been shaping Q.
    if (band == dragBand)
    {
        qDrag = false;
        startGain = dragGain = 0.0f;
        dragStartY = startCurveY = position.y;
    }

    view.bandsChanged (true);
}
