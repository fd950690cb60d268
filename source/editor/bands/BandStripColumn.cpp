/*
 * Implements one column of the band strip: a type selector on top and four rotary knobs, for gain,
 * frequency, Q and slope, in a two-by-two grid below. Knob changes are written to the owner's
 * BandController by knobChanged. Dragging gain, Q or slope opens a host gesture in beginDrag that
 * endDrag closes, while the frequency knob moves the whole band to another slot through moveBand.
 * refreshFrom pushes controller values into the knobs under the updating flag, so those
 * programmatic changes are not written back, and it leaves alone any knob being held. The owner's
 * dragging flag is set during a drag, and refreshNow runs when the drag ends.
 */
#include "editor/bands/BandStripColumn.h"

#include "dsp/QuillonEngine.h"
#include "editor/bands/BandEdits.h"
#include "lookandfeel/QuillonLookAndFeel.h"
#include "processor/ParameterLayout.h"

namespace
{
constexpr int knobBlockHeight = 142; // two 69 px cells and a 4 px gap
constexpr int cellHeight = 69, cellGap = 4;
constexpr int maxCaptionHeight = 8, maxValueHeight = 11;
constexpr int knobSize = 50;
constexpr int maxTypeHeight = 15;
// Drag distance in pixels for the whole range, so crossing the band table takes 620 px and
// crossing the slope steps takes 220 px.
constexpr int frequencyDragPixels = 620, slopeDragPixels = 220;
constexpr int slopeSteps = 9;
// Through the skew, qMidPoint places Q 2 at the centre of the knob's travel.
constexpr double maxGainDb = 12.0, gainInterval = 0.01, qInterval = 0.001, qMidPoint = 2.0;

/** A cell's caption on top, value text at the bottom, knob centred between them. */
void layOutCell (int x, int y, int width, int height, juce::Rectangle<int>& caption, juce::Rectangle<int>& value, juce::Rectangle<int>& knob)
{
    // The caption takes up to 8 px and the value up to 11 px; the knob is centred in the space
    // left between them. Example: a height of 69 gives caption 8, value 11 and a space of 50,
    // which the 50 px knob fills exactly.
    const int captionHeight = std::min (height, maxCaptionHeight);
    const int valueHeight = std::max (0, std::min (height - captionHeight, maxValueHeight));
    caption = { x, y, width, captionHeight };
    value = { x, y + height - valueHeight, width, valueHeight };
    const int space = height - captionHeight - valueHeight;
    knob = { x + (width - knobSize) / 2, y + captionHeight + (space - knobSize) / 2, knobSize, knobSize };
}
} // namespace

BandStripView::Column::Layout BandStripView::Column::layoutFor (int w, int h)
{
    Layout l;
    // A 4 px margin on each side, and the type row is at most 15 px high below a 3 px top margin.
    const int iw = std::max (0, w - 8);
    const int th = std::min (std::max (0, h - 6), maxTypeHeight);
    l.typeSelector = { 4, 3, iw, th };

    // a is the height left under the selector. The margin centres the 142 px knob block in it and
    // is clamped to 0 when the column is too short. Example: h 200 gives a = 194 - 15 = 179,
    // margin 18, and a becomes 161.
    int a = std::max (0, h - 6) - th;
    const int margin = juce::jlimit (0, std::max (0, a), (a - knobBlockHeight) / 2);
    a -= margin;

    // The right half gets the odd pixel when the inner width is odd.
    const int leftX = 4, leftW = iw / 2, rightX = 4 + iw / 2, rightW = iw - iw / 2;
    const int y1 = th + margin + 3;
    // The top row gets up to 69 px, and the gap and bottom row get what remains, so a short column
    // shrinks the bottom row first. With a = 161: c1 is 69, the gap is 4 and c2 is 69.
    const int c1 = std::min (a, cellHeight);
    const int gap = std::min (cellGap, std::max (0, a - c1));
    const int y2 = y1 + c1 + gap;
    const int c2 = std::min (std::max (0, a - c1 - gap), cellHeight);

    layOutCell (leftX, y1, leftW, c1, l.gainCaption, l.gainValue, l.gainKnob);
    layOutCell (rightX, y1, rightW, c1, l.frequencyCaption, l.frequencyValue, l.frequencyKnob);
    layOutCell (leftX, y2, leftW, c2, l.qCaption, l.qValue, l.qKnob);
    layOutCell (rightX, y2, rightW, c2, l.slopeCaption, l.slopeValue, l.slopeKnob);
    return l;
}

BandStripView::Column::Column (BandStripView& o) : owner (o)
{
    for (auto& knob : knobs)
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setBufferedToImage (true);
        addAndMakeVisible (knob);
    }

    // The gain knob covers plus or minus 12 dB in 0.01 dB steps.
    knobs[gain].setNormalisableRange ({ -maxGainDb, maxGainDb, gainInterval });
    juce::NormalisableRange<double> qRange (ParameterLayout::minQ, ParameterLayout::maxQ, qInterval);
    qRange.setSkewForCentre (qMidPoint);
    knobs[q].setNormalisableRange (qRange);
    // The frequency knob shows the band index in whole steps across the band table.
    knobs[frequency].setNormalisableRange ({ 0.0, QuillonEngine::numBands - 1.0, 1.0 });
    knobs[frequency].setMouseDragSensitivity (frequencyDragPixels);
    // The slope knob counts steps 0 to 9; knobChanged divides by 9 to get the stored slope.
    knobs[slope].setNormalisableRange ({ 0.0, static_cast<double> (slopeSteps), 1.0 });
    knobs[slope].setMouseDragSensitivity (slopeDragPixels);

    for (int k = gain; k <= slope; ++k)
    {
        auto& knob = knobs[static_cast<size_t> (k)];
        knob.addMouseListener (this, false); // a press on a knob is a press in the column
        const auto which = static_cast<Knob> (k);
        knob.onValueChange = [this, which] { knobChanged (which); };
        knob.onDragStart = [this, which] { beginDrag (which); };
        knob.onDragEnd = [this] { endDrag(); };
    }
}

BandStripView::Column::~Column()
{
    // Closes any host gesture still open when the column is destroyed.
    endGesture();

    // A knob destroyed under the hand reports the end of its drag, which would refresh the
    // strip that is being taken down.
    for (auto& knob : knobs)
        knob.onDragStart = knob.onDragEnd = knob.onValueChange = nullptr;
}

void BandStripView::Column::endGesture()
{
    // Emptying the optional first means a second call ends nothing.
    if (const auto field = std::exchange (gestureField, std::nullopt); field.has_value() && owner.bands != nullptr)
        owner.bands->endGesture (gestureBand, *field);
}

void BandStripView::Column::refreshFrom (const BandController::Band& v, bool selected)
{
    const float gainDb = v.gainDb, bandQ = v.q, bandSlope = v.slope;
    const int type = v.type;

    // Returns early when no value, the band index or the selection has changed; NaN always
    // compares as different. The band index is part of the check because the frequency knob shows
    // it.
    if (gainDb == paintedGain && bandQ == paintedQ && bandSlope == paintedSlope && type == paintedType && band == paintedBand && selected == paintedSelected)
        return;

    paintedGain = gainDb;
    paintedQ = bandQ;
    paintedSlope = bandSlope;
    paintedType = type;
    paintedBand = band;
    paintedSelected = selected;

    // A knob under the user's hand is never moved by the refresh.
    const juce::ScopedValueSetter<bool> quiet (updating, true);
    // A knob the user is holding keeps its own value while the others follow the controller.
    const auto pull = [] (juce::Slider& knob, double value) {
        if (! knob.isMouseButtonDown())
            knob.setValue (value, juce::dontSendNotification);
    };
    pull (knobs[gain], gainDb);
    pull (knobs[q], bandQ);
    // A slope in 0..1 becomes a step, so 4/9 gives round(4.0) = 4, clamped to 0..9.
    pull (knobs[slope], juce::jlimit (0, slopeSteps, juce::roundToInt (static_cast<float> (slopeSteps) * bandSlope)));
    pull (knobs[frequency], band);
    repaint();
}

void BandStripView::Column::beginDrag (Knob knob)
{
    owner.setDragging (true);

    // Ends any leftover gesture before opening a new one, so every begin is paired with an end.
    endGesture();

    // The FREQ knob moves whole bands; those writes carry their own gestures.
    if (knob != frequency && owner.bands != nullptr && band >= 0)
    {
        // Maps the knob to the controller field that the gesture covers.
        gestureField = knob == gain ? BandController::Field::gain : (knob == q ? BandController::Field::q : BandController::Field::slope);
        gestureBand = band;
        owner.bands->beginGesture (band, *gestureField);
    }
}

void BandStripView::Column::endDrag()
{
    // Closes the gesture first, then clears dragging and runs the refresh that was held back.
    endGesture();

    owner.setDragging (false);
    owner.refreshNow();
}

void BandStripView::Column::knobChanged (Knob knob)
{
    // updating is true while refreshFrom sets knobs, so those changes are not written back to the
    // controller.
    if (updating || band < 0 || owner.bands == nullptr)
        return;

    // Inside a drag's open gesture the write belongs to it; a wheel or key step gets one of its own.
    auto& bands = *owner.bands;
    const auto value = static_cast<float> (knobs[static_cast<size_t> (knob)].getValue());

    switch (knob)
    {
        case gain:
            bands.set (band, BandController::Field::gain, value);
            break;
        case q:
            bands.set (band, BandController::Field::q, value);
            break;
        case slope:
            // The knob holds a step from 0 to 9; the stored slope is step / 9, so 6 gives about
            // 0.667.
            bands.set (band, BandController::Field::slope, value / static_cast<float> (slopeSteps));
            break;
        case frequency:
        {
            const int target = juce::jlimit (0, QuillonEngine::numBands - 1, juce::roundToInt (value));

            if (target != band && owner.moveBand != nullptr)
            {
                // moveBand returns the slot where the band actually landed, which may differ from
                // the target.
                const int landed = owner.moveBand (band, target);

                if (landed != band)
                {
                    // The column follows the band it moved, so later edits reach it.
                    setBand (landed);
                    const juce::ScopedValueSetter<bool> quiet (updating, true);
                    knobs[frequency].setValue (landed, juce::dontSendNotification); // where the band really went
                }
            }

            break;
        }
    }

    if (owner.onBandEdited != nullptr)
        owner.onBandEdited (band);

    repaint();
}

//==============================================================================
void BandStripView::Column::resized()
{
    // The layout is cached for the mouse handlers and paint, which hit-test and draw against it.
    layout = layoutFor (getWidth(), getHeight());
    knobs[gain].setBounds (layout.gainKnob);
    knobs[frequency].setBounds (layout.frequencyKnob);
    knobs[q].setBounds (layout.qKnob);
    knobs[slope].setBounds (layout.slopeKnob);
}

void BandStripView::Column::mouseMove (const juce::MouseEvent& event)
{
    // Knob events reach this handler through the mouse listener with the knob as eventComponent,
    // so only the column's own events can count as being over the selector.
    const bool over = event.eventComponent == this && layout.typeSelector.contains (event.getPosition());

    if (over != typeHovered)
    {
        typeHovered = over;
        repaint();
    }
}

void BandStripView::Column::mouseExit (const juce::MouseEvent&)
{
    typeHovered = false;
    repaint();
}

void BandStripView::Column::mouseDown (const juce::MouseEvent& event)
{
    if (band < 0)
        return;

    // Any press selects this band, including a press on a knob forwarded by the listener.
    if (owner.onSelectBand != nullptr)
        owner.onSelectBand (band);

    // Opens the menu only for a press on the column's own selector area.
    if (event.eventComponent == this && layout.typeSelector.contains (event.getPosition()) && owner.bands != nullptr)
        showTypeMenu();
}

void BandStripView::Column::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The wheel over a knob turns it, and turning a knob selects its band; elsewhere it
    // scrolls the strip as usual.
    if (event.eventComponent == this)
    {
        Component::mouseWheelMove (event, wheel);
        return;
    }

    // Here the event comes from a knob, which turns itself; this only selects the band.
    if (band >= 0 && owner.onSelectBand != nullptr)
        owner.onSelectBand (band);
}

void BandStripView::Column::showTypeMenu()
{
    const int current = owner.bands->band (band).type;
    // The menu targets the selector's horizontal span and the whole column's vertical span, in
    // screen coordinates.
    const auto selector = localAreaToGlobal (layout.typeSelector);
    const auto whole = getScreenBounds();
    BandEdits::showTypeMenu (owner.lookAndFeel, { selector.getX(), whole.getY(), selector.getWidth(), whole.getHeight() }, current,
                             [weak = juce::WeakReference<Column> (this)] (int chosen) {
                                 // The menu is asynchronous, so the column may be gone, or may
                                 // have lost its band or controller, by the time a type is picked.
                                 if (weak == nullptr || weak->band < 0 || weak->owner.bands == nullptr)
                                     return;

                                 weak->owner.bands->setType (weak->band, chosen);

                                 if (weak->owner.onBandEdited != nullptr)
                                     weak->owner.onBandEdited (weak->band);

                                 weak->repaint();
                             });
}

void BandStripView::Column::paint (juce::Graphics& g)
{
    const auto* laf = owner.lookAndFeel;

    if (laf == nullptr || owner.bands == nullptr || band < 0)
        return;

    const auto bounds = getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    if (paintedSelected)
    {
        // A selected column gets a gradient that fades out from bottom to top, plus an accent bar
        // along its bottom edge.
        g.setGradientFill (juce::ColourGradient (laf->accentStop2.withAlpha (0.1f), x + 0.5f * w, y + h, laf->accentStop2.withAlpha (0.0f), x + 0.5f * w, y, false));
        g.fillRect (bounds);
        g.setColour (laf->accentStop1.withAlpha (0.9f));
        g.fillRoundedRectangle (x + 5.0f, y + h - 2.5f, w - 10.0f, 2.0f, 1.0f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // A faint separator line along the right edge of the column.
    g.fillRect (x + w - 0.6f, y + 6.0f, 0.6f, h - 12.0f);

    // The type selector, with a chevron that says it opens a menu.
    const int type = juce::isPositiveAndBelow (paintedType, QuillonEngine::numFilterTypes) ? paintedType : QuillonEngine::bell;
    const auto typeName = QuillonEngine::getFilterTypeName (type);
    const auto typeFont = laf->getValueFont (10.5f);
    g.setFont (typeFont);
    g.setColour (juce::Colours::white.withAlpha (typeHovered ? 0.95f : 0.72f));
    g.drawText (typeName, layout.typeSelector, juce::Justification::centred, false);
    // Places the chevron 7 px right of the centred type name.
    const float cx = static_cast<float> (layout.typeSelector.getCentreX()) + 0.5f * typeFont.getStringWidthFloat (typeName) + 7.0f;
    const float mid = static_cast<float> (layout.typeSelector.getY()) + 0.5f * static_cast<float> (layout.typeSelector.getHeight());
    juce::Path chevron;
    chevron.startNewSubPath (cx - 2.6f, mid - 1.3f);
    chevron.lineTo (cx, mid + 1.3f);
    chevron.lineTo (cx + 2.6f, mid - 1.3f);
    g.setColour (laf->accentStop2.withAlpha (typeHovered ? 0.95f : 0.45f));
    g.strokePath (chevron, juce::PathStrokeType (1.1f));

    g.setColour (laf->accentStop1.withAlpha (0.45f));
    g.setFont (juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (6.5f));
    g.drawText ("GAIN", layout.gainCaption, juce::Justification::centred, false);
    g.drawText ("FREQ", layout.frequencyCaption, juce::Justification::centred, false);
    g.drawText ("Q", layout.qCaption, juce::Justification::centred, false);
    g.drawText ("SLOPE", layout.slopeCaption, juce::Justification::centred, false);

    // The band dot sits near the top-left corner; it is larger and uses the accent colour when the
    // column is selected.
    const juce::Point<float> dot (x + 8.0f, y + 10.0f);

    if (paintedSelected)
    {
        g.setColour (laf->accentStop1.withAlpha (0.35f));
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (dot));
        g.setColour (laf->accentStop1);
    }
    else
    {
        g.setColour (laf->textColour.withAlpha (0.4f));
    }

    g.fillEllipse (juce::Rectangle<float> (3.2f, 3.2f).withCentre (dot));

    g.setFont (laf->getValueFont (9.5f));
    g.setColour (laf->textColour.withAlpha (0.9f));
    // Zero and positive gains get a "+", for example "+0.0 dB".
    g.drawText ((paintedGain >= 0.0f ? "+" : "") + juce::String (paintedGain, 1) + " dB", layout.gainValue, juce::Justification::centred, false);
    g.setColour ((paintedSelected ? laf->accentStop1 : laf->textColour).withAlpha (0.92f));
    // The frequency comes from the fixed band table by band index, capped at the last band.
    g.drawText (BandEdits::frequencyText (QuillonEngine::getBandTable()[static_cast<size_t> (std::min (band, QuillonEngine::numBands - 1))].frequency),
                layout.frequencyValue, juce::Justification::centred, false);
    g.setFont (laf->getValueFont (9.0f));
    g.setColour (laf->textColour.withAlpha (0.9f));
    g.drawText (juce::String (paintedQ, 2), layout.qValue, juce::Justification::centred, false);
    // Shows the slope as whole dB per octave, from 12 to 96.
    g.drawText (juce::String (BandEdits::slopeDbPerOctave (paintedSlope)), layout.slopeValue, juce::Justification::centred, false);
}
