// The mouse and the keys on the graph: picking, shaping (gain or Q), carrying a band sideways,
// instant cuts at the graph's ends, the type menu, double click, Tab and S.

#include "editor/SorrelQuillonEditor.h"

#include "dsp/FrequencyTable.h"
#include "editor/bands/BandEdits.h"
#include "editor/graph/BandPicking.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"

namespace
{
using Field = BandController::Field;

// Turns pointer and key events on the graph into band edits. A press picks the band whose marker x
// is nearest the pointer. A vertical drag shapes that band's gain or, for the cut, notch and
// all-pass types, its Q, and a sideways move onto a free band carries the band's settings there
// mid-gesture. startDrag records the reference values (dragStartY, startGain, startCurveY, startQ)
// that mouseDrag, shapeGain, shapeQ and carryTo read and update, and finishDrag or cancelGraphDrag
// clears them. Double click resets a band to a flat bell, right click opens the type menu, Tab
// toggles the list, and S toggles isolation once per press.
constexpr float maxGainDb = 12.0f;
constexpr float flatGainDb = BandController::flatGainDb; // below it a band is unshaped, and a drag's end clears what is left
// Downward drag distance, in pixels past the press, beyond which tryInstantCut turns a flat end
// band into a cut.
constexpr float instantCutPixels = 6.0f;
// Bands at or below 60 Hz become low cuts and bands at or above 16 kHz become high shelves. Bands
// between the two are never converted.
constexpr double lowCutBelowHz = 60.0, highShelfAboveHz = 16000.0;
constexpr float cutQ = 0.707f;                // the Q a band takes when it becomes a cut
constexpr float qOctavesPerPlotHeight = 8.0f; // dragging down one plot height multiplies Q by 256
// Both the engine gain and the band's own painted contribution must exceed these, in dB, before
// shapeGain trusts their ratio as gainScale.
constexpr float minGainForScale = 0.3f, minContributionForScale = 0.15f;
// A learnt ratio outside (0.2, 5) is ignored and the previous gainScale is kept.
constexpr float minGainScale = 0.2f, maxGainScale = 5.0f;
constexpr int filterMenuSize = 260;
constexpr int headerMenuLogoWidth = 60;

// Types whose vertical drag shapes Q. Every other type drags gain.
bool dragsQ (int type)
{
    return type == QuillonEngine::highCut || type == QuillonEngine::lowCut || type == QuillonEngine::notch || type == QuillonEngine::allPass;
}

// The band index is cast without a check, so callers must pass 0 to numBands - 1.
double bandHz (int band) { return FrequencyTable::getBandTable()[static_cast<size_t> (band)].frequency; }
} // namespace

//==============================================================================
int SorrelQuillonEditor::bandAt (juce::Point<float> position) const
{
    // Only the marker x decides the pick, not the pointer's height; outside the plot no band is
    // picked and -1 is returned.
    if (! mapping.plot.contains (position))
        return -1;

    BandPicking::Positions x {};

    for (int band = 0; band < QuillonEngine::numBands; ++band)
        x[static_cast<size_t> (band)] = mapping.freqToX (bandHz (band));

    return BandPicking::nearestBand (x, position.x);
}

bool SorrelQuillonEditor::isAnchorBand (int band) const
{
    return std::find (anchors.begin(), anchors.end(), band) != anchors.end();
}

bool SorrelQuillonEditor::isFreeBand (int band) const
{
    const auto& display = processor.getDisplayEngine();
    // A band is free only if it is within flatGainDb of 0 dB, is still a bell and is not an
    // anchor. Only free bands can receive a carried band.
    return std::abs (display.getBandGain (band)) <= flatGainDb && display.getBandType (band) == QuillonEngine::bell && ! isAnchorBand (band);
}

int SorrelQuillonEditor::findDragDestinationBand (float mouseX) const
{
    BandPicking::Positions x {};

    for (int band = 0; band < QuillonEngine::numBands; ++band)
        x[static_cast<size_t> (band)] = mapping.freqToX (bandHz (band));

    // The choice among free bands, given the current dragBand and the pointer x, is made by
    // BandPicking.
    return BandPicking::dragDestination (
        x, [this] (int band) { return isFreeBand (band); }, dragBand, mouseX);
}

void SorrelQuillonEditor::carryDragVisuals (int from, int to)
{
    // Equal or out-of-range indices leave the markers and highlights as they are.
    if (from == to || from < 0 || to < 0 || from >= QuillonEngine::numBands || to >= QuillonEngine::numBands)
        return;

    // The destination takes the origin's marker size so it does not pop, and the origin shrinks to
    // a 2 px radius.
    markerRadius[static_cast<size_t> (to)] = markerRadius[static_cast<size_t> (from)];
    markerRadius[static_cast<size_t> (from)] = 2.0f;
    highlights.handOver (from, to);
}

int SorrelQuillonEditor::moveBandSettings (int from, int to)
{
    curveSnap = true;
    const int destination = bands.move (from, to, [this] (int band) { return isFreeBand (band); });

    // move returns the origin itself when nothing moved; anchors and repaint are then left alone.
    if (destination == from)
        return from;

    // An anchor follows its band to the band's new index.
    for (auto& anchor : anchors)
        if (anchor == from)
            anchor = destination;

    repaintGraph();
    return destination;
}

//==============================================================================
void SorrelQuillonEditor::mouseDown (const juce::MouseEvent& event)
{
    // The isolate button acts on press, not on release; presses on other child components are
    // ignored.
    if (event.eventComponent == &isoButton)
    {
        toggleIsolate();
        return;
    }

    if (event.eventComponent != this)
        return;

    const auto position = event.getPosition();
    const bool inHeader = layout.header.contains (position);
    // The logo is the header's first 60 px. Right click anywhere in the header, or left click on
    // the logo, opens the header menu.
    const bool onLogo = inHeader && position.x < layout.header.getX() + headerMenuLogoWidth;

    if ((event.mods.isPopupMenu() && inHeader) || (event.mods.isLeftButtonDown() && onLogo))
    {
        showHeaderMenu();
        return;
    }

    const int band = bandAt (event.position);

    // A press outside the plot only repaints and starts no drag.
    if (band < 0)
    {
        repaint();
        return;
    }

    // Right click selects the band and opens its type menu without starting a drag.
    if (event.mods.isPopupMenu())
    {
        bands.select (band);
        showFilterTypeMenu (band);
        return;
    }

    startDrag (band, event.position.y);
}

void SorrelQuillonEditor::startDrag (int band, float mouseY)
{
    // originBand keeps the band the gesture began on, so finishDrag can tell whether a carry
    // happened.
    dragBand = originBand = band;
    bands.hold (band);
    hoverBand = -1;
    carryMarks.fill (false);
    dragStartY = mouseY;
    // At -1, any painted response counts as newer, so shapeGain can use the painted curve and
    // learn gainScale straight away.
    responseGenerationAtCarry = responseGenerationAtGainWrite = -1;
    bands.getGestures().endAll();
    updateVisualBandReadout();

    const auto& display = processor.getDisplayEngine();
    // Fixed for the drag, except that tryInstantCut can switch a bell-turned-low-cut to Q.
    qDrag = dragsQ (display.getBandType (band));

    if (qDrag)
    {
        startQ = static_cast<float> (display.getBandQ (band));
    }
    else
    {
        startGain = dragGain = display.getBandGain (band);
        gainScale = 1.0f;
        const float curveY = curveYAt (mapping.freqToX (bandHz (band)));
        // startCurveY is the painted curve's y at the band, or the press y when curveYAt gives a
        // negative value. shapeGain's fallback measures travel from it.
        startCurveY = curveY >= 0.0f ? curveY : mouseY;
    }

    bands.select (band, BandController::Gesture::during);
    repaintGraph();
}

void SorrelQuillonEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (event.eventComponent != this || dragBand < 0)
        return;

    // The cut is tried before shaping, so a bell just turned into a low cut is shaped as Q in the
    // same event.
    if (! qDrag)
        tryInstantCut (event.position.y - dragStartY);

    if (qDrag)
        shapeQ (event, event.position.y - dragStartY);
    else
        shapeGain (event);

    // Marks the response generation current at this write; shapeGain learns gainScale only from a
    // later one, which shows the written gain.
    responseGenerationAtGainWrite = responses.getGeneration();
    repaintGraph();
}

bool SorrelQuillonEditor::tryInstantCut (float dy)
{
    auto& display = processor.getDisplayEngine();
    const double hz = bandHz (dragBand);

    // Acts only for a downward move (screen y grows down) of more than 6 px on a bell that started
    // the drag flat.
    if (dy <= instantCutPixels || display.getBandType (dragBand) != QuillonEngine::bell || std::abs (startGain) >= flatGainDb)
        return false;

    // For example, a 40 Hz band becomes a low cut, an 18 kHz band becomes a high shelf, and a 1
    // kHz band gives -1 and stays a bell.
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
        // This moves dragStartY to the current mouse y, so the dy shapeQ then receives is 0 and Q
        // starts at exactly cutQ without a jump. A high shelf keeps dragging gain.
        dragStartY += dy;
    }

    updateVisualBandReadout();
    return true;
}

void SorrelQuillonEditor::shapeGain (const juce::MouseEvent& event)
{
    const auto plot = mapping.plot;
    // The plot's vertical centre is 0 dB, its top +dbSpan/2 and its bottom -dbSpan/2. A pointer a
    // quarter of the way down gives +0.25 × dbSpan.
    const float mouseDb = (0.5f - (event.position.y - plot.getY()) / plot.getHeight()) * static_cast<float> (GraphMapping::dbSpan);
    const auto& display = processor.getDisplayEngine();

    // The curve under the band, as last painted: how much of the mouse's level the other bands
    // already give. It lags the mouse by a frame at most, but the other bands' share does not
    // change while only this band moves; the gain scale is only learnt from a curve that
    // already shows the last gain written.
    const auto point = static_cast<size_t> (juce::roundToInt (2.0f * (mapping.freqToX (bandHz (dragBand)) - plot.getX())));
    const bool usable = point < responses.getSum().size() && responses.getGeneration() > responseGenerationAtCarry;

    if (usable)
    {
        const double sum = responses.getSum()[point];
        const double own = responses.isIncluded (dragBand) ? responses.getBandDb (dragBand)[point] : 0.0;
        const float engineGain = display.getBandGain (dragBand);

        // gainScale is learnt only from a curve painted after the last write, and only when both
        // values are large enough to give a steady ratio.
        if (responses.getGeneration() > responseGenerationAtGainWrite && std::abs (engineGain) > minGainForScale && std::abs (own) > minContributionForScale)
        {
            const auto ratio = static_cast<float> (own / engineGain);

            if (ratio > minGainScale && ratio < maxGainScale)
                gainScale = ratio;
        }

        // The gain is solved so that the curve passes under the pointer: the target minus the
        // other bands' share, divided by painted dB per gain dB. For example, mouseDb 6, sum 4 and
        // own 2 leave 2 from others, so 4 dB is needed, divided by a gainScale of 1 gives 4 dB,
        // then clamped to ±12.
        dragGain = juce::jlimit (-maxGainDb, maxGainDb, static_cast<float> (mouseDb - (sum - own)) / gainScale);
    }
    else
    {
        // Fallback with no usable curve: the start gain plus the pointer's travel from startCurveY
        // converted to dB.
        dragGain = juce::jlimit (-maxGainDb, maxGainDb, startGain + (startCurveY - event.position.y) * static_cast<float> (GraphMapping::dbSpan) / plot.getHeight());
    }

    const int destination = findDragDestinationBand (event.position.x);

    // With no free destination, the gain is written to the band being dragged.
    if (destination < 0 || destination == dragBand)
    {
        bands.set (dragBand, Field::gain, dragGain, BandController::Gesture::during);
        return;
    }

    carryTo (destination, event.position.y);
    // The carried band keeps the gain it was given, and later fallback moves count from it.
    startGain = dragGain;
}

void SorrelQuillonEditor::shapeQ (const juce::MouseEvent& event, float dy)
{
    // Q grows by 8 octaves per plot height from startQ. For example, 0.707 dragged down a quarter
    // height is ×4, giving about 2.83, clamped to the parameter range.
    const float q = juce::jlimit (ParameterLayout::minQ, ParameterLayout::maxQ,
                                  startQ * std::pow (2.0f, qOctavesPerPlotHeight * dy / mapping.plot.getHeight()));
    const int destination = findDragDestinationBand (event.position.x);

    if (destination >= 0 && destination != dragBand)
    {
        carryTo (destination, event.position.y);
        // carryTo has reset dragStartY to this y, so startQ must take the current Q for later
        // moves to continue from it.
        startQ = q;
        return;
    }

    bands.set (dragBand, Field::q, q, BandController::Gesture::during);
}

void SorrelQuillonEditor::carryTo (int destination, float mouseY)
{
    const int from = dragBand;

    // The gesture goes on with whatever the mouse is shaping: gain, or Q for the cut types.
    const auto shaping = qDrag ? BandController::Shaping { Field::q, juce::jlimit (ParameterLayout::minQ, ParameterLayout::maxQ, startQ * std::pow (2.0f, qOctavesPerPlotHeight * (mouseY - dragStartY) / mapping.plot.getHeight())) }
                               : BandController::Shaping { Field::gain, dragGain };
    // The destination is the free band the pointer chose.
    bands.move (
        from, destination, [] (int) { return true; }, shaping);

    for (auto& anchor : anchors)
        if (anchor == from)
            anchor = destination;

    // The origin is marked as left behind by this gesture and the destination's mark is cleared.
    carryMarks[static_cast<size_t> (from)] = true;
    carryMarks[static_cast<size_t> (destination)] = false;
    carryDragVisuals (from, destination);
    dragBand = destination;
    bands.hold (destination);
    updateVisualBandReadout();
    // New reference point for both the gain fallback and Q shaping on the destination.
    dragStartY = startCurveY = mouseY;
    ++carryGeneration;
    // Until a response newer than this is painted, shapeGain uses the fallback, because the
    // painted curve still shows the band at its old index.
    responseGenerationAtCarry = responses.getGeneration();

    bands.select (destination, BandController::Gesture::during);
}

void SorrelQuillonEditor::mouseUp (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;

    finishDrag();
}

void SorrelQuillonEditor::finishDrag()
{
    // A gesture that ended on a different band than it began starts a carry fade from origin to
    // destination, timed from now.
    if (originBand >= 0 && dragBand >= 0 && originBand != dragBand)
    {
        carryFade = 1.0f;
        carryFadeStartMs = juce::Time::getMillisecondCounterHiRes();
        carryFadeOrigin = originBand;
        carryFadeDestination = dragBand;
    }
    else
    {
        carryFade = 0.0f;
        carryFadeOrigin = carryFadeDestination = -1;
    }

    originBand = -1;
    const bool wasDragging = dragBand >= 0;

    // Only after a real drag, every band's gain below flatGainDb is snapped to exactly 0.
    if (wasDragging)
        clearNearZeroGains();

    repaintGraph();
    dragBand = -1;
    bands.release();
    syncKnobsToSelectedBand();
    bands.getGestures().endAll();
    carryMarks.fill (false);
    qDrag = false;
}

// Unlike finishDrag, there is no carry fade and no gain clearing, and the knob gesture is dropped
// too.
void SorrelQuillonEditor::cancelGraphDrag()
{
    bands.getGestures().endAll();
    knobGesture = nullptr;
    hoverBand = dragBand = originBand = -1;
    bands.release();
    carryMarks.fill (false);
    qDrag = false;
}

void SorrelQuillonEditor::clearNearZeroGains()
{
    auto& display = processor.getDisplayEngine();

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        const float gain = display.getBandGain (band);

        // Gains already at exactly zero get no write.
        if (gain != 0.0f && std::abs (gain) < flatGainDb)
            bands.set (band, Field::gain, 0.0f);
    }
}

//==============================================================================
void SorrelQuillonEditor::mouseMove (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;

    // In overlay mode the band panel covers the graph, so the pointer over it hovers no band.
    const bool overPanel = overlayMode && layout.bandPanel.toFloat().contains (event.position);
    const int band = overPanel ? -1 : bandAt (event.position);

    if (band != hoverBand)
    {
        const bool cleared = band < 0;
        hoverBand = band;

        // The highlight animation repaints a new hover; leaving the bands repaints once here.
        if (cleared)
            repaint (mapping.plot.getSmallestIntegerContainer().expanded (24));
    }
}

void SorrelQuillonEditor::mouseExit (const juce::MouseEvent& event)
{
    // Hover stays while a drag is on, and leaving with no hover needs no repaint.
    if (event.eventComponent != this || dragBand >= 0 || hoverBand < 0)
        return;

    hoverBand = -1;
    repaint (mapping.plot.getSmallestIntegerContainer().expanded (24));
}

void SorrelQuillonEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;

    const int band = bandAt (event.position);

    if (band < 0)
        return;

    // The second press has begun a drag on this band, which the tick leaves to the graph:
    // the drawn band is reset here too, and the drag goes on from 0 dB.
    bands.set (band, Field::gain, 0.0f);
    bands.set (band, Field::type, static_cast<float> (QuillonEngine::bell));
    bands.select (band);

    // The drag on this band restarts as a gain drag from 0 dB at the click's y.
    if (band == dragBand)
    {
        qDrag = false;
        startGain = dragGain = 0.0f;
        dragStartY = startCurveY = event.position.y;
    }

    showParameterChanges();
    repaintGraph();
}

void SorrelQuillonEditor::showFilterTypeMenu (int band)
{
    // Any previous menu is destroyed before a new one is made.
    filterMenu.reset();
    const auto& display = processor.getDisplayEngine();
    filterMenu = std::make_unique<RadialFilterMenu> (display.getBandType (band), roundedFreqString (bandHz (band)) + " Hz", lookAndFeel);

    // The band is captured, so a pick sets the type of this band even if the selection changes
    // meanwhile.
    filterMenu->onPick = [this, band] (int type) {
        bands.setType (band, type);
        showParameterChanges();
        repaintGraph();
    };

    // The call comes from inside the menu's own handler, so it is deleted on the next turn.
    filterMenu->onDismiss = [weak = juce::Component::SafePointer<SorrelQuillonEditor> (this)] {
        juce::MessageManager::callAsync ([weak] {
            // The reset waits until the editor still exists and its current menu still reports
            // being dismissed.
            if (weak != nullptr && weak->filterMenu != nullptr && weak->filterMenu->isDismissed())
                weak->filterMenu.reset();
        });
    };

    // Centred on the band's marker, at its x and at the y of its gain, then kept inside the
    // editor.
    const auto centre = juce::Point<int> (juce::roundToInt (mapping.freqToX (bandHz (band))), juce::roundToInt (mapping.dbToY (display.getBandGain (band))));
    auto bounds = juce::Rectangle<int> (filterMenuSize, filterMenuSize).withCentre (centre);
    bounds = bounds.constrainedWithin (getLocalBounds());
    filterMenu->setAlwaysOnTop (true);
    filterMenu->setBounds (bounds);
    addAndMakeVisible (*filterMenu);

    // Takes keyboard focus only when the menu is actually on screen.
    if (filterMenu->isShowing())
        filterMenu->grabKeyboardFocus();
}

//==============================================================================
bool SorrelQuillonEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Tab is the LIST button: it also takes the editor out of overlay mode.
    if (key.getKeyCode() == juce::KeyPress::tabKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        setListShown (! listShown);
        return true;
    }

    // S acts when it goes down (keyStateChanged), once however long it is held.
    const auto character = key.getTextCharacter();
    const int code = key.getKeyCode();
    // Matches S by either its text character or its key code, in either case.
    const bool isS = character == 's' || character == 'S' || code == 's' || code == 'S';
    // S without Ctrl, Alt or Command is consumed here and does nothing more; the toggle happens in
    // keyStateChanged.
    return isS && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
}

bool SorrelQuillonEditor::keyStateChanged (bool)
{
    const bool down = juce::KeyPress::isKeyCurrentlyDown ('s') || juce::KeyPress::isKeyCurrentlyDown ('S');
    // True only on the first change seen while S is down. That change is consumed, and later
    // changes while S is held are not.
    const bool toggles = down && ! sKeyLatch;
    handleIsolateKey (down);
    return toggles;
}

void SorrelQuillonEditor::handleIsolateKey (bool down)
{
    // Releasing S reopens the latch; a press toggles isolation only while the latch is open, so
    // holding S does not repeat.
    if (! down)
    {
        sKeyLatch = false;
        return;
    }

    if (! sKeyLatch)
    {
        sKeyLatch = true;
        toggleIsolate();
    }
}
