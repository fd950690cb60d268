/*
 * Builds and drives the editor's control strip: four band knobs, the mix knob, the active switch
 * and the utility buttons. SELECT, MIX and ACTIVE are bound straight to parameters through
 * attachments. GAIN, SLOPE and Q write to BandController's shown band, wrapped in host gestures
 * that close only after the knob has rested. The knobs are pulled back to the shown band's
 * parameter values whenever the selection changes. setLayout places every child from an
 * EditorLayout, and updateValueReadouts rewrites the value labels only when a shown value has
 * changed.
 */
#include "editor/panels/ControlPanel.h"

#include "dsp/FrequencyTable.h"
#include "editor/PaintSupport.h"
#include "editor/graph/GraphMapping.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"

using namespace PaintSupport;

namespace
{
constexpr const char* knobNames[] = { "SELECT", "GAIN", "SLOPE", "Q" };
constexpr const char* knobTooltips[] = {
    "SELECT \xe2\x80\x94 Choose which of the 121 bands to edit",
    "GAIN \xe2\x80\x94 Boost or cut the selected band",
    "SLOPE \xe2\x80\x94 Bell shape: gentle bell to steep mesa",
    "Q \xe2\x80\x94 Bandwidth of the selected band (narrow to wide)",
};
constexpr double maxGainDb = 12.0, gainStepDb = 0.1;
constexpr double slopeStep = 0.01, qStep = 0.001, qMidTravel = 3.0;
// A knob already within this distance of its parameter's value is not moved by
// syncKnobsToShownBand.
constexpr float gainSyncTolerance = 0.05f, slopeSyncTolerance = 0.02f, qSyncTolerance = 0.0005f;
constexpr int minSlopeDbPerOctave = 12, slopeSpanDbPerOctave = 84; // slope 0..1 reads 12..96 dB/o
constexpr int knobRestMs = 400;                                    // turns of a knob closer than this are one gesture
const juce::Colour activeLabelColour { 0xFF8C8D95 };
constexpr const char* abTooltip = "A/B \xe2\x80\x94 Two setting slots. Click the other letter to switch (current edits are kept). "
                                  "Right-click: copy current to the other slot";

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

juce::Font medium (float height) { return juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (height); }

void styleLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::Colour colour, const juce::String& id)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, colour);
    label.setComponentID (id);
    label.setInterceptsMouseClicks (false, false);
}

void styleTextButton (juce::TextButton& button, juce::Colour off, juce::Colour on, juce::Colour textOff, juce::Colour textOn)
{
    button.setColour (juce::TextButton::buttonColourId, off);
    button.setColour (juce::TextButton::buttonOnColourId, on);
    button.setColour (juce::TextButton::textColourOffId, textOff);
    button.setColour (juce::TextButton::textColourOnId, textOn);
}

// Any knob other than GAIN and Q maps to slope. Callers here pass only GAIN, SLOPE or Q.
BandController::Field knobField (ControlPanel::BandKnob knob)
{
    return knob == ControlPanel::gainKnob ? BandController::Field::gain
                                          : (knob == ControlPanel::qKnob ? BandController::Field::q : BandController::Field::slope);
}
} // namespace

ControlPanel::ControlPanel (SorrelQuillonProcessor& p, BandController& b, QuillonLookAndFeel& l) : processor (p), bands (b), lookAndFeel (l)
{
    // The panel itself takes no clicks; only its children do.
    setInterceptsMouseClicks (false, true);
    addChildComponent (bandPanel);
    setUpBandKnobs();
    setUpButtons();
    setUpMixKnob();

    const auto text = lookAndFeel.textColour;
    styleTextButton (listButton, juce::Colours::transparentBlack, juce::Colours::transparentBlack, text.withAlpha (0.6f), text);
    listButton.setClickingTogglesState (true);
    listButton.setTooltip (utf8 ("LIST \xe2\x80\x94 Toggle the band list (Tab)"));
    addAndMakeVisible (listButton);

    auto& parameters = processor.getParameterState();
    auto* undo = parameters.undoManager;

    // Each attachment is made only when the parameter exists. Without the parameter, that control
    // stays unbound.
    if (auto* select = parameters.getParameter (ParameterLayout::Ids::selectedBand))
        selectAttachment = std::make_unique<juce::SliderParameterAttachment> (*select, bandKnobs[selectKnob], undo);

    if (auto* mix = parameters.getParameter (ParameterLayout::Ids::mix))
        mixAttachment = std::make_unique<juce::SliderParameterAttachment> (*mix, mixKnob, undo);

    if (auto* active = parameters.getParameter (ParameterLayout::Ids::active))
        activeAttachment = std::make_unique<juce::ButtonParameterAttachment> (*active, activeSwitch, undo);

    // Seeded before configureEditKnobs sets the SELECT callback, so the first change has a band to
    // compare with.
    lastSelectValue = static_cast<int> (bandKnobs[selectKnob].getValue());
    configureEditKnobs();
}

ControlPanel::~ControlPanel()
{
    // Closing the editor never leaves a band soloed.
    if (isolateLatch)
        processor.isolateRequested.store (false);

    // A knob destroyed under the hand reports the end of its drag; by then the panel is gone.
    for (auto& knob : bandKnobs)
        knob.onDragStart = knob.onDragEnd = knob.onValueChange = nullptr;

    // Undoes the addMouseListener call made in setUpButtons.
    isoButton.removeMouseListener (this);
}

void ControlPanel::setLayout (const EditorLayout& l, bool overlay)
{
    layout = l;
    overlayMode = overlay;

    for (size_t i = 0; i < bandKnobs.size(); ++i)
    {
        // layout.knobs is indexed in the same order as bandKnobs: SELECT, GAIN, SLOPE, Q.
        const auto& slot = layout.knobs[i];
        knobTitles[i].setBounds (slot.title);
        bandKnobs[i].setBounds (slot.knob);
        knobValues[i].setBounds (slot.value);
    }

    activeSwitch.setBounds (layout.active);
    isoButton.setBounds (layout.iso);
    resetButton.setBounds (layout.reset);
    listButton.setBounds (layout.list);
    scaleButton.setBounds (layout.scale);
    overlayButton.setBounds (layout.overlayButton);
    mixTitle.setBounds (layout.mixTitle);
    mixKnob.setBounds (layout.mixKnob);
    mixValue.setBounds (layout.mixValue);
    bandPanel.setBounds (layout.bandPanel);
    bandPanel.setVisible (layout.bandPanelVisible);
    helpButton.setBounds (layout.help);
    abSwitch.setBounds (layout.abSwitch);
}

void ControlPanel::setKnobsVisible (bool visible)
{
    for (size_t i = 0; i < bandKnobs.size(); ++i)
    {
        bandKnobs[i].setVisible (visible);
        knobTitles[i].setVisible (visible);
        knobValues[i].setVisible (visible);
    }
}

void ControlPanel::notifyShading()
{
    if (onShadingChanged)
        onShadingChanged();
}

void ControlPanel::mouseDown (const juce::MouseEvent& event)
{
    // ISO acts on the press, not on the click.
    if (event.eventComponent == &isoButton)
        toggleIsolate();
}

//==============================================================================
void ControlPanel::setUpBandKnobs()
{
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

    // A step of 1 keeps the SELECT value a whole band index from 0 to numBands - 1.
    bandKnobs[selectKnob].setRange (0.0, QuillonEngine::numBands - 1, 1.0);
}

void ControlPanel::setUpButtons()
{
    const auto text = lookAndFeel.textColour;
    const auto clear = juce::Colours::transparentBlack;

    activeSwitch.setTooltip (utf8 ("ACTIVE \xe2\x80\x94 Switch the whole equalizer on or off"));
    addAndMakeVisible (activeSwitch);

    // ISO acts on the press, not on the click: the panel listens to its mouse.
    styleTextButton (isoButton, clear, clear, text.withAlpha (0.6f), text);
    isoButton.setTooltip (utf8 ("ISOLATE \xe2\x80\x94 Audition the selected band (toggle, or press S)"));
    isoButton.addMouseListener (this, false);
    addAndMakeVisible (isoButton);

    styleTextButton (resetButton, clear, text.withAlpha (0.3f), text.withAlpha (0.6f), text);
    resetButton.setTooltip (utf8 ("RESET \xe2\x80\x94 Reset all bands to 0 dB"));
    addAndMakeVisible (resetButton);

    helpButton.setColour (juce::TextButton::buttonColourId, clear);
    helpButton.setColour (juce::TextButton::buttonOnColourId, clear);
    helpButton.setColour (juce::TextButton::textColourOffId, text.withAlpha (0.55f));
    helpButton.setColour (juce::TextButton::textColourOnId, text);
    helpButton.getProperties().set ("wrenUtil", true);
    helpButton.setClickingTogglesState (true);
    helpButton.setTooltip (utf8 ("HOVER HELP \xe2\x80\x94 While lit, hover any control to see what it does"));
    addAndMakeVisible (helpButton);

    abSwitch.setLookAndFeelPointer (&lookAndFeel);
    abSwitch.setTooltip (utf8 (abTooltip));
    addAndMakeVisible (abSwitch);

    styleTextButton (scaleButton, clear, clear, text.withAlpha (0.55f), text);
    scaleButton.getProperties().set ("wrenUtil", true);
    scaleButton.setTooltip (utf8 ("UI SCALE \xe2\x80\x94 Resize the whole interface (75\xe2\x80\x93"
                                  "200%)"));
    addAndMakeVisible (scaleButton);

    styleTextButton (overlayButton, clear, clear, text.withAlpha (0.6f), text);
    overlayButton.setClickingTogglesState (true);
    overlayButton.getProperties().set ("luskGlyph", "overlay");
    overlayButton.setTooltip (utf8 ("OVERLAY \xe2\x80\x94 Float the band knobs over a full-height graph"));
    addAndMakeVisible (overlayButton);
}

void ControlPanel::setUpMixKnob()
{
    mixKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    mixKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    mixKnob.setRange (0.0, 1.0, 0.01);
    // A double-click returns the mix to 1.0, shown as 100%.
    mixKnob.setDoubleClickReturnValue (true, 1.0);
    mixKnob.setBufferedToImage (true);
    mixKnob.setTooltip (utf8 ("MIX \xe2\x80\x94 Dry/wet blend of the whole EQ"));
    styleLabel (mixTitle, "MIX", medium (9.0f), lookAndFeel.textColour, "knobTitle");
    styleLabel (mixValue, {}, regular (9.0f), lookAndFeel.textColour, "knobValue");
    addAndMakeVisible (mixKnob);
    addAndMakeVisible (mixTitle);
    addAndMakeVisible (mixValue);
}

void ControlPanel::configureEditKnobs()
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
    // Half of the knob's travel lands on Q 3, which gives the lower Q values more of the turn.
    q.setSkewFactorFromMidPoint (qMidTravel);
    q.setValue (ParameterLayout::defaultQ, juce::dontSendNotification);
    q.setDoubleClickReturnValue (true, ParameterLayout::defaultQ);
    q.onValueChange = [this] { writeShownBand (qKnob, static_cast<float> (bandKnobs[qKnob].getValue())); };

    // A drag, and each wheel step, come between a drag start and a drag end: the turn reaches
    // the host inside one gesture. While Q turns, the graph shades the band's bandwidth.
    for (auto knob : { gainKnob, slopeKnob, qKnob })
    {
        bandKnobs[knob].onDragStart = [this, knob] {
            beginKnobGesture (knob);

            // Only the Q knob raises the flag that the graph reads for bandwidth shading, and
            // reports the change.
            if (knob == qKnob)
            {
                qKnobDragging = true;
                notifyShading();
            }
        };
        bandKnobs[knob].onDragEnd = [this, knob] {
            endKnobGesture();

            if (knob == qKnob)
            {
                qKnobDragging = false;
                notifyShading();
            }
        };
    }

    // Only a turn by the user's hand carries a band; the host's automation only selects.
    auto& select = bandKnobs[selectKnob];
    // The flag is true only between a hand drag's start and end. Value changes from automation or
    // from code see it as false.
    select.onDragStart = [this] { selectTurnedByHand = true; };
    select.onDragEnd = [this] { selectTurnedByHand = false; };
    select.onValueChange = [this] { selectKnobChanged(); };
}

void ControlPanel::beginKnobGesture (BandKnob knob)
{
    // Bumping the generation voids any end still pending from an earlier turn, so a gesture
    // already open carries on.
    ++knobGestureGeneration;
    auto* parameter = bands.parameter (bands.shownBand(), knobField (knob));

    // A gesture open on a different parameter, such as another band or field, is ended before the
    // new one begins.
    if (knobGesture != nullptr && knobGesture != parameter)
        bands.getGestures().end (*std::exchange (knobGesture, nullptr));

    if (parameter != nullptr)
    {
        bands.getGestures().begin (*parameter); // a turn that follows the last one closely goes on with its gesture
        knobGesture = parameter;
    }
}

void ControlPanel::endKnobGesture()
{
    // Each wheel step starts and ends a turn of its own: the gesture ends once the knob has
    // rested a moment, so a burst of steps (or a drag) reaches the host as one gesture.
    juce::Timer::callAfterDelay (knobRestMs, [weak = juce::WeakReference<ControlPanel> (this), generation = knobGestureGeneration] {
        // Example: wheel steps at 0, 100 and 200 ms each schedule an end. Only the one from the
        // 200 ms step still matches the generation, so the gesture ends at about 600 ms. A panel
        // already destroyed reads as null, and the callback does nothing.
        if (weak == nullptr || weak->knobGestureGeneration != generation)
            return;

        if (auto* parameter = std::exchange (weak->knobGesture, nullptr))
            weak->bands.getGestures().end (*parameter);
    });
}

void ControlPanel::writeShownBand (BandKnob knob, float value)
{
    // The value goes to the shown band, taken from BandController at the moment of writing.
    bands.set (bands.shownBand(), knobField (knob), value);

    if (onBandEdited)
        onBandEdited();
}

void ControlPanel::selectKnobChanged()
{
    auto& select = bandKnobs[selectKnob];
    const int now = static_cast<int> (select.getValue());
    const int before = lastSelectValue;
    lastSelectValue = now;

    const bool turnedByUser = selectTurnedByHand;
    const bool beforeShaped = before >= 0 && before < QuillonEngine::numBands && bands.isShaped (before);

    if (turnedByUser && now != before && beforeShaped)
    {
        // Only a hand turn away from a shaped band asks moveBand to carry it. moveBand returns
        // where the band landed. With no moveBand, landed is the old band, so the knob snaps back
        // to it.
        const int landed = moveBand != nullptr ? moveBand (before, now) : before;

        // Example: a drag from 40 to 45 where moveBand returns 44 sets the knob to 44 without
        // notification and selects band 44.
        if (landed != now)
        {
            lastSelectValue = landed;
            select.setValue (landed, juce::dontSendNotification);

            bands.select (landed);
        }
    }

    // Runs on every SELECT change, including automation, so the edit knobs and the frequency label
    // always follow the shown band.
    syncKnobsToShownBand();
    showShownBand();
}

void ControlPanel::syncKnobsToShownBand()
{
    const int band = bands.shownBand();
    const auto pull = [] (juce::Slider& knob, float value, float tolerance) {
        // Set without notification, so pulling a knob never writes back into the band.
        if (std::abs (static_cast<float> (knob.getValue()) - value) > tolerance)
            knob.setValue (value, juce::dontSendNotification);
    };

    pull (bandKnobs[gainKnob], bands.parameterValue (band, BandController::Field::gain), gainSyncTolerance);
    pull (bandKnobs[slopeKnob], bands.parameterValue (band, BandController::Field::slope), slopeSyncTolerance);
    pull (bandKnobs[qKnob], bands.parameterValue (band, BandController::Field::q), qSyncTolerance);
}

void ControlPanel::showShownBand()
{
    const int band = bands.shownBand();
    lastSelectValue = band;
    // Without notification, so following the shown band does not call selectKnobChanged again.
    bandKnobs[selectKnob].setValue (band, juce::dontSendNotification);
    knobValues[selectKnob].setText (GraphMapping::roundedFreqString (FrequencyTable::getBandTable()[static_cast<size_t> (band)].frequency) + " Hz",
                                    juce::dontSendNotification);
}

void ControlPanel::updateValueReadouts()
{
    const int band = bands.shownBand();
    Readout now;
    now.band = band;
    now.gain = static_cast<float> (bandKnobs[gainKnob].getValue());
    // Gain is read from its knob, but slope and Q come from the band's parameters.
    now.slope = bands.parameterValue (band, BandController::Field::slope);
    now.q = bands.parameterValue (band, BandController::Field::q);
    now.mix = static_cast<float> (mixKnob.getValue());

    // Nothing is relabelled while every shown value is equal to the last one.
    if (now == shownReadout)
        return;

    shownReadout = now;
    knobValues[gainKnob].setText (juce::String (now.gain, 1) + " dB", juce::dontSendNotification);
    // Slope maps linearly: 0.5 reads 12 + 84 * 0.5 = 54 dB/o.
    knobValues[slopeKnob].setText (juce::String (juce::roundToInt (static_cast<float> (minSlopeDbPerOctave) + static_cast<float> (slopeSpanDbPerOctave) * now.slope)) + " dB/o",
                                   juce::dontSendNotification);
    knobValues[qKnob].setText (juce::String (now.q, 1), juce::dontSendNotification);
    // A mix of 0.37 reads 37%.
    mixValue.setText (juce::String (juce::roundToInt (100.0f * now.mix)) + "%", juce::dontSendNotification);
}

void ControlPanel::toggleIsolate()
{
    isolateLatch = ! isolateLatch;
    // The processor reads the latched flag. The button is set without notification, so setting it
    // does not come back here as a click.
    processor.isolateRequested.store (isolateLatch);
    isoButton.setToggleState (isolateLatch, juce::dontSendNotification);
    notifyShading();
    repaint();
}

void ControlPanel::paint (juce::Graphics& g)
{
    const auto& l = layout;

    // Only the part below the graph area is drawn here; a repaint that does not reach it returns
    // at once.
    if (! g.clipRegionIntersects (getLocalBounds().withTop (l.graphArea.getBottom())))
        return;

    g.setFont (lookAndFeel.luskLabelFont());

    if (overlayMode)
    {
        const int cw96 = std::max (0, getWidth() - 96);
        // The footer line sits 44 px above the bottom, or at the top when the panel is shorter
        // than 44 px. It starts at x 60 and is width - 120 px long.
        const int footerTop = getHeight() - std::min (getHeight(), 44);
        g.setColour (white.withAlpha (0.09f));
        g.fillRect (60, footerTop, cw96 - 24, 1);
        g.setColour (activeLabelColour);
        // In overlay mode the ACTIVE label sits to the right of the switch, and the section boxes
        // are not drawn.
        g.drawText ("ACTIVE", juce::Rectangle<int> (l.active.getRight() + 6, l.active.getCentreY() - 6, 50, 12), juce::Justification::centredLeft, false);
        return;
    }

    for (const auto& section : l.panelSections)
    {
        // Each section is inset by half a pixel so its 1 px outline lands on whole pixels.
        const auto box = section.toFloat().reduced (0.5f);
        g.setColour (white.withAlpha (0.018f));
        g.fillRoundedRectangle (box, 6.0f);
        g.setColour (white.withAlpha (0.09f));
        g.drawRoundedRectangle (box, 6.0f, 1.0f);
    }

    g.setColour (activeLabelColour);
    // Outside overlay mode the label is centred under the switch.
    g.drawText ("ACTIVE", juce::Rectangle<int> (l.active.getCentreX() - 30, l.active.getBottom() + 5, 60, 12), juce::Justification::centred, false);
}
