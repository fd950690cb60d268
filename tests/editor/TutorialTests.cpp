/*
 * Tests for the first-run tutorial, hover help and the Quick Start page. The pure layout helpers
 * (placeCard, bodyLines) are checked directly. The rest drives a real editor, built by EditorRig
 * on a shared processor, through the tour's steps, keys and presses. The TutorialEditor fixture
 * deletes the first-run marker before each test and writes it back afterwards, so only these tests
 * see a first-run editor. Timed behaviour is reached by pumping the JUCE message loop, never by
 * sleeping.
 */
#include <gtest/gtest.h>

#include "dsp/FrequencyTable.h"
#include "editor/overlays/FirstRunMarker.h"
#include "presets/PresetManager.h"
#include "support/EditorRig.h"
#include "support/LockedFolder.h"
#include "support/ParameterAccess.h"

// The tutorial (its cards, steps, demonstration bands and first-run marker), hover help and
// the Quick Start page.

namespace
{
// Runs queued messages and timers for the given number of milliseconds, so async clicks and the
// editor's timers can act.
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// The expected positions imply a 380-wide card, a 14-pixel gap from the spotlight and a 12-pixel
// margin. For example, the bottom case centres at 1050 - 190 = 860; below would start at 704 and
// overflow 720, so the card sits above at 650 - 14 - 145 = 491. In the last case neither side fits
// (700 + 14 below, 100 - 14 - 145 = -59 above), so it pins to y = 12.
TEST (TutorialCards, GoBelowTheSpotlightOrAboveItNearTheBottomAndStayOffTheLeftEdge)
{
    const juce::Rectangle<int> overlay (0, 0, 1280, 720);
    constexpr int h = 145;

    struct Case
    {
        juce::Rectangle<int> spot;
        juce::Point<int> expected;
    };

    const Case cases[] = {
        { { 78, 65, 1124, 421 }, { 450, 500 } },  // centred under the graph
        { { 1000, 650, 100, 40 }, { 860, 491 } }, // near the bottom: flipped above
        { { 10, 100, 20, 20 }, { 12, 134 } },     // near the left edge
        { { 1200, 100, 60, 20 }, { 888, 134 } },  // near the right edge: pulled in
        { {}, { 12, 14 } },                       // nothing to spotlight
        { { 500, 100, 100, 600 }, { 360, 12 } },  // no room below or above: the top
    };

    for (const auto& c : cases)
    {
        const auto card = TutorialOverlay::placeCard (c.spot, overlay, h);
        EXPECT_EQ (card.getPosition(), c.expected) << c.spot.toString();
        EXPECT_EQ (card.getWidth(), 380);
        EXPECT_EQ (card.getHeight(), h);
    }
}

TEST (TutorialCards, BodiesBreakBetweenWordsWithinTheCardAndALongWordStaysWhole)
{
    const auto font = TutorialOverlay::bodyFont();
    const juce::String body = "Click to select, drag to shape - like this boost. Drag sideways to move a band (it carries its settings and hops "
                              "over others). Right-click a band for filter types.";
    // Joining the lines with single spaces must give back the body, so breaks fall only at spaces
    // and nothing is dropped.
    const auto lines = TutorialOverlay::bodyLines (body, font, 352.0f);

    EXPECT_GT (lines.size(), 1);
    EXPECT_EQ (lines.joinIntoString (" "), body);

    for (int i = 0; i < lines.size(); ++i)
    {
        EXPECT_LE (font.getStringWidthFloat (lines[i]), 352.0f) << lines[i];

        // Greedy: the next line's first word would not have fitted.
        if (i + 1 < lines.size())
        {
            EXPECT_GT (font.getStringWidthFloat (lines[i] + " " + lines[i + 1].upToFirstOccurrenceOf (" ", false, false)), 352.0f);
        }
    }

    // A 240-character word can never fit 352 pixels, yet it must come back as one unbroken line.
    const auto word = juce::String::repeatedString ("wide", 60);
    EXPECT_EQ (TutorialOverlay::bodyLines (word, font, 352.0f), juce::StringArray (word));
    EXPECT_EQ (TutorialOverlay::lineHeight(), 17);
}

class TutorialEditor : public ::testing::Test
{
protected:
    // Each test starts as a first run, with no marker on disk.
    TutorialEditor() { FirstRunMarker::location().deleteFile(); }

    ~TutorialEditor() override
    {
        // The editor is destroyed before the marker is rewritten.
        rig.reset();
        FirstRunMarker::write(); // other tests open editors without the tour
    }

    SorrelQuillonEditor& editor() { return *rig->editor; }
    TutorialOverlay& tutorial() { return editor().getTutorial(); }

    void openEditor()
    {
        rig = std::make_unique<EditorRig> (processor);
        // Stops the half-second automatic start, so a test controls when the tour begins. Calling
        // openEditor again replaces the rig, and with it the previous editor, on the same
        // processor.
        editor().suppressFirstRunTutorial();
    }

    void goToStep (int step)
    {
        // Steps count from 0; next() is called until the requested index is reached.
        editor().startTutorial();

        while (tutorial().getCurrentStep() < step)
            tutorial().next();
    }

    // findNearestBand returns a pair; only its first member, the band index, is used here.
    static int band (double hz) { return FrequencyTable::findNearestBand (hz).first; }

    /** Every band the display engine draws is the band the parameters hold. */
    void expectDisplayFollowsParameters()
    {
        const auto& display = processor.getDisplayEngine();

        for (int b = 0; b < QuillonEngine::numBands; ++b)
        {
            // ASSERT in a void helper only returns from the helper. The trailing band number names
            // the failing band.
            ASSERT_EQ (display.getBandType (b), static_cast<int> (parameterValue (processor, "bandType" + juce::String (b)))) << b;
            ASSERT_FLOAT_EQ (display.getBandGain (b), parameterValue (processor, "band" + juce::String (b))) << b;
        }
    }

    SorrelQuillonProcessor processor;
    std::unique_ptr<EditorRig> rig;
};

TEST_F (TutorialEditor, StartsByItselfAboutHalfASecondAfterTheFirstEditorOnly)
{
    rig = std::make_unique<EditorRig> (processor);
    // 300 ms is too early and 700 ms is late enough, which brackets the half-second delay.
    pump (300);
    EXPECT_FALSE (tutorial().isVisible());
    pump (400);
    ASSERT_TRUE (tutorial().isVisible());
    EXPECT_EQ (tutorial().getCurrentStep(), 0);
    EXPECT_EQ (tutorial().getBounds(), editor().getLocalBounds());

    tutorial().close();
    // Closing the tour marks it as seen, so the next editor on this machine stays quiet.
    EXPECT_EQ (FirstRunMarker::location().loadFileAsString(), "seen");

    rig = std::make_unique<EditorRig> (processor);
    pump (700);
    EXPECT_FALSE (tutorial().isVisible());

    // Gone before the delay: nothing happens.
    FirstRunMarker::location().deleteFile();
    // The editor is destroyed before its delay runs out. The test passes if the pending start
    // neither shows anything nor crashes.
    rig = std::make_unique<EditorRig> (processor);
    rig.reset();
    pump (700);
}

TEST_F (TutorialEditor, ButtonsKeysAndPressesStepThroughToDoneWhichWritesTheMarker)
{
    openEditor();
    editor().startTutorial();
    // Back at step 0 is a no-op rather than a wrap.
    tutorial().back();
    EXPECT_EQ (tutorial().getCurrentStep(), 0);
    EXPECT_EQ (tutorial().getNextButton().getButtonText(), "NEXT");

    // Return and Space each advance a step (0 to 2). Shift+Return and other keys are declined and
    // change nothing.
    EXPECT_TRUE (tutorial().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (tutorial().keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (tutorial().keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (tutorial().keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (tutorial().getCurrentStep(), 2);

    // triggerClick posts its click asynchronously, hence the pump before checking.
    tutorial().getBackButton().triggerClick();
    pump (30);
    EXPECT_EQ (tutorial().getCurrentStep(), 1);

    // Inside the card only the buttons act; outside it a press moves on.
    const auto card = tutorial().getCardBounds();
    tutorial().mouseDown (mouseEventAt (tutorial(), card.getCentre().toFloat()));
    EXPECT_EQ (tutorial().getCurrentStep(), 1);
    tutorial().mouseDown (mouseEventAt (tutorial(), { 5.0f, 5.0f }));
    EXPECT_EQ (tutorial().getCurrentStep(), 2);

    while (tutorial().getCurrentStep() < tutorial().getNumSteps() - 1)
        tutorial().next();

    // Nine steps, so the last index is 8, and there the next button reads DONE. The marker is only
    // written once DONE is pressed.
    EXPECT_EQ (tutorial().getCurrentStep(), 8);
    EXPECT_EQ (tutorial().getNextButton().getButtonText(), "DONE");
    EXPECT_FALSE (FirstRunMarker::exists());
    tutorial().getNextButton().triggerClick();
    pump (30);
    EXPECT_FALSE (tutorial().isVisible());
    EXPECT_EQ (FirstRunMarker::location().loadFileAsString(), "seen");
}

TEST_F (TutorialEditor, DemonstrationBandsAreDrawnButNeverWrittenAndEndWithTheirSteps)
{
    // Band 70 stands for a user's own edit, made before the tour, which the saved preset must
    // keep.
    setParameterValue (processor, "band70", 2.0f);
    openEditor();
    pump (80);
    const int bell = band (240.0), lowCut = band (45.0), shelf = band (12500.0);
    const auto& display = processor.getDisplayEngine();

    // At step 2 the display shows a bell at 240 Hz (+5), a low cut near 45 Hz and a -4 high shelf
    // near 12.5 kHz.
    goToStep (2);
    EXPECT_EQ (display.getBandType (lowCut), QuillonEngine::lowCut);
    EXPECT_EQ (display.getBandType (shelf), QuillonEngine::highShelf);
    EXPECT_FLOAT_EQ (display.getBandGain (shelf), -4.0f);
    EXPECT_FLOAT_EQ (display.getBandGain (bell), 5.0f);
    pump (120); // the editor's ticks leave the demonstration alone
    EXPECT_EQ (display.getBandType (lowCut), QuillonEngine::lowCut);

    for (int b : { bell, lowCut, shelf })
    {
        // The demonstration bands exist only in the display engine; their gain and type parameters
        // stay at 0.
        EXPECT_EQ (parameterValue (processor, "band" + juce::String (b)), 0.0f);
        EXPECT_EQ (parameterValue (processor, "bandType" + juce::String (b)), 0.0f);
    }

    // Back to step 1: the cuts go, the bell stays.
    tutorial().back();
    EXPECT_EQ (display.getBandType (lowCut), QuillonEngine::bell);
    EXPECT_EQ (display.getBandType (shelf), QuillonEngine::bell);
    EXPECT_FLOAT_EQ (display.getBandGain (bell), 5.0f);

    // Escape during step 2: every band comes back from the parameters, and a preset saved
    // now holds only what the user shaped.
    tutorial().next();
    ASSERT_TRUE (tutorial().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (tutorial().isVisible());
    EXPECT_FALSE (editor().isTutorialDemoActive());
    expectDisplayFollowsParameters();

    const auto preset = editor().getPresetManager().createPresetXml ("After the tour");
    std::vector<int> saved;

    // Only children with an idx attribute are band entries. Band 70 alone must appear, so no
    // demonstration band leaked into the parameters.
    for (auto* element : preset->getChildIterator())
        if (element->hasAttribute ("idx"))
            saved.push_back (element->getIntAttribute ("idx"));

    EXPECT_EQ (saved, std::vector<int> { 70 });
}

TEST_F (TutorialEditor, ATourStartedBeforeItsWindowShowsTakesTheKeysOnceItDoes)
{
    // A slow start (or a host that maps its window late) opens the tour before the window shows;
    // the window then gets the system's focus and keys must still reach the tour.
    openEditor();
    editor().startTutorial();
    ASSERT_FALSE (editor().isShowing());
    const auto window = rig->showInWindow();
    // Asks the OS to bring the window forward with focus. Whether it gets focus depends on the
    // display, so the wait below can fail on its own.
    window->toFront (true);

    const auto waitUntil = [] (auto condition, juce::uint32 timeoutMs) {
        // Polls in 20 ms pumps until the condition holds or the timeout passes. The subtraction on
        // the unsigned millisecond counter stays correct if the counter wraps.
        for (const auto start = juce::Time::getMillisecondCounter(); ! condition() && juce::Time::getMillisecondCounter() - start < timeoutMs;)
            pump (20);
    };

    waitUntil ([&] { return window->getPeer() != nullptr && window->getPeer()->isFocused(); }, 3000);
    ASSERT_TRUE (window->getPeer() != nullptr && window->getPeer()->isFocused()) << "the display gave the window no focus";
    // The editor's ticks take the focus back to the tour; the first can come late.
    waitUntil ([&] { return tutorial().hasKeyboardFocus (false); }, 2000);
    // Sends the key through the window's peer, so it travels the real focus path rather than
    // calling keyPressed directly.
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (tutorial().isVisible());
    EXPECT_EQ (FirstRunMarker::location().loadFileAsString(), "seen");
    // Takes the editor out of the window before the window is destroyed.
    window->clearContentComponent();
}

TEST_F (TutorialEditor, TheBandListIsShownForItsStepAndPutBackAsItWas)
{
    // Runs once with the band list hidden and once with it shown, to check the tour restores
    // whichever state it found.
    for (const bool listedAtStart : { false, true })
    {
        openEditor();
        // A synchronous notification, so the list is shown or hidden before the assertion.
        editor().getControls().getListButton().setToggleState (listedAtStart, juce::sendNotificationSync);
        ASSERT_EQ (editor().isListShown(), listedAtStart);

        // At step 4 the list is hidden whatever its starting state; step 5 shows it and turns its
        // button on to match.
        goToStep (4);
        EXPECT_FALSE (editor().isListShown()) << listedAtStart;
        tutorial().next();
        EXPECT_TRUE (editor().isListShown()) << listedAtStart;
        EXPECT_TRUE (editor().getControls().getListButton().getToggleState());

        tutorial().close();
        EXPECT_EQ (editor().isListShown(), listedAtStart);
        EXPECT_EQ (editor().getControls().getListButton().getToggleState(), listedAtStart);
    }
}

TEST_F (TutorialEditor, AMarkerThatCannotBeWrittenLeavesTheOldFileWholeAndNothingBesideIt)
{
    const auto marker = FirstRunMarker::location();
    ASSERT_TRUE (marker.getParentDirectory().createDirectory());
    // Leaves an old marker holding "old", to check that a failed write keeps it.
    ASSERT_TRUE (marker.replaceWithText ("old"));

    {
        LockedFolder locked (marker.getParentDirectory());

        // If the folder cannot be locked, the write could not fail, and the test would prove
        // nothing.
        if (! locked.lock())
            GTEST_SKIP() << "this machine cannot lock a folder";

        EXPECT_FALSE (FirstRunMarker::write());
    }

    EXPECT_EQ (marker.loadFileAsString(), "old");
    // The old marker must be the folder's only entry, so a failed write leaves no stray file
    // beside it.
    EXPECT_EQ (marker.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A folder that cannot be made: nothing written, no crash.
    EXPECT_FALSE (FirstRunMarker::write (marker.getChildFile ("below-a-file").getChildFile ("tutorial.seen")));
    // Once the lock is released, the default location can be written again.
    EXPECT_TRUE (FirstRunMarker::write());
    EXPECT_EQ (marker.loadFileAsString(), "seen");
}

TEST_F (TutorialEditor, TheHelpLatchTurnsHoverHelpOnForThisAndTheNextEditor)
{
    openEditor();
    EXPECT_FALSE (editor().isHelpModeOn());
    editor().getControls().getHelpButton().triggerClick();
    pump (30);
    ASSERT_TRUE (editor().isHelpModeOn());
    EXPECT_EQ (editor().getHelpTooltipWindow()->getParentComponent(), &editor());
    // Help mode is kept as a property on the processor's parameter state. That is why the next
    // editor, made on the same processor, opens with it on.
    EXPECT_TRUE (static_cast<bool> (processor.getParameterState().state.getProperty ("helpMode")));

    openEditor();
    EXPECT_TRUE (editor().isHelpModeOn());
    EXPECT_TRUE (editor().getControls().getHelpButton().getToggleState());
    editor().getControls().getHelpButton().triggerClick();
    pump (30);
    EXPECT_FALSE (editor().isHelpModeOn());
    EXPECT_FALSE (static_cast<bool> (processor.getParameterState().state.getProperty ("helpMode")));
}

TEST_F (TutorialEditor, AnyPressClosesTheQuickStartPageAndDoesNothingElse)
{
    openEditor();
    // Paints a frame first, so the plain snapshot shows the drawn graph to compare against.
    rig->paintFrame();
    const auto plain = editor().createComponentSnapshot (editor().getLocalBounds());
    editor().showQuickStart();
    const auto page = editor().createComponentSnapshot (editor().getLocalBounds());
    // At pixel (640, 100) the Quick Start card covers the graph, so the two snapshots differ
    // there.
    EXPECT_NE (page.getPixelAt (640, 100), plain.getPixelAt (640, 100)); // the card covers the graph

    // Aims at band 80's frequency on the graph, halfway down the plot, where a press would
    // normally select that band.
    const auto bandPoint = juce::Point<float> (editor().getGraph().getMapping().freqToX (FrequencyTable::getBandTable()[80].frequency), editor().getGraph().getPlotBounds().getCentreY());
    clickAt (editor(), bandPoint);
    EXPECT_FALSE (editor().isQuickStartShown());
    // The press only closed the page; band 80 was not selected.
    EXPECT_NE (parameterValue (processor, "selectedBand"), 80.0f);
}
} // namespace
