/*
 * Implements one row of the band list. It paints a band's frequency, type, gain, Q and slope in
 * the columns that BandListView::columnsFor lays out, and it turns vertical drags on a cell into
 * writes through the owner's BandController. A press on gain, Q or slope opens a host gesture,
 * which is closed by the release, by the next press or when the row is destroyed. A frequency drag
 * instead moves the band to another slot through the owner's moveBand. refreshFrom caches what was
 * last painted so that repeated refreshes repaint only on a change, and mouseDrag calls it
 * directly because the list's own refresh is held back until the drag ends.
 */
#include "editor/bands/BandListRow.h"

#include <cmath>

#include "dsp/QuillonEngine.h"
#include "editor/bands/BandEdits.h"
#include "lookandfeel/QuillonLookAndFeel.h"
#include "processor/ParameterLayout.h"

namespace
{
// Only decides which arrow lights up; values still change inside this distance.
constexpr float deadZonePixels = 2.0f;
constexpr float gainDbPerPixel = 0.08f;
// Q scales by 2^(0.012 * dy), so 100 pixels up multiplies it by 2^1.2, about 2.3.
constexpr float qOctavesPerPixel = 0.012f;
constexpr float pixelsPerSlopeStep = 14.0f;
// Slope is stored as step / 9, so steps 0 to 9 give ten positions between 0 and 1.
constexpr int slopeSteps = 9;
constexpr float pixelsPerBand = 10.0f;
constexpr float maxGainDb = 12.0f;

/** Rounds halves to even, as the slope steps do (half a step up from 0 stays at 0). */
int roundHalfEven (float v) { return static_cast<int> (std::nearbyint (v)); }

/** Types whose gain means nothing: their GAIN cell shows a dash. */
bool hasNoGain (int type) { return type == QuillonEngine::notch || type == QuillonEngine::allPass; }

} // namespace

BandListView::Row::Row (BandListView& o) : owner (o) {}

BandListView::Row::~Row()
{
    // Closes a host gesture that is still open when the row is destroyed in the middle of a drag,
    // so the host does not keep an unmatched begin.
    endGesture();
}

BandListView::Field BandListView::Row::fieldAt (juce::Point<int> p) const
{
    // Points above, below or to the right of the row hit no field.
    if (p.y < 0 || p.y >= rowHeight || p.x >= getWidth())
        return none;

    // Indexed like the result of columnsFor, so the lead column maps to none and a press on the
    // dot starts no field action.
    static constexpr Field order[] = { none, frequency, type, gain, q, slope };
    const auto columns = columnsFor (getLocalBounds());

    for (size_t i = 0; i < columns.size(); ++i)
        if (p.x >= columns[i].getX() && p.x < columns[i].getRight())
            return order[i];

    return none;
}

void BandListView::Row::refreshFrom (const BandController::Band& v, bool selected)
{
    // NaN compares as different, so a broken value never sticks on screen.
    if (v.gainDb == paintedGain && v.q == paintedQ && v.slope == paintedSlope && v.type == paintedType && selected == paintedSelected)
        return;

    paintedGain = v.gainDb;
    paintedQ = v.q;
    paintedSlope = v.slope;
    paintedType = v.type;
    paintedSelected = selected;
    repaint();
}

//==============================================================================
void BandListView::Row::mouseMove (const juce::MouseEvent& event)
{
    // Repaints only when the hovered cell changes, which keeps the hover highlight and the arrow
    // brightness in step with the pointer.
    const auto field = fieldAt (event.getPosition());

    if (field != hoverField)
    {
        hoverField = field;
        repaint();
    }
}

void BandListView::Row::mouseExit (const juce::MouseEvent&)
{
    hoverField = none;
    repaint();
}

void BandListView::Row::mouseDown (const juce::MouseEvent& event)
{
    // A row with no band, or a list with no controller, ignores presses.
    if (band < 0 || owner.bands == nullptr)
        return;

    // Cleared first so that a press on the type or lead cell leaves no drag active from before.
    dragField = none;
    const auto field = fieldAt (event.getPosition());
    const auto values = owner.bands->band (band);

    if (field == gain || field == q || field == slope || field == frequency)
    {
        dragField = field;
        // The start value anchors the whole drag: each mouseDrag recomputes from it and the total
        // offset instead of adding up steps. For frequency it holds the band index.
        dragStartValue = field == gain    ? values.gainDb
                         : field == q     ? values.q
                         : field == slope ? values.slope
                                          : static_cast<float> (band);
        // While the owner is dragging, the list's refresh waits, so rows do not reorder under the
        // pointer.
        owner.setDragging (true);

        // The drag's writes reach the host inside one gesture.
        endGesture();

        // Frequency drags go through moveBand, so no gesture is opened for them here.
        if (field != frequency)
        {
            gestureField = field == gain ? BandController::Field::gain : (field == q ? BandController::Field::q : BandController::Field::slope);
            gestureBand = band;
            owner.bands->beginGesture (band, *gestureField);
        }

        if (owner.onSelectBand != nullptr)
            owner.onSelectBand (band);

        return;
    }

    // A plain click clears the owner's dragging state so that its refresh resumes.
    owner.setDragging (false);

    if (owner.onSelectBand != nullptr)
        owner.onSelectBand (band);

    if (field == type)
        showTypeMenu();
}

void BandListView::Row::mouseDrag (const juce::MouseEvent& event)
{
    if (dragField == none || band < 0 || owner.bands == nullptr)
        return;

    // dy is positive when the pointer is above the press point, which is rounded to a whole pixel.
    // Example: pressed at y 15 and now at y 5 gives dy = 10.
    const float dy = static_cast<float> (juce::roundToInt (event.mouseDownPosition.y)) - event.position.y;
    // 1 means up, -1 means down, and 0 means inside the 2-pixel dead zone; drawArrows reads it.
    dragDirection = dy > deadZonePixels ? 1 : (dy < -deadZonePixels ? -1 : 0);
    auto& bands = *owner.bands;

    switch (dragField)
    {
        case gain:
            // Example: starting at +3 dB and dragged up 50 pixels gives 3 + 0.08 * 50 = 7 dB. The
            // result is clamped to plus or minus 12.
            bands.set (band, BandController::Field::gain, juce::jlimit (-maxGainDb, maxGainDb, dragStartValue + gainDbPerPixel * dy));
            break;
        case q:
            // Exponential, so equal distances scale Q by equal ratios. Example: Q 1 dragged up 100
            // pixels gives about 2.3, clamped to the parameter's Q range.
            bands.set (band, BandController::Field::q, juce::jlimit (ParameterLayout::minQ, ParameterLayout::maxQ, dragStartValue * std::pow (2.0f, qOctavesPerPixel * dy)));
            break;
        case slope:
        {
            // Converts the start slope to its step, adds one step per 14 pixels and clamps to
            // 0..9. Example: a start of 3/9 dragged up 30 pixels gives round(2.14) + 3 = 5, which
            // is stored as 5/9.
            const int step = juce::jlimit (0, slopeSteps, roundHalfEven (dy / pixelsPerSlopeStep) + roundHalfEven (static_cast<float> (slopeSteps) * dragStartValue));
            bands.set (band, BandController::Field::slope, static_cast<float> (step) / static_cast<float> (slopeSteps));
            break;
        }
        case frequency:
        {
            if (owner.moveBand == nullptr)
                break;

            // The target slot is the start index plus one slot per 10 pixels, clamped to the band
            // table. Example: band 4 dragged up 25 pixels gives 2.5, which rounds to even 2, so
            // the target is 6.
            const int target = juce::jlimit (0, QuillonEngine::numBands - 1, juce::roundToInt (dragStartValue) + roundHalfEven (dy / pixelsPerBand));

            if (target != band)
                band = owner.moveBand (band, target);

            break;
        }
        case none:
        case type:
            break;
    }

    if (owner.onBandEdited != nullptr)
        owner.onBandEdited (band);

    // The list's refresh waits for the drag's end; the cell under the hand shows its value now.
    refreshFrom (bands.band (band), paintedSelected);
    // Repaints even when refreshFrom found nothing new, so the arrows follow changes of
    // dragDirection.
    repaint();
}

void BandListView::Row::mouseUp (const juce::MouseEvent&)
{
    // Clears the drag state and closes the gesture before the list is refreshed.
    dragField = none;
    dragDirection = 0;
    endGesture();

    // Only a press that started a drag sets the owner dragging, so a plain click skips the full
    // refresh.
    if (owner.isDragging())
    {
        owner.setDragging (false);
        owner.refreshNow(); // a moved band may belong to another row now; a band back at 0 dB leaves
    }
}

void BandListView::Row::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Acts only on a double click on the gain cell of a band inside the table.
    if (band < 0 || band >= QuillonEngine::numBands || owner.bands == nullptr || fieldAt (event.getPosition()) != gain)
        return;

    owner.bands->set (band, BandController::Field::gain, 0.0f);

    if (owner.onBandEdited != nullptr)
        owner.onBandEdited (band);
}

void BandListView::Row::endGesture()
{
    // std::exchange empties the optional before the gesture is ended, so a later call, such as the
    // destructor after mouseUp, finds nothing to end.
    if (const auto field = std::exchange (gestureField, std::nullopt); field.has_value() && owner.bands != nullptr)
        owner.bands->endGesture (gestureBand, *field);
}

//==============================================================================
void BandListView::Row::showTypeMenu()
{
    // Reads the current type from the controller rather than from the painted cache.
    const int current = owner.bands->band (band).type;
    // Anchors the menu to the TYPE column (index 2), converted to screen coordinates.
    BandEdits::showTypeMenu (owner.lookAndFeel, localAreaToGlobal (columnsFor (getLocalBounds())[2]), current,
                             [weak = juce::WeakReference<Row> (this)] (int chosen) {
                                 // The menu is asynchronous, so the weak reference drops the
                                 // choice if the row was destroyed before a type was picked.
                                 if (weak != nullptr)
                                     weak->typeChosen (chosen);
                             });
}

void BandListView::Row::typeChosen (int chosen)
{
    // The row may have lost its band while the menu was open.
    if (band < 0 || owner.bands == nullptr)
        return;

    owner.bands->setType (band, chosen);

    if (owner.onBandEdited != nullptr)
        owner.onBandEdited (band);

    repaint();
}

//==============================================================================
void BandListView::Row::paint (juce::Graphics& g)
{
    const auto* laf = owner.lookAndFeel;

    if (laf == nullptr || owner.bands == nullptr || band < 0)
        return;

    const auto bounds = getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const float mid = y + 0.5f * h;
    const auto columns = columnsFor (getLocalBounds());
    const bool selected = paintedSelected;
    // A cached type outside the type range, including the initial -1, is painted as bell.
    const int filterType = juce::isPositiveAndBelow (paintedType, QuillonEngine::numFilterTypes) ? paintedType : QuillonEngine::bell;

    if (selected)
    {
        // A selected row gets an accent wash that fades out by 80% of the width, plus a thin bar
        // at its left edge.
        g.setGradientFill (juce::ColourGradient (laf->accentStop2.withAlpha (0.1f), x, mid, laf->accentStop2.withAlpha (0.0f), 0.8f * (x + w), mid, false));
        g.fillRect (bounds);
        g.setColour (laf->accentStop1.withAlpha (0.9f));
        g.fillRoundedRectangle (x + 1.0f, y + 5.0f, 2.0f, h - 10.0f, 1.0f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // A faint separator line along the bottom of the row.
    g.fillRect (x + 4.0f, y + h - 0.6f, w - 8.0f, 0.6f);

    // Maps a field to its column; it must stay in the same order as the array in fieldAt.
    const auto columnOf = [&columns] (Field f) -> juce::Rectangle<int> {
        switch (f)
        {
            case frequency: return columns[1];
            case type: return columns[2];
            case gain: return columns[3];
            case q: return columns[4];
            case slope: return columns[5];
            case none: break;
        }
        return columns[0];
    };

    // The hover highlight is hidden while a drag in this row is active.
    if (hoverField != none && dragField == none)
    {
        const auto cell = columnOf (hoverField).toFloat();
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.fillRoundedRectangle (cell.getX() + 3.0f, y + 5.0f, std::max (0.0f, cell.getWidth() - 6.0f), std::max (0.0f, h - 10.0f), 4.0f);
    }

    // The band dot sits at the centre of the lead column; it is larger and uses the accent colour
    // when the row is selected.
    const juce::Point<float> lead (x + 0.5f * static_cast<float> (columns[0].getWidth()), mid);

    if (selected)
    {
        g.setColour (laf->accentStop1.withAlpha (0.35f));
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (lead));
        g.setColour (laf->accentStop1);
    }
    else
    {
        g.setColour (laf->textColour.withAlpha (0.35f));
    }

    g.fillEllipse (juce::Rectangle<float> (3.6f, 3.6f).withCentre (lead));

    const auto font = laf->getValueFont (11.5f);
    g.setFont (font);
    // Draws a value centred in its cell. The arrows go 6 px right of the text's right edge, which
    // is found from half the string width.
    const auto text = [&] (Field f, const juce::String& s, juce::Colour colour, bool arrows) {
        const auto cell = columnOf (f);
        g.setColour (colour);
        g.drawText (s, cell, juce::Justification::centred, false);

        if (arrows)
            drawArrows (g, static_cast<float> (cell.getCentreX()) + 0.5f * font.getStringWidthFloat (s) + 6.0f, mid, f);
    };

    const auto value = laf->textColour.withAlpha (0.92f);
    // The frequency comes from the fixed band table by band index, not from the controller; the
    // index is capped at the last band.
    text (frequency, BandEdits::frequencyText (QuillonEngine::getBandTable()[static_cast<size_t> (std::min (band, QuillonEngine::numBands - 1))].frequency),
          selected ? laf->accentStop1 : value, true);

    // TYPE, with a chevron that says it opens a menu.
    const auto typeName = QuillonEngine::getFilterTypeName (filterType);
    const bool typeHovered = hoverField == type;
    text (type, typeName, juce::Colours::white.withAlpha (typeHovered ? 0.95f : 0.78f), false);
    // Places the chevron 8 px right of the centred type name.
    const float chevronX = static_cast<float> (columns[2].getCentreX()) + 0.5f * font.getStringWidthFloat (typeName) + 8.0f;
    juce::Path chevron;
    chevron.startNewSubPath (chevronX - 3.0f, mid - 1.5f);
    chevron.lineTo (chevronX, mid + 1.5f);
    chevron.lineTo (chevronX + 3.0f, mid - 1.5f);
    g.setColour (laf->accentStop2.withAlpha (typeHovered ? 0.95f : 0.45f));
    g.strokePath (chevron, juce::PathStrokeType (1.2f));

    // Notch and all-pass show a dimmed mark in place of a number, with no drag arrows.
    if (hasNoGain (filterType))
        text (gain, juce::String::fromUTF8 ("\xe2\x80\x94"), laf->textColour.withAlpha (0.28f), false);
    else
        text (gain, (paintedGain >= 0.0f ? "+" : "") + juce::String (paintedGain, 1), value, true);

    text (q, juce::String (paintedQ, 2), value, true);
    text (slope, juce::String (BandEdits::slopeDbPerOctave (paintedSlope)), value, true);
}

void BandListView::Row::drawArrows (juce::Graphics& g, float x, float mid, Field field) const
{
    float up = 0.22f, down = 0.22f;

    // During this field's drag, the arrow in the drag direction is drawn at full strength and the
    // other dimmed; inside the dead zone both are at 0.2. Hovering with no drag brightens both to
    // 0.75.
    if (dragField == field)
    {
        up = dragDirection > 0 ? 1.0f : 0.2f;
        down = dragDirection < 0 ? 1.0f : 0.2f;
    }
    else if (dragField == none && hoverField == field)
    {
        up = down = 0.75f;
    }

    juce::Path upArrow, downArrow;
    // Two small triangles, one pointing up above mid and one pointing down below it.
    upArrow.addTriangle (x - 2.2f, mid - 1.8f, x + 2.2f, mid - 1.8f, x, mid - 4.6f);
    downArrow.addTriangle (x - 2.2f, mid + 1.8f, x + 2.2f, mid + 1.8f, x, mid + 4.6f);
    // lookAndFeel is not checked here; paint calls this only after it has confirmed that
    // lookAndFeel is set.
    const auto colour = owner.lookAndFeel->accentStop1;
    g.setColour (colour.withAlpha (up));
    g.fillPath (upArrow);
    g.setColour (colour.withAlpha (down));
    g.fillPath (downArrow);
}
