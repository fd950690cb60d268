#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

#include "lookandfeel/QuillonLookAndFeel.h"

/** The guided tour: darkens the editor, cuts spotlights around the control a step explains and
    shows a card with the step's title and text and BACK / NEXT / SKIP. A step may change what
    is heard and drawn when it becomes current. */
class TutorialOverlay : public juce::Component
{
public:
    struct Step
    {
        juce::String title, body;
        std::function<juce::Rectangle<int>()> target;       // in the overlay's coordinates; may be empty
        std::function<void()> onEnter;                      // may be empty
        std::function<juce::Rectangle<int>()> secondTarget; // used only while it has a positive size
    };

    static constexpr int cardWidth = 380, bodyWidth = 352;
    static constexpr int cardFixedHeight = 94; // margins, title, hint and step dots around the body
    static constexpr int cardGap = 14;         // between the spotlight and the card
    static constexpr int edgeMargin = 12;
    static constexpr float bodyFontHeight = 12.5f, lineSpacing = 1.3f;
    static constexpr int maxBodyLines = 8;

    TutorialOverlay();

    std::function<void()> onClose;

    void setLookAndFeelPointer (QuillonLookAndFeel* laf) { quillonLookAndFeel = laf; }
    void setSteps (std::vector<Step> newSteps) { steps = std::move (newSteps); }
    int getNumSteps() const noexcept { return static_cast<int> (steps.size()); }

    /** Shows the first step (running its `onEnter`), with the keyboard focus. */
    void start();
    void next();
    void back();
    /** Hides the overlay and reports it through `onClose`. */
    void close();
    /** Makes the current step's buttons, spotlight and card current; runs `onEnter` on a new step. */
    void refresh();
    /** Takes the keyboard focus while the tour shows and its window has the system's focus, if
        the focus is nowhere, on the window itself or inside the editor: a tour that started
        before its window showed could not take it then. A host's own controls keep theirs. */
    void holdKeyboardFocus();

    int getCurrentStep() const noexcept { return currentStep; }
    juce::Rectangle<int> getCardBounds() const noexcept { return card; }
    juce::TextButton& getBackButton() noexcept { return backButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    juce::TextButton& getSkipButton() noexcept { return skipButton; }

    /** The body broken into lines no wider than `width` (a word alone on a line is never split). */
    static juce::StringArray bodyLines (const juce::String& body, const juce::Font& font, float width);
    static juce::Font bodyFont();
    static int lineHeight();
    /** Where a card of `height` goes for a spotlight `spot` in an overlay of `size`: below the
        spotlight, or above it when it would not fit; never left of 12 px. */
    static juce::Rectangle<int> placeCard (juce::Rectangle<int> spot, juce::Rectangle<int> overlay, int height);

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    juce::Rectangle<int> spotlight() const;
    void placeCardAndButtons();

    std::vector<Step> steps;
    QuillonLookAndFeel* quillonLookAndFeel = nullptr;
    int previousStep = -1, currentStep = 0;
    juce::Rectangle<int> card;
    juce::TextButton backButton { "BACK" }, nextButton { "NEXT" }, skipButton { "SKIP" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TutorialOverlay)
};
