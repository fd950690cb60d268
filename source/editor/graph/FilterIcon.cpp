/*
 * Draws a small stroked glyph for a filter type: one hand-built path for each of QuillonEngine's
 * type codes, centred at (x, y). The glyph's height is 0.6 of the half width. Smaller y is higher
 * on screen, so a bell peaks at y - h and a notch dips to y + 0.8 h. An unknown code returns
 * before any colour is set, which leaves the Graphics state untouched.
 */
#include "editor/graph/FilterIcon.h"

#include "dsp/QuillonEngine.h"

void paintFilterIcon (juce::Graphics& g, float x, float y, int type, float halfWidth, juce::Colour colour, float thickness)
{
    // Height follows width: a half width of 10 gives a bell 6 pixels tall.
    const float w = halfWidth, h = 0.6f * halfWidth;
    juce::Path path;

    switch (type)
    {
        case QuillonEngine::bell:
            path.startNewSubPath (x - w, y);
            // The two cubics meet at the peak with level tangents, which gives a smooth hump.
            path.cubicTo (x - 0.5f * w, y, x - 0.3f * w, y - h, x, y - h);
            path.cubicTo (x + 0.3f * w, y - h, x + 0.5f * w, y, x + w, y);
            break;
        case QuillonEngine::lowShelf:
            // A shelf's step spans the middle 0.6 of the width and is 0.7 h tall.
            path.startNewSubPath (x - w, y - 0.7f * h);
            path.lineTo (x - 0.3f * w, y - 0.7f * h);
            path.cubicTo (x - 0.1f * w, y - 0.7f * h, x + 0.1f * w, y, x + 0.3f * w, y);
            path.lineTo (x + w, y);
            break;
        case QuillonEngine::highShelf:
            path.startNewSubPath (x - w, y);
            path.lineTo (x - 0.3f * w, y);
            path.cubicTo (x - 0.1f * w, y, x + 0.1f * w, y - 0.7f * h, x + 0.3f * w, y - 0.7f * h);
            path.lineTo (x + w, y - 0.7f * h);
            break;
        case QuillonEngine::highCut:
            // A cut glyph falls 0.8 h toward the cut side, from 0.3 h above the centre to 0.5 h
            // below it.
            path.startNewSubPath (x - w, y - 0.3f * h);
            path.lineTo (x - 0.1f * w, y - 0.3f * h);
            path.cubicTo (x + 0.1f * w, y - 0.3f * h, x + 0.4f * w, y, x + w, y + 0.5f * h);
            break;
        case QuillonEngine::lowCut:
            path.startNewSubPath (x - w, y + 0.5f * h);
            path.cubicTo (x - 0.4f * w, y, x - 0.1f * w, y - 0.3f * h, x + 0.1f * w, y - 0.3f * h);
            path.lineTo (x + w, y - 0.3f * h);
            break;
        case QuillonEngine::notch:
            path.startNewSubPath (x - w, y);
            path.lineTo (x - 0.25f * w, y);
            path.lineTo (x, y + 0.8f * h);
            path.lineTo (x + 0.25f * w, y);
            path.lineTo (x + w, y);
            break;
        case QuillonEngine::bandPass:
            path.startNewSubPath (x - w, y + 0.3f * h);
            path.lineTo (x - 0.3f * w, y + 0.3f * h);
            path.lineTo (x, y - h);
            path.lineTo (x + 0.3f * w, y + 0.3f * h);
            path.lineTo (x + w, y + 0.3f * h);
            break;
        case QuillonEngine::allPass:
            // All pass is a circle of diameter h, not a curve.
            path.addEllipse (x - 0.5f * h, y - 0.5f * h, h, h);
            break;
        default:
            return;
    }

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
