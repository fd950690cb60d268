// The mouse and the keys on the graph: picking, shaping (gain or Q), carrying a band sideways,
// instant cuts at the graph's ends, the type menu, double click, Tab and S.

#include "editor/SorrelQuillonEditor.h"

#include "dsp/FrequencyTable.h"
#include "editor/BandEdits.h"
#include "editor/BandPicking.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"

namespace
{
enum BandField
{
    gainField,
    qField,
    typeField,
    slopeField
};

constexpr float maxGainDb = 12.0f;
using BandEdits::flatGainDb; // below it a band is unshaped, and a drag's end clears what is left
constexpr float instantCutPixels = 6.0f;
constexpr double lowCutBelowHz = 60.0, highShelfAboveHz = 16000.0;
constexpr float cutQ = 0.707f;
constexpr float qOctavesPerPlotHeight = 8.0f; // dragging down one plot height multiplies Q by 256
constexpr float minGainForScale = 0.3f, minContributionForScale = 0.15f;
constexpr float minGainScale = 0.2f, maxGainScale = 5.0f;
constexpr int filterMenuSize = 260;
constexpr int headerMenuLogoWidth = 60;

bool dragsQ (int type)
{
    return type == QuillonEngine::highCut || type == QuillonEngine::lowCut || type == QuillonEngine::notch || type == QuillonEngine::allPass;
}

/** Q that goes with a freshly chosen type: a third of an octave for bells and notches. */
float defaultQForType (int type)
{
    return type == QuillonEngine::bell || type == QuillonEngine::notch ? ParameterLayout::defaultQ : cutQ;
}

double bandHz (int band) { return FrequencyTable::getBandTable()[static_cast<size_t> (band)].frequency; }
} // namespace

//==============================================================================
juce::RangedAudioParameter* SorrelQuillonEditor::bandParameter (int band, int field) const
{
    if (band < 0 || band >= QuillonEngine::numBands)
        return nullptr;

    return bandParameters[static_cast<size_t> (band)][static_cast<size_t> (field)];
}

float SorrelQuillonEditor::parameterValue (juce::RangedAudioParameter* parameter, float fallback) const
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : fallback;
}

void SorrelQuillonEditor::writeParameter (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter == nullptr)
        return;

    // Inside a drag's or a turn's open gesture the write belongs to it; otherwise it gets a
    // gesture of its own, so hosts in touch or latch automation record it.
    if (gestures.isOpen (*parameter))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    else
        BandEdits::writeWithGesture (parameter, value);
}

void SorrelQuillonEditor::setParameterDuringDrag (juce::RangedAudioParameter* parameter, float normalised)
{
    if (parameter == nullptr)
        return;

    gestures.begin (*parameter);
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

void SorrelQuillonEditor::setAndFinishDragParameter (juce::RangedAudioParameter* parameter, float normalised)
{
    setParameterDuringDrag (parameter, normalised);

    if (parameter != nullptr)
        gestures.end (*parameter);
}

//==============================================================================
int SorrelQuillonEditor::bandAt (juce::Point<float> position) const
{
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
    return std::abs (display.getBandGain (band)) <= flatGainDb && display.getBandType (band) == QuillonEngine::bell && ! isAnchorBand (band);
}

int SorrelQuillonEditor::findDragDestinationBand (float mouseX) const
{
    BandPicking::Positions x {};

    for (int band = 0; band < QuillonEngine::numBands; ++band)
        x[static_cast<size_t> (band)] = mapping.freqToX (bandHz (band));

    return BandPicking::dragDestination (
        x, [this] (int band) { return isFreeBand (band); }, dragBand, mouseX);
}

void SorrelQuillonEditor::carryDragVisuals (int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= QuillonEngine::numBands || to >= QuillonEngine::numBands)
        return;

    markerRadius[static_cast<size_t> (to)] = markerRadius[static_cast<size_t> (from)];
    markerRadius[static_cast<size_t> (from)] = 2.0f;
    highlights.handOver (from, to);
}

int SorrelQuillonEditor::moveBandSettings (int from, int to)
{
    curveSnap = true;

    if (from < 0 || to < 0 || from >= QuillonEngine::numBands || to >= QuillonEngine::numBands || from == to)
        return from;

    const int step = to > from ? 1 : -1;
    int destination = to;

    while (destination >= 0 && destination < QuillonEngine::numBands && ! isFreeBand (destination))
        destination += step;

    if (destination < 0 || destination >= QuillonEngine::numBands)
        return from;

    const float gain = parameterValue (bandParameter (from, gainField), 0.0f);
    const float q = parameterValue (bandParameter (from, qField), ParameterLayout::defaultQ);
    const int type = juce::roundToInt (parameterValue (bandParameter (from, typeField), 0.0f));
    const float slope = parameterValue (bandParameter (from, slopeField), 0.0f);

    BandEdits::writeWithGesture (bandParameter (from, gainField), 0.0f);
    BandEdits::writeWithGesture (bandParameter (from, qField), ParameterLayout::defaultQ);
    BandEdits::writeWithGesture (bandParameter (from, typeField), static_cast<float> (QuillonEngine::bell));
    BandEdits::writeWithGesture (bandParameter (from, slopeField), 0.0f);
    BandEdits::writeWithGesture (bandParameter (destination, gainField), gain);
    BandEdits::writeWithGesture (bandParameter (destination, qField), q);
    BandEdits::writeWithGesture (bandParameter (destination, typeField), static_cast<float> (type));
    BandEdits::writeWithGesture (bandParameter (destination, slopeField), slope);

    auto& display = processor.getDisplayEngine();
    display.setBandFilterType (from, QuillonEngine::bell);
    display.setBandGain (from, 0.0f);
    display.setBandQ (from, ParameterLayout::defaultQ);
    display.setBandSlope (from, 0.0f);
    display.setBandFilterType (destination, type);
    display.setBandGain (destination, gain);
    display.setBandQ (destination, q);
    display.setBandSlope (destination, slope);

    for (auto& anchor : anchors)
        if (anchor == from)
            anchor = destination;

    repaintGraph();
    return destination;
}

//==============================================================================
void SorrelQuillonEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == &isoButton)
    {
        toggleIsolate();
        return;
    }

    if (event.eventComponent != this)
        return;

    const auto position = event.getPosition();
    const bool inHeader = layout.header.contains (position);
    const bool onLogo = inHeader && position.x < layout.header.getX() + headerMenuLogoWidth;

    if ((event.mods.isPopupMenu() && inHeader) || (event.mods.isLeftButtonDown() && onLogo))
    {
        showHeaderMenu();
        return;
    }

    const int band = bandAt (event.position);

    if (band < 0)
    {
        repaint();
        return;
    }

    if (event.mods.isPopupMenu())
    {
        writeParameter (processor.getParameterState().getParameter (ParameterLayout::Ids::selectedBand), static_cast<float> (band));
        showFilterTypeMenu (band);
        return;
    }

    startDrag (band, event.position.y);
}

void SorrelQuillonEditor::startDrag (int band, float mouseY)
{
    dragBand = originBand = band;
    hoverBand = -1;
    carryMarks.fill (false);
    dragStartY = mouseY;
    responseGenerationAtCarry = responseGenerationAtGainWrite = -1;
    gestures.endAll();
    updateVisualBandReadout();

    const auto& display = processor.getDisplayEngine();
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
        startCurveY = curveY >= 0.0f ? curveY : mouseY;
    }

    auto* selected = processor.getParameterState().getParameter (ParameterLayout::Ids::selectedBand);

    if (selected != nullptr)
        setParameterDuringDrag (selected, selected->convertTo0to1 (static_cast<float> (band)));

    repaintGraph();
}

void SorrelQuillonEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (event.eventComponent != this || dragBand < 0)
        return;

    if (! qDrag)
        tryInstantCut (event.position.y - dragStartY);

    if (qDrag)
        shapeQ (event, event.position.y - dragStartY);
    else
        shapeGain (event);

    auto& display = processor.getDisplayEngine();
    display.setBandGain (dragBand, qDrag ? parameterValue (bandParameter (dragBand, gainField), 0.0f) : dragGain);
    responseGenerationAtGainWrite = responses.getGeneration();
    repaintGraph();
}

bool SorrelQuillonEditor::tryInstantCut (float dy)
{
    auto& display = processor.getDisplayEngine();
    const double hz = bandHz (dragBand);

    if (dy <= instantCutPixels || display.getBandType (dragBand) != QuillonEngine::bell || std::abs (startGain) >= flatGainDb)
        return false;

    const int type = hz <= lowCutBelowHz ? QuillonEngine::lowCut : (hz >= highShelfAboveHz ? QuillonEngine::highShelf : -1);

    if (type < 0)
        return false;

    writeParameter (bandParameter (dragBand, typeField), static_cast<float> (type));
    writeParameter (bandParameter (dragBand, qField), cutQ);
    display.setBandFilterType (dragBand, type);
    display.setBandQ (dragBand, cutQ);

    if (type == QuillonEngine::lowCut)
    {
        // The same drag goes on shaping the cut's Q.
        writeParameter (bandParameter (dragBand, gainField), 0.0f);
        display.setBandGain (dragBand, 0.0f);
        qDrag = true;
        startQ = cutQ;
        dragStartY += dy;
    }

    updateVisualBandReadout();
    return true;
}

void SorrelQuillonEditor::shapeGain (const juce::MouseEvent& event)
{
    const auto plot = mapping.plot;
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

        if (responses.getGeneration() > responseGenerationAtGainWrite && std::abs (engineGain) > minGainForScale && std::abs (own) > minContributionForScale)
        {
            const auto ratio = static_cast<float> (own / engineGain);

            if (ratio > minGainScale && ratio < maxGainScale)
                gainScale = ratio;
        }

        dragGain = juce::jlimit (-maxGainDb, maxGainDb, static_cast<float> (mouseDb - (sum - own)) / gainScale);
    }
    else
    {
        dragGain = juce::jlimit (-maxGainDb, maxGainDb, startGain + (startCurveY - event.position.y) * static_cast<float> (GraphMapping::dbSpan) / plot.getHeight());
    }

    const int destination = findDragDestinationBand (event.position.x);

    if (destination < 0 || destination == dragBand)
    {
        if (auto* gain = bandParameter (dragBand, gainField))
            setParameterDuringDrag (gain, gain->convertTo0to1 (dragGain));

        return;
    }

    carryTo (destination, event.position.y);
    startGain = dragGain;
}

void SorrelQuillonEditor::shapeQ (const juce::MouseEvent& event, float dy)
{
    const float q = juce::jlimit (ParameterLayout::minQ, ParameterLayout::maxQ,
                                  startQ * std::pow (2.0f, qOctavesPerPlotHeight * dy / mapping.plot.getHeight()));
    const int destination = findDragDestinationBand (event.position.x);

    if (destination >= 0 && destination != dragBand)
    {
        carryTo (destination, event.position.y);
        startQ = q;
        return;
    }

    if (auto* parameter = bandParameter (dragBand, qField))
        setParameterDuringDrag (parameter, parameter->convertTo0to1 (q));

    processor.getDisplayEngine().setBandQ (dragBand, q);
}

void SorrelQuillonEditor::carryTo (int destination, float mouseY)
{
    const int from = dragBand;
    auto& display = processor.getDisplayEngine();
    const float q = parameterValue (bandParameter (from, qField), ParameterLayout::defaultQ);
    const int type = juce::roundToInt (parameterValue (bandParameter (from, typeField), 0.0f));
    const float slope = parameterValue (bandParameter (from, slopeField), 0.0f);
    const float gain = qDrag ? parameterValue (bandParameter (from, gainField), 0.0f) : dragGain;
    const float carriedQ = qDrag ? juce::jlimit (ParameterLayout::minQ, ParameterLayout::maxQ,
                                                 startQ * std::pow (2.0f, qOctavesPerPlotHeight * (mouseY - dragStartY) / mapping.plot.getHeight()))
                                 : q;

    const auto finish = [this] (juce::RangedAudioParameter* parameter, float value) {
        if (parameter != nullptr)
            setAndFinishDragParameter (parameter, parameter->convertTo0to1 (value));
    };
    const auto during = [this] (juce::RangedAudioParameter* parameter, float value) {
        if (parameter != nullptr)
            setParameterDuringDrag (parameter, parameter->convertTo0to1 (value));
    };

    finish (bandParameter (from, gainField), 0.0f);
    finish (bandParameter (from, qField), ParameterLayout::defaultQ);
    finish (bandParameter (from, typeField), static_cast<float> (QuillonEngine::bell));
    finish (bandParameter (from, slopeField), 0.0f);
    display.setBandFilterType (from, QuillonEngine::bell);
    display.setBandGain (from, 0.0f);
    display.setBandQ (from, ParameterLayout::defaultQ);
    display.setBandSlope (from, 0.0f);

    // The gesture goes on with whatever the mouse is shaping: gain, or Q for the cut types.
    if (qDrag)
    {
        during (bandParameter (destination, qField), carriedQ);
        finish (bandParameter (destination, gainField), gain);
    }
    else
    {
        during (bandParameter (destination, gainField), gain);
        finish (bandParameter (destination, qField), q);
    }

    finish (bandParameter (destination, typeField), static_cast<float> (type));
    finish (bandParameter (destination, slopeField), slope);
    display.setBandFilterType (destination, type);
    display.setBandGain (destination, gain);
    display.setBandQ (destination, qDrag ? carriedQ : q);
    display.setBandSlope (destination, slope);

    for (auto& anchor : anchors)
        if (anchor == from)
            anchor = destination;

    carryMarks[static_cast<size_t> (from)] = true;
    carryMarks[static_cast<size_t> (destination)] = false;
    carryDragVisuals (from, destination);
    dragBand = destination;
    updateVisualBandReadout();
    dragStartY = startCurveY = mouseY;
    ++carryGeneration;
    responseGenerationAtCarry = responses.getGeneration();

    if (auto* selected = processor.getParameterState().getParameter (ParameterLayout::Ids::selectedBand))
        setParameterDuringDrag (selected, selected->convertTo0to1 (static_cast<float> (destination)));
}

void SorrelQuillonEditor::mouseUp (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;

    finishDrag();
}

void SorrelQuillonEditor::finishDrag()
{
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

    if (wasDragging)
        clearNearZeroGains();

    repaintGraph();
    dragBand = -1;
    syncKnobsToSelectedBand();
    gestures.endAll();
    carryMarks.fill (false);
    qDrag = false;
}

void SorrelQuillonEditor::cancelGraphDrag()
{
    gestures.endAll();
    knobGesture = nullptr;
    hoverBand = dragBand = originBand = -1;
    carryMarks.fill (false);
    qDrag = false;
}

void SorrelQuillonEditor::clearNearZeroGains()
{
    auto& display = processor.getDisplayEngine();

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        const float gain = display.getBandGain (band);

        if (gain != 0.0f && std::abs (gain) < flatGainDb)
        {
            writeParameter (bandParameter (band, gainField), 0.0f);
            display.setBandGain (band, 0.0f);
        }
    }
}

//==============================================================================
void SorrelQuillonEditor::mouseMove (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;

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

    writeParameter (bandParameter (band, gainField), 0.0f);
    writeParameter (bandParameter (band, typeField), static_cast<float> (QuillonEngine::bell));
    writeParameter (processor.getParameterState().getParameter (ParameterLayout::Ids::selectedBand), static_cast<float> (band));

    // The second press has begun a drag on this band, which the tick leaves to the graph:
    // the drawn band is reset here, and the drag goes on from 0 dB.
    auto& display = processor.getDisplayEngine();
    display.setBandFilterType (band, QuillonEngine::bell);
    display.setBandGain (band, 0.0f);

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
    filterMenu.reset();
    const auto& display = processor.getDisplayEngine();
    filterMenu = std::make_unique<RadialFilterMenu> (display.getBandType (band), roundedFreqString (bandHz (band)) + " Hz", lookAndFeel);

    filterMenu->onPick = [this, band] (int type) {
        writeParameter (bandParameter (band, typeField), static_cast<float> (type));
        writeParameter (bandParameter (band, qField), defaultQForType (type));
        showParameterChanges();
        repaintGraph();
    };

    // The call comes from inside the menu's own handler, so it is deleted on the next turn.
    filterMenu->onDismiss = [weak = juce::Component::SafePointer<SorrelQuillonEditor> (this)] {
        juce::MessageManager::callAsync ([weak] {
            if (weak != nullptr && weak->filterMenu != nullptr && weak->filterMenu->isDismissed())
                weak->filterMenu.reset();
        });
    };

    const auto centre = juce::Point<int> (juce::roundToInt (mapping.freqToX (bandHz (band))), juce::roundToInt (mapping.dbToY (display.getBandGain (band))));
    auto bounds = juce::Rectangle<int> (filterMenuSize, filterMenuSize).withCentre (centre);
    bounds = bounds.constrainedWithin (getLocalBounds());
    filterMenu->setAlwaysOnTop (true);
    filterMenu->setBounds (bounds);
    addAndMakeVisible (*filterMenu);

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
    const bool isS = character == 's' || character == 'S' || code == 's' || code == 'S';
    return isS && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
}

bool SorrelQuillonEditor::keyStateChanged (bool)
{
    const bool down = juce::KeyPress::isKeyCurrentlyDown ('s') || juce::KeyPress::isKeyCurrentlyDown ('S');
    const bool toggles = down && ! sKeyLatch;
    handleIsolateKey (down);
    return toggles;
}

void SorrelQuillonEditor::handleIsolateKey (bool down)
{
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
