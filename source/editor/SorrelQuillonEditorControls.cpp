// The control panel: the four band knobs, MIX, ACTIVE, ISO, RESET, LIST and OVERLAY, their
// value texts, and the panel's backdrop.

#include "editor/SorrelQuillonEditor.h"

#include "dsp/FrequencyTable.h"
#include "editor/PaintSupport.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"
#include "processor/StateProperties.h"

using namespace PaintSupport;

namespace
{
// knobNames and knobTooltips are matched to bandKnobs, knobTitles and knobValues by position in
// setUpBandKnobs, so their order must follow the knob indices and each array needs at least
// bandKnobs.size() entries.
constexpr const char* knobNames[] = { "SELECT", "GAIN", "SLOPE", "Q" };
constexpr const char* knobTooltips[] = {
    "SELECT \xe2\x80\x94 Choose which of the 121 bands to edit",
    "GAIN \xe2\x80\x94 Boost or cut the selected band",
    "SLOPE \xe2\x80\x94 Bell shape: gentle bell to steep mesa",
    "Q \xe2\x80\x94 Bandwidth of the selected band (narrow to wide)",
};
// The gain knob spans -12 to +12 dB in 0.1 dB steps, with 0 dB as its double-click value.
constexpr double maxGainDb = 12.0, gainStepDb = 0.1;
// qMidTravel goes to setSkewFactorFromMidPoint, so a Q of 3.0 sits at half the knob's travel
// whatever minQ and maxQ are.
constexpr double slopeStep = 0.01, qStep = 0.001, qMidTravel = 3.0;
// syncKnobsToSelectedBand moves a knob only when the stored value differs by more than these;
// gain's 0.05 is half its 0.1 dB step and Q's 0.0005 half its 0.001 step, so a value already
// rounded to the knob's step is left alone.
constexpr float gainSyncTolerance = 0.05f, slopeSyncTolerance = 0.02f, qSyncTolerance = 0.0005f;
// Worked through updateValueReadouts: slope 0.5 reads round(12 + 84 × 0.5) = 54 dB/o, and slope
// 0.25 reads 33 dB/o.
constexpr int minSlopeDbPerOctave = 12, slopeSpanDbPerOctave = 84; // slope 0..1 reads 12..96 dB/o
// endKnobGesture waits this long before ending the host gesture, and a new turn within it cancels
// that end.
constexpr int knobRestMs = 400;                                    // turns of a knob closer than this are one gesture
const juce::Colour activeLabelColour { 0xFF8C8D95 };

// The tooltip texts are byte strings holding escape sequences, so they are read as UTF-8 rather
// than as plain ASCII.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

juce::Font medium (float height) { return juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (height); }

// The label ignores the mouse, together with its children, so presses reach whatever sits under
// it; the component ID tags its role, as in "knobTitle" or "knobValue".
void styleLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::Colour colour, const juce::String& id)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, colour);
    label.setComponentID (id);
    label.setInterceptsMouseClicks (false, false);
}

// Sets the background and text colour for both toggle states; several buttons pass transparent
// backgrounds for both states, so only their text changes with the state.
void styleTextButton (juce::TextButton& button, juce::Colour off, juce::Colour on, juce::Colour textOff, juce::Colour textOn)
{
    button.setColour (juce::TextButton::buttonColourId, off);
    button.setColour (juce::TextButton::buttonOnColourId, on);
    button.setColour (juce::TextButton::textColourOffId, textOff);
    button.setColour (juce::TextButton::textColourOnId, textOn);
}

// Any knob other than gain or Q maps to slope, selectKnob included, so callers pass only the three
// edit knobs.
BandController::Field knobField (SorrelQuillonEditor::BandKnob knob)
{
    return knob == SorrelQuillonEditor::gainKnob ? BandController::Field::gain
                                                 : (knob == SorrelQuillonEditor::qKnob ? BandController::Field::q : BandController::Field::slope);
}
} // namespace

//==============================================================================
void SorrelQuillonEditor::setUpBandKnobs()
{
    // Gives every band knob the same rotary style with no text box and a cached image, plus a
    // title label and an empty value label that the readout methods fill later.
    for (size_t i = 0; i < bandKnobs.size(); ++i)
    {
        auto& knob = bandKnobs[i];
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setBufferedToImage (true);
        knob.setTooltip (utf8 (knobTooltips[i]));
        styleLabel (knobTitles[i], knobNames[i], medium (11.5f), lookAndFeel.textColour, "knobTitle");
        styleLabel (knobValues[i], {}, regular (11.0f), lookAndFeel.textColour, "knobValue");
        addAndMakeVisible (knob);
        addAndMakeVisible (knobTitles[i]);
        addAndMakeVisible (knobValues[i]);
    }

    // The select knob moves in whole steps, one position per band index; the other knobs' ranges
    // are set in configureEditKnobs.
    bandKnobs[selectKnob].setRange (0.0, QuillonEngine::numBands - 1, 1.0);
}

void SorrelQuillonEditor::setUpButtons()
{
    const auto text = lookAndFeel.textColour;
    const auto clear = juce::Colours::transparentBlack;

    activeSwitch.setTooltip (utf8 ("ACTIVE \xe2\x80\x94 Switch the whole equalizer on or off"));
    addAndMakeVisible (activeSwitch);

    // ISO acts on the press, not on the click: the editor listens to its mouse.
    styleTextButton (isoButton, clear, clear, text.withAlpha (0.6f), text);
    isoButton.setTooltip (utf8 ("ISOLATE \xe2\x80\x94 Audition the selected band (toggle, or press S)"));
    // The editor itself receives the ISO button's mouse events, which is how it acts on the press.
    isoButton.addMouseListener (this, false);
    addAndMakeVisible (isoButton);

    styleTextButton (resetButton, clear, text.withAlpha (0.3f), text.withAlpha (0.6f), text);
    resetButton.setTooltip (utf8 ("RESET \xe2\x80\x94 Reset all bands to 0 dB"));
    resetButton.onClick = [this] { resetAllBands(); };
    addAndMakeVisible (resetButton);

    setUpHelpButton();
    setUpAbSwitch();

    styleTextButton (scaleButton, clear, clear, text.withAlpha (0.55f), text);
    scaleButton.getProperties().set ("wrenUtil", true);
    scaleButton.setTooltip (utf8 ("UI SCALE \xe2\x80\x94 Resize the whole interface (75\xe2\x80\x93"
                                  "200%)"));
    scaleButton.onClick = [this] { showScaleMenu(); };
    addAndMakeVisible (scaleButton);

    styleTextButton (overlayButton, clear, clear, text.withAlpha (0.6f), text);
    // The button flips its own toggle state before onClick runs, so overlayClicked reads the new
    // state.
    overlayButton.setClickingTogglesState (true);
    overlayButton.getProperties().set ("luskGlyph", "overlay");
    overlayButton.setTooltip (utf8 ("OVERLAY \xe2\x80\x94 Float the band knobs over a full-height graph"));
    // Takes the current overlayMode without sending a notification, so overlayClicked does not run
    // during set-up.
    overlayButton.setToggleState (overlayMode, juce::dontSendNotification);
    overlayButton.onClick = [this] { overlayClicked(); };
    addAndMakeVisible (overlayButton);

    // The band panel starts hidden and sits behind its siblings.
    addChildComponent (bandPanel);
    bandPanel.toBack();
}

void SorrelQuillonEditor::setUpListButton()
{
    const auto text = lookAndFeel.textColour;
    styleTextButton (listButton, juce::Colours::transparentBlack, juce::Colours::transparentBlack, text.withAlpha (0.6f), text);
    // As with OVERLAY, the click flips the toggle first, and listClicked reads it.
    listButton.setClickingTogglesState (true);
    listButton.setTooltip (utf8 ("LIST \xe2\x80\x94 Toggle the band list (Tab)"));
    listButton.onClick = [this] { listClicked(); };
    addAndMakeVisible (listButton);
}

void SorrelQuillonEditor::setUpMixKnob()
{
    mixKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    mixKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    mixKnob.setRange (0.0, 1.0, 0.01);
    // A double-click sets MIX to 1.0, the top of its range.
    mixKnob.setDoubleClickReturnValue (true, 1.0);
    mixKnob.setBufferedToImage (true);
    mixKnob.setTooltip (utf8 ("MIX \xe2\x80\x94 Dry/wet blend of the whole EQ"));
    styleLabel (mixTitle, "MIX", medium (9.0f), lookAndFeel.textColour, "knobTitle");
    styleLabel (mixValue, {}, regular (9.0f), lookAndFeel.textColour, "knobValue");
    addAndMakeVisible (mixKnob);
    addAndMakeVisible (mixTitle);
    addAndMakeVisible (mixValue);
}

// Each edit knob writes its value to the shown band through writeShownBand; the initial setValue
// calls send no notification, so nothing is written to a band during set-up.
void SorrelQuillonEditor::configureEditKnobs()
{
    auto& gain = bandKnobs[gainKnob];
    gain.setRange (-maxGainDb, maxGainDb, gainStepDb);
    gain.setValue (0.0, juce::dontSendNotification);
    gain.setDoubleClickReturnValue (true, 0.0);
    gain.onValueChange = [this] { writeShownBand (gainKnob, static_cast<float> (bandKnobs[gainKnob].getValue())); };

    auto& slope = bandKnobs[slopeKnob];
    slope.setRange (0.0, 1.0, slopeStep);
    slope.setValue (0.0, juce::dontSendNotification);
    slope.setDoubleClickReturnValue (true, 0.0);
    slope.onValueChange = [this] { writeShownBand (slopeKnob, static_cast<float> (bandKnobs[slopeKnob].getValue())); };

    auto& q = bandKnobs[qKnob];
    q.setRange (ParameterLayout::minQ, ParameterLayout::maxQ, qStep);
    q.setSkewFactorFromMidPoint (qMidTravel);
    q.setValue (ParameterLayout::defaultQ, juce::dontSendNotification);
    q.setDoubleClickReturnValue (true, ParameterLayout::defaultQ);
    q.onValueChange = [this] { writeShownBand (qKnob, static_cast<float> (bandKnobs[qKnob].getValue())); };

    // A drag, and each wheel step, come between a drag start and a drag end: the turn reaches
    // the host inside one gesture. While Q turns, the graph shades the band's bandwidth.
    for (auto knob : { gainKnob, slopeKnob, qKnob })
    {
        // A drag start opens a host gesture; for Q it also sets qKnobDragging, which the graph
        // reads to shade the bandwidth.
        bandKnobs[knob].onDragStart = [this, knob] {
            beginKnobGesture (knob);

            if (knob == qKnob)
            {
                qKnobDragging = true;
                repaintGraph();
            }
        };
        // A drag end only schedules the gesture's end, and for Q it clears the shading flag at
        // once.
        bandKnobs[knob].onDragEnd = [this, knob] {
            endKnobGesture();

            if (knob == qKnob)
            {
                qKnobDragging = false;
                repaintGraph();
            }
        };
    }

    // Only a turn by the user's hand carries a band; the host's automation only selects.
    auto& select = bandKnobs[selectKnob];
    // selectTurnedByHand holds only between a drag start and a drag end, so a value set by the
    // host or by code outside a drag leaves it false and selectKnobChanged then does not move
    // settings.
    select.onDragStart = [this] { selectTurnedByHand = true; };
    select.onDragEnd = [this] { selectTurnedByHand = false; };
    select.onValueChange = [this] { selectKnobChanged(); };
}

// Bumping the generation voids any end still waiting from endKnobGesture; a gesture held on a
// different parameter (another knob, or the same knob on another band) ends at once, and the new
// parameter's gesture then begins. With no parameter, no gesture is held afterwards.
void SorrelQuillonEditor::beginKnobGesture (BandKnob knob)
{
    ++knobGestureGeneration;
    auto* parameter = bands.parameter (getShownBand(), knobField (knob));

    if (knobGesture != nullptr && knobGesture != parameter)
        bands.getGestures().end (*std::exchange (knobGesture, nullptr));

    if (parameter != nullptr)
    {
        bands.getGestures().begin (*parameter); // a turn that follows the last one closely goes on with its gesture
        knobGesture = parameter;
    }
}

// Wheel steps 100 ms apart each call begin and end: every begin raises the generation, so only the
// callback of the last step finds a match and ends the gesture 400 ms after it. The weak reference
// drops the callback if the editor is gone by then.
void SorrelQuillonEditor::endKnobGesture()
{
    // Each wheel step starts and ends a turn of its own: the gesture ends once the knob has
    // rested a moment, so a burst of steps (or a drag) reaches the host as one gesture.
    juce::Timer::callAfterDelay (knobRestMs, [weak = juce::WeakReference<SorrelQuillonEditor> (this), generation = knobGestureGeneration] {
        if (weak == nullptr || weak->knobGestureGeneration != generation)
            return;

        // std::exchange clears the stored gesture first, so a parameter is ended only once.
        if (auto* parameter = std::exchange (weak->knobGesture, nullptr))
            weak->bands.getGestures().end (*parameter);
    });
}

//==============================================================================
void SorrelQuillonEditor::writeShownBand (BandKnob knob, float value)
{
    // Writes to whichever band is shown at the time of the change, then asks for a graph repaint.
    bands.set (getShownBand(), knobField (knob), value);
    repaintGraph();
}

void SorrelQuillonEditor::selectKnobChanged()
{
    auto& select = bandKnobs[selectKnob];
    // lastSelectValue is updated before any move, so a setValue made during the move compares
    // against the new value.
    const int now = static_cast<int> (select.getValue());
    const int before = lastSelectValue;
    lastSelectValue = now;

    const bool turnedByUser = selectTurnedByHand;
    // The bounds check keeps isShaped from seeing an out-of-range index, such as a lastSelectValue
    // that holds no band yet.
    const bool beforeShaped = before >= 0 && before < QuillonEngine::numBands && bands.isShaped (before);

    // Only a hand turn away from a shaped band carries that band's settings to the new position.
    if (turnedByUser && now != before && beforeShaped)
    {
        const int landed = moveBandSettings (before, now);

        // When moveBandSettings lands on a band other than the one turned to, the knob (silently),
        // lastSelectValue and the selection all follow the landed band.
        if (landed != now)
        {
            lastSelectValue = landed;
            select.setValue (landed, juce::dontSendNotification);

            bands.select (landed);
        }
    }

    // Syncing and the readout run on every change, whether or not settings moved.
    syncKnobsToSelectedBand();
    updateVisualBandReadout();
}

void SorrelQuillonEditor::syncKnobsToSelectedBand()
{
    const int band = getShownBand();
    // The pull sends no notification, so bringing a knob to the band's value never writes it back
    // through onValueChange.
    const auto pull = [] (juce::Slider& knob, float value, float tolerance) {
        if (std::abs (static_cast<float> (knob.getValue()) - value) > tolerance)
            knob.setValue (value, juce::dontSendNotification);
    };

    pull (bandKnobs[gainKnob], bands.parameterValue (band, BandController::Field::gain), gainSyncTolerance);
    pull (bandKnobs[slopeKnob], bands.parameterValue (band, BandController::Field::slope), slopeSyncTolerance);
    pull (bandKnobs[qKnob], bands.parameterValue (band, BandController::Field::q), qSyncTolerance);
}

// Setting the select knob without a notification keeps selectKnobChanged from running again; the
// value label shows the shown band's frequency, looked up by band index in the frequency table.
void SorrelQuillonEditor::updateVisualBandReadout()
{
    const int band = getShownBand();
    lastSelectValue = band;
    bandKnobs[selectKnob].setValue (band, juce::dontSendNotification);
    knobValues[selectKnob].setText (roundedFreqString (FrequencyTable::getBandTable()[static_cast<size_t> (band)].frequency) + " Hz",
                                    juce::dontSendNotification);
}

// Gain comes from the knob, while slope and Q come from the band's parameters; a snapshot equal to
// the last one shown skips every setText.
void SorrelQuillonEditor::updateValueReadouts()
{
    const int band = getShownBand();
    Readout now;
    now.band = band;
    now.gain = static_cast<float> (bandKnobs[gainKnob].getValue());
    now.slope = bands.parameterValue (band, BandController::Field::slope);
    now.q = bands.parameterValue (band, BandController::Field::q);
    now.mix = static_cast<float> (mixKnob.getValue());

    if (now == shownReadout)
        return;

    shownReadout = now;
    knobValues[gainKnob].setText (juce::String (now.gain, 1) + " dB", juce::dontSendNotification);
    knobValues[slopeKnob].setText (juce::String (juce::roundToInt (static_cast<float> (minSlopeDbPerOctave) + static_cast<float> (slopeSpanDbPerOctave) * now.slope)) + " dB/o",
                                   juce::dontSendNotification);
    knobValues[qKnob].setText (juce::String (now.q, 1), juce::dontSendNotification);
    // For example, a mix of 0.374 reads 37%.
    mixValue.setText (juce::String (juce::roundToInt (100.0f * now.mix)) + "%", juce::dontSendNotification);
}

// The band knobs and the list views take turns: the knobs hide while the list is shown, stripStyle
// picks the strip or the list, and the style switch appears only with the list outside overlay
// mode. Only the view being shown is refreshed.
void SorrelQuillonEditor::updateStripVisibility()
{
    for (size_t i = 0; i < bandKnobs.size(); ++i)
    {
        bandKnobs[i].setVisible (! listShown);
        knobTitles[i].setVisible (! listShown);
        knobValues[i].setVisible (! listShown);
    }

    bandStrip.setVisible (listShown && stripStyle);
    bandList.setVisible (listShown && ! stripStyle);
    viewStyleSwitch.setVisible (listShown && ! overlayMode);

    if (listShown && stripStyle)
        bandStrip.refreshNow();
    else if (listShown)
        bandList.refreshNow();
}

void SorrelQuillonEditor::setUpBandViews()
{
    // The generic lambda wires both views the same way, giving them the band controller, the
    // look-and-feel and the callbacks below.
    const auto wire = [this] (auto& view) {
        view.bands = &bands;
        view.lookAndFeel = &lookAndFeel;
        view.getSelectedBand = [this] { return getShownBand(); };
        view.onSelectBand = [this] (int band) {
            // Each press and wheel step in a view asks; only a change reaches the host.
            if (band == getShownBand())
                return;

            bands.select (band);
            repaintGraph();
        };
        view.onBandEdited = [this] (int) {
            // Setting -1 breaks the match with the responses' generation, so paintCurveLayer
            // renders the cached curve image again.
            curveImageGeneration = -1;
            repaintGraph();
        };
        // The band is selected only when it actually moved; the landed index is returned to the
        // view.
        view.moveBand = [this] (int from, int to) {
            const int landed = moveBandSettings (from, to);

            if (landed != from)
                bands.select (landed);

            curveImageGeneration = -1;
            repaintGraph();
            return landed;
        };
        addChildComponent (view);
    };

    wire (bandList);
    wire (bandStrip);

    // The stored view style defaults to true, the strip, when the state holds no such property.
    stripStyle = static_cast<bool> (processor.getParameterState().state.getProperty (StateProperties::bandViewStyle, true));
    viewStyleSwitch.setStripStyle (stripStyle);
    viewStyleSwitch.onToggle = [this] (bool strip) { viewStyleChosen (strip); };
    addChildComponent (viewStyleSwitch);
}

// Picking a style also opens the list if it was closed, and the style is stored in the parameter
// state.
void SorrelQuillonEditor::viewStyleChosen (bool strip)
{
    stripStyle = strip;
    processor.getParameterState().state.setProperty (StateProperties::bandViewStyle, strip, nullptr);

    if (! listShown)
    {
        listShown = true;
        listButton.setToggleState (true, juce::dontSendNotification);
    }

    updateStripVisibility();
    resized();
    // The repaint covers the band views' area plus a margin around it.
    repaint (layout.bandViews.expanded (24, 30));
}

//==============================================================================
void SorrelQuillonEditor::resetAllBands()
{
    bands.resetAll();
    // Resetting the bands also resets anchors to the strip's default bands.
    anchors = FrequencyTable::stripDefaultBands();
    repaint();
}

void SorrelQuillonEditor::listClicked()
{
    // The list and the overlay exclude each other: turning the list on in overlay mode turns the
    // overlay off, stores that in the state and marks the graph caches stale.
    if (overlayMode && listButton.getToggleState())
    {
        overlayMode = false;
        overlayButton.setToggleState (false, juce::dontSendNotification);
        processor.getParameterState().state.setProperty (StateProperties::luskOverlay, false, nullptr);
        markGraphCachesStale();
        repaint();
    }

    listShown = listButton.getToggleState();
    updateStripVisibility();
    resized();
    repaint();
}

void SorrelQuillonEditor::overlayClicked()
{
    // The mirror case of listClicked: turning the overlay on closes the list before the layout is
    // redone.
    const bool on = overlayButton.getToggleState();

    if (on && listShown)
    {
        listShown = false;
        listButton.setToggleState (false, juce::dontSendNotification);
        updateStripVisibility();
    }

    overlayMode = on;
    overlayButton.setToggleState (on, juce::dontSendNotification);
    processor.getParameterState().state.setProperty (StateProperties::luskOverlay, on, nullptr);
    markGraphCachesStale();
    resized();
    repaint();
}

void SorrelQuillonEditor::toggleIsolate()
{
    // The flipped latch is published to the processor's isolateRequested and mirrored on the ISO
    // button without a notification.
    isolateLatch = ! isolateLatch;
    processor.isolateRequested.store (isolateLatch);
    isoButton.setToggleState (isolateLatch, juce::dontSendNotification);
    repaint();
}

void SorrelQuillonEditor::repaintGraph()
{
    // The pacer is told that a frame is wanted, and only the plot's rectangle is repainted.
    pacer.requestRepaint();
    repaint (mapping.plot.getSmallestIntegerContainer());
}

//==============================================================================
void SorrelQuillonEditor::paintControlPanel (juce::Graphics& g)
{
    const auto& l = layout;
    g.setFont (lookAndFeel.luskLabelFont());

    // In overlay mode the panel draws only a footer hairline and the ACTIVE label to the right of
    // the switch; otherwise each panel section gets a rounded plate and the label sits under the
    // switch.
    if (overlayMode)
    {
        // Both values are clamped against small windows; for an 800 × 500 editor the hairline
        // starts at x 60, is 680 px long and lies at y 456.
        const int cw96 = std::max (0, getWidth() - 96);
        const int footerTop = getHeight() - std::min (getHeight(), 44);
        g.setColour (white.withAlpha (0.09f));
        g.fillRect (60, footerTop, cw96 - 24, 1);
        g.setColour (activeLabelColour);
        g.drawText ("ACTIVE", juce::Rectangle<int> (l.active.getRight() + 6, l.active.getCentreY() - 6, 50, 12), juce::Justification::centredLeft, false);
        return;
    }

    for (const auto& section : l.panelSections)
    {
        // Insetting by half a pixel places the 1 px outline on pixel centres.
        const auto box = section.toFloat().reduced (0.5f);
        g.setColour (white.withAlpha (0.018f));
        g.fillRoundedRectangle (box, 6.0f);
        g.setColour (white.withAlpha (0.09f));
        g.drawRoundedRectangle (box, 6.0f, 1.0f);
    }

    g.setColour (activeLabelColour);
    g.drawText ("ACTIVE", juce::Rectangle<int> (l.active.getCentreX() - 30, l.active.getBottom() + 5, 60, 12), juce::Justification::centred, false);
}
