/*
 * Runs a step-by-step tour over the editor, with a veil that has cut-out spotlights and a card
 * that follows each step's target. start, next, back and close move currentStep. refresh runs a
 * new step's onEnter and calls placeCardAndButtons, which wraps the body text, sizes and places
 * the card, and then lays out the three buttons. paint uses the same line breaking and the same
 * card rectangle, so the drawn text and the placed buttons agree. Mouse presses outside the card
 * and plain keys also drive the tour.
 */
#include "editor/overlays/TutorialOverlay.h"

#include <cmath>

namespace
{
const juce::Colour black { 0xFF000000 };
const juce::Colour cardFill { 0xF7101116 }, bodyColour { 0xFFD2D2DC };
constexpr float veilAlpha = 0.72f;
constexpr int spotlightGrowth = 8;
constexpr float spotlightCorner = 8.0f, haloCorner = 10.0f, haloGrowth = 2.5f;
constexpr float cardCorner = 7.0f, cardShadowOffset = 2.0f;
constexpr int cardRightReserve = 392; // card width and the right margin
constexpr int cardLeftThreshold = 11;
constexpr int cardBottomMargin = 11;
constexpr int contentInset = 14, topMargin = 12, titleHeight = 22, titleWidth = 302, titleGap = 6;
constexpr int bottomMargin = 10, hintHeight = 12, hintGap = 2, dotsHeight = 20, dotsGap = 10;
constexpr float titleFontHeight = 13.0f, hintFontHeight = 8.5f;
constexpr float dotSize = 3.0f, dotPitch = 10.0f;
const juce::Rectangle<int> backBox { 12, -44, 58, 20 }, nextBox { 310, -44, 58, 20 }, skipBox { 324, 13, 44, 18 }; // y < 0: from the card's bottom

// Any Shift, Ctrl or Alt makes keyPressed return false, so the key passes on unhandled.
bool plainKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}
} // namespace

TutorialOverlay::TutorialOverlay()
{
    setWantsKeyboardFocus (true);
    backButton.onClick = [this] { back(); };
    nextButton.onClick = [this] { next(); };
    skipButton.onClick = [this] { close(); };

    for (auto* button : { &backButton, &nextButton, &skipButton })
    {
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }
}

juce::Font TutorialOverlay::bodyFont() { return juce::Font (QuillonLookAndFeel::getUiRegularTypeface()).withHeight (bodyFontHeight); }

int TutorialOverlay::lineHeight() { return static_cast<int> (std::ceil (lineSpacing * bodyFontHeight)); }

// Greedy wrapping: each word joins the current line until the joined text would be wider than
// width, and then it starts a new line.
juce::StringArray TutorialOverlay::bodyLines (const juce::String& body, const juce::Font& font, float width)
{
    juce::StringArray lines;
    juce::String line;

    for (const auto& word : juce::StringArray::fromTokens (body, " ", {}))
    {
        // Repeated spaces yield empty tokens, which are skipped.
        if (word.isEmpty())
            continue;

        const auto candidate = line.isEmpty() ? word : line + " " + word;

        // A word on an empty line is always taken, so a word wider than width sits alone on its
        // line, unsplit.
        if (line.isNotEmpty() && font.getStringWidthFloat (candidate) > width)
        {
            lines.add (line);
            line = word;
        }
        else
        {
            line = candidate;
        }
    }

    // An empty body still gives one empty line, so the card keeps room for at least one line.
    if (line.isNotEmpty() || lines.isEmpty())
        lines.add (line);

    return lines;
}

// Example in an 800 x 600 overlay. A spot at x 700, width 40 gives centred = 700 + 20 - 190 = 530;
// this is limited to max(13, 800 - 392) = 408, so the card's right edge sits at 788. A spot at x
// 100 gives centred -70, which is not above 11, so x becomes 12.
juce::Rectangle<int> TutorialOverlay::placeCard (juce::Rectangle<int> spot, juce::Rectangle<int> overlay, int height)
{
    const int centred = spot.getX() + spot.getWidth() / 2 - cardWidth / 2;
    const int x = centred > cardLeftThreshold ? std::min (centred, std::max (edgeMargin + 1, overlay.getWidth() - cardRightReserve)) : edgeMargin;
    const int below = spot.getBottom() + cardGap;
    // If the card would not end above height - 11 when placed below the spot, it goes above the
    // spot, but never higher than y 12.
    const int y = below + height < overlay.getHeight() - cardBottomMargin ? below : std::max (edgeMargin, spot.getY() - height - cardGap);
    return { x, y, cardWidth, height };
}

void TutorialOverlay::start()
{
    // Resetting previousStep to -1 makes refresh run step 0's onEnter even when the tour was
    // already on step 0.
    previousStep = -1;
    currentStep = 0;
    setVisible (true);
    toFront (true);

    // A hidden window cannot take focus yet; holdKeyboardFocus takes it later.
    if (isShowing())
        grabKeyboardFocus();

    refresh();
}

void TutorialOverlay::holdKeyboardFocus()
{
    if (! isShowing() || hasKeyboardFocus (false))
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* editor = getParentComponent();

    // Focus held by anything outside the editor and its window, such as a host's own control, is
    // left where it is.
    if (! (focused == nullptr || focused == getTopLevelComponent() || (editor != nullptr && (focused == editor || editor->isParentOf (focused)))))
        return;

    // Asking the window system is a round trip, so it comes last.
    if (auto* peer = getPeer(); peer != nullptr && peer->isFocused())
        grabKeyboardFocus();
}

void TutorialOverlay::next()
{
    if (currentStep + 1 < getNumSteps())
    {
        ++currentStep;
        refresh();
    }
    else
    {
        // NEXT on the last step (labelled DONE) ends the tour.
        close();
    }
}

void TutorialOverlay::back()
{
    if (currentStep <= 0)
        return;

    --currentStep;
    refresh();
}

void TutorialOverlay::close()
{
    setVisible (false);

    if (onClose)
        onClose();
}

void TutorialOverlay::refresh()
{
    // The colours are taken on each refresh, so a look-and-feel pointer set after construction
    // still reaches the buttons.
    if (quillonLookAndFeel != nullptr)
    {
        const auto& laf = *quillonLookAndFeel;
        nextButton.setColour (juce::TextButton::textColourOffId, laf.accentStop1);
        backButton.setColour (juce::TextButton::textColourOffId, laf.textColour.withAlpha (0.6f));
        skipButton.setColour (juce::TextButton::textColourOffId, laf.textDimColour);
    }

    nextButton.setButtonText (currentStep == getNumSteps() - 1 ? "DONE" : "NEXT");

    // onEnter runs only when the step has changed, so calling refresh again on the same step does
    // not run it twice.
    if (currentStep != previousStep && juce::isPositiveAndBelow (currentStep, getNumSteps()))
    {
        previousStep = currentStep;

        if (const auto& enter = steps[static_cast<size_t> (currentStep)].onEnter)
            enter();
    }

    placeCardAndButtons();
}

void TutorialOverlay::resized() { placeCardAndButtons(); }

juce::Rectangle<int> TutorialOverlay::spotlight() const
{
    // An empty rectangle places the card as if the spot were at the origin: centred is -190, so x
    // is 12, and y is 14 when the card fits.
    if (! juce::isPositiveAndBelow (currentStep, getNumSteps()))
        return {};

    const auto& target = steps[static_cast<size_t> (currentStep)].target;
    return target ? target() : juce::Rectangle<int>();
}

void TutorialOverlay::placeCardAndButtons()
{
    if (! juce::isPositiveAndBelow (currentStep, getNumSteps()))
        return;

    const auto lines = bodyLines (steps[static_cast<size_t> (currentStep)].body, bodyFont(), static_cast<float> (bodyWidth));
    // lineHeight is ceil(1.3 * 12.5) = 17. A three-line body gives 3 * 17 + 94 = 145 px, and
    // bodies longer than 8 lines are cut off.
    const int height = std::min (lines.size(), maxBodyLines) * lineHeight() + cardFixedHeight;
    card = placeCard (spotlight(), getLocalBounds(), height);

    const auto place = [this] (juce::Button& button, juce::Rectangle<int> box) {
        // A negative y counts up from the card's bottom: backBox on a card ending at 300 gets y
        // 256.
        const int y = box.getY() < 0 ? card.getBottom() + box.getY() : card.getY() + box.getY();
        button.setBounds (card.getX() + box.getX(), y, box.getWidth(), box.getHeight());
    };

    place (backButton, backBox);
    place (nextButton, nextBox);
    place (skipButton, skipBox);
    repaint();
}

void TutorialOverlay::paint (juce::Graphics& g)
{
    if (quillonLookAndFeel == nullptr || steps.empty() || ! juce::isPositiveAndBelow (currentStep, getNumSteps()))
        return;

    const auto& laf = *quillonLookAndFeel;
    const auto& step = steps[static_cast<size_t> (currentStep)];

    // The veil with its holes.
    std::vector<juce::Rectangle<float>> holes;

    if (step.target)
    {
        const auto s = step.target().expanded (spotlightGrowth);
        // A target's hole is always added, even when the target is empty, with its size clamped to
        // zero or more. The second target adds a hole only when its size is positive.
        holes.push_back (juce::Rectangle<int> (s.getX(), s.getY(), std::max (0, s.getWidth()), std::max (0, s.getHeight())).toFloat());
    }

    if (step.secondTarget)
        if (const auto s = step.secondTarget(); s.getWidth() > 0 && s.getHeight() > 0)
            holes.push_back (s.expanded (spotlightGrowth).toFloat());

    juce::Path veil;
    veil.addRectangle (getLocalBounds().toFloat());

    for (const auto& hole : holes)
        veil.addRoundedRectangle (hole, spotlightCorner);

    // Even-odd filling makes each hole cut through the veil instead of adding to it.
    veil.setUsingNonZeroWinding (false);
    g.setColour (black.withAlpha (veilAlpha));
    g.fillPath (veil);

    for (const auto& hole : holes)
    {
        g.setColour (laf.accentStop2.withAlpha (0.85f));
        g.drawRoundedRectangle (hole, spotlightCorner, 1.4f);
        g.setColour (laf.accentStop4.withAlpha (0.25f));
        g.drawRoundedRectangle (hole.expanded (haloGrowth), haloCorner, 3.0f);
    }

    // The card.
    const auto c = card.toFloat();
    g.setColour (black.withAlpha (0.45f));
    g.fillRoundedRectangle (c.translated (0.0f, cardShadowOffset), cardCorner);
    g.setColour (cardFill);
    g.fillRoundedRectangle (c, cardCorner);
    g.setColour (laf.accentStop2.withAlpha (0.5f));
    g.drawRoundedRectangle (c.reduced (0.5f), cardCorner, 1.0f);

    const int x = card.getX() + contentInset;
    int y = card.getY() + topMargin;
    g.setColour (laf.accentStop1);
    g.setFont (juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (titleFontHeight));
    g.drawText (step.title, x, y, titleWidth, titleHeight, juce::Justification::centredLeft, true);
    y += titleHeight + titleGap;

    // cardFixedHeight 94 is 12 + 22 + 6 above the body plus 10 + 20 + 2 + 12 + 10 below it. The
    // body must end 54 px above the card's bottom.
    const int dotsTop = card.getBottom() - bottomMargin - hintHeight - hintGap - dotsHeight;
    const int bodyBottom = dotsTop - dotsGap;
    g.setColour (bodyColour);
    g.setFont (laf.getValueFont (bodyFontHeight));
    const auto lines = bodyLines (step.body, bodyFont(), static_cast<float> (bodyWidth));

    // Lines stop at 8 or at the first one that would cross bodyBottom, whichever comes first.
    for (int i = 0; i < std::min (lines.size(), maxBodyLines) && y + lineHeight() <= bodyBottom; ++i, y += lineHeight())
        g.drawText (lines[i], x, y, bodyWidth, lineHeight(), juce::Justification::centredLeft, false);

    // The dots are centred on the card: with 5 steps they span 40 px, at -20, -10, 0, 10 and 20
    // from the centre.
    const float dotsWidth = dotPitch * static_cast<float> (getNumSteps() - 1);
    const float dotsY = static_cast<float> (dotsTop) + 0.5f * (static_cast<float> (dotsHeight) - dotSize);

    for (int i = 0; i < getNumSteps(); ++i)
    {
        g.setColour (i == currentStep ? laf.accentStop2 : laf.textFaintColour.withAlpha (0.6f));
        const float cx = c.getCentreX() - 0.5f * dotsWidth + dotPitch * static_cast<float> (i);
        g.fillEllipse (cx - 0.5f * dotSize, dotsY, dotSize, dotSize);
    }

    g.setColour (laf.textFaintColour.withAlpha (0.8f));
    g.setFont (laf.getValueFont (hintFontHeight));
    g.drawText (juce::String::fromUTF8 ("click anywhere to continue \xc2\xb7 ESC to exit"),
                card.getX(), card.getBottom() - bottomMargin - hintHeight, card.getWidth(), hintHeight, juce::Justification::centred, false);
}

void TutorialOverlay::mouseDown (const juce::MouseEvent& event)
{
    // Outside the card a press moves on; inside it only the buttons act.
    if (! card.contains (event.getPosition()))
        next();
}

bool TutorialOverlay::keyPressed (const juce::KeyPress& key)
{
    if (! plainKey (key))
        return false;

    // Return and Space act like NEXT, and Escape like SKIP. Any other key returns false so it
    // passes on.
    if (key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        next();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    return false;
}
