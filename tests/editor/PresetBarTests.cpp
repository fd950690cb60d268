/*
 * Drives a live editor through its own methods, not window events, to test how the preset bar
 * steps, saves, names and lists presets. The pure step rule is tested alone first; every other
 * test uses the PresetEditor fixture, which empties the user preset folder before and after each
 * test so counts of saved files start from nothing. The fixture also registers a HostListener on
 * the processor, letting tests check that parameter gestures stay balanced. Key presses in the
 * name field are reported through the message loop, so each is followed by a short dispatch run
 * before results are read.
 */
#include <gtest/gtest.h>

#include "dsp/FrequencyTable.h"
#include "presets/PresetManager.h"
#include "support/EditorRig.h"
#include "support/LockedFolder.h"
#include "support/ParameterAccess.h"

// The preset bar, its menu and the save-preset card, on a real editor with the user's preset
// folder in the test's own home.

namespace
{
TEST (PresetBarSteps, ArrowsWrapAndFallBackToTheEndsOfTheList)
{
    struct Case
    {
        int count, current, direction, expected;
    };

    // Each row is preset count, current index, arrow direction and expected index; a current index
    // of -1 means the current name is not in the list, and an empty list yields -1.
    const Case cases[] = {
        { 3, 1, 1, 2 },
        { 3, 1, -1, 0 },
        { 3, 2, 1, 0 },   // wraps forward
        { 3, 0, -1, 2 },  // wraps back
        { 3, -1, 1, 0 },  // none current: the first
        { 3, -1, -1, 2 }, // none current: the last
        { 1, 0, 1, 0 },   // one preset: reloaded
        { 1, 0, -1, 0 },
        { 0, -1, 1, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetBar::stepTarget (c.count, c.current, c.direction), c.expected) << c.current << " " << c.direction;
}

class PresetEditor : public ::testing::Test
{
public:
    // Members are built in declaration order, so the rig and its editor already exist when this
    // body empties the folder and starts listening.
    PresetEditor()
    {
        folder.deleteRecursively();
        processor.addListener (&host);
    }

    // The listener goes first, then the editor, and only then the folder, so files the editor
    // wrote during the test are removed too.
    ~PresetEditor() override
    {
        processor.removeListener (&host);
        rig.reset();
        folder.deleteRecursively();
    }

    // These accessors follow whatever rig currently holds, since a test may reset or replace it; a
    // reference kept across that would dangle.
    SorrelQuillonEditor& editor() { return *rig->editor; }
    PresetManager& presets() { return editor().getPresetManager(); }
    PresetBar& bar() { return editor().getHeader().getPresetBar(); }

    // The arrows and the save button are areas of the bar itself, so a mouse-down at an area's
    // centre is how they are pressed.
    void press (juce::Rectangle<float> area) { bar().mouseDown (mouseEventAt (bar(), area.getCentre())); }

    // An ASSERT inside this helper returns only from the helper, so the calling test carries on;
    // setText with false replaces the text without a change message.
    void openCardWith (const juce::String& text)
    {
        editor().showSavePresetDialog();
        ASSERT_TRUE (editor().isSaveOverlayOpen());
        editor().getPresetNameEditor().setText (text, false);
    }

    /** A key in the name field; the field reports Return and Escape through the message loop. */
    void pressKey (int keyCode)
    {
        editor().getPresetNameEditor().keyPressed (juce::KeyPress (keyCode));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // Scale 1 keeps the snapshot's pixels in the bar's local coordinates, matching the layout
    // rectangles that are measured in it.
    juce::Image barImage() { return bar().createComponentSnapshot (bar().getLocalBounds(), true, 1.0f); }

    // Highest HSB brightness in the area; an empty area gives 0, and the area must lie inside the
    // image.
    static float brightest (const juce::Image& image, juce::Rectangle<int> area)
    {
        float most = 0.0f;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                most = std::max (most, image.getPixelAt (x, y).getBrightness());

        return most;
    }

    const juce::File folder = PresetManager::getDefaultUserFolder();
    SorrelQuillonProcessor processor;
    HostListener host;
    std::unique_ptr<EditorRig> rig = std::make_unique<EditorRig> (processor);
};

TEST_F (PresetEditor, ArrowsLoadTheNeighbouringPresetOrTheEndsWhenTheNameIsNotListed)
{
    const auto& list = presets().getPresets();
    ASSERT_GT (list.size(), 2u);

    // A name missing from the list leaves no current index, so the previous arrow falls back to
    // the last preset, and that name is also written into the processor's state.
    presets().adoptPresetName ("A preset whose file was deleted");
    press (bar().getPrevArea());
    EXPECT_EQ (presets().getCurrentName(), list.back().name);
    EXPECT_EQ (processor.getParameterState().state.getProperty ("wrenPresetName").toString(), list.back().name);

    // Next from the last entry wraps to the first, and next again reaches the second.
    press (bar().getNextArea());
    EXPECT_EQ (presets().getCurrentName(), list.front().name);
    press (bar().getNextArea());
    EXPECT_EQ (presets().getCurrentName(), list[1].name);
    EXPECT_FALSE (presets().isModified());

    // The display engine draws what was loaded at once.
    const auto second = presets().readPresetXml (list[1]);
    ASSERT_NE (second, nullptr);

    // No message-loop run separates the load from this check, so the display engine's gains must
    // already match the loaded parameters.
    for (int band = 0; band < QuillonEngine::numBands; ++band)
        EXPECT_FLOAT_EQ (processor.getDisplayEngine().getBandGain (band), parameterValue (processor, "band" + juce::String (band))) << band;
}

TEST_F (PresetEditor, TheCardSavesOnReturnAndSaveAndCancelsOnEscapeButNeverSavesABlankName)
{
    struct Case
    {
        const char* typed;
        std::function<void (PresetEditor&)> act;
        bool saved, stillOpen;
    };

    // The padded name checks that saving trims it; the all-blank name must neither save nor close
    // the card.
    const Case cases[] = {
        { "Return Mix", [] (PresetEditor& t) { t.pressKey (juce::KeyPress::returnKey); }, true, false },
        { "  Button Mix  ", [] (PresetEditor& t) { t.editor().getSavePresetButton().triggerClick(); juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }, true, false },
        { "Escaped Mix", [] (PresetEditor& t) { t.pressKey (juce::KeyPress::escapeKey); }, false, false },
        { "Cancelled Mix", [] (PresetEditor& t) { t.editor().getCancelPresetButton().triggerClick(); juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }, false, false },
        { "    ", [] (PresetEditor& t) { t.pressKey (juce::KeyPress::returnKey); }, false, true },
    };

    for (const auto& c : cases)
    {
        const auto before = presets().getCurrentName();
        openCardWith (c.typed);
        c.act (*this);

        const auto name = juce::String (c.typed).trim();
        // The isNotEmpty guard keeps the blank case from counting a file named only by its
        // extension.
        EXPECT_EQ (folder.getChildFile (name + ".wrenpreset").existsAsFile() && name.isNotEmpty(), c.saved) << c.typed;
        EXPECT_EQ (editor().isSaveOverlayOpen(), c.stillOpen) << c.typed;
        EXPECT_EQ (editor().getPresetNameEditor().isVisible(), c.stillOpen) << c.typed;
        // A save makes the trimmed name current; every other outcome leaves the name from before
        // the card opened.
        EXPECT_EQ (presets().getCurrentName(), c.saved ? name : before) << c.typed;

        // Only the blank case leaves the card open; closing it lets the next case open a fresh
        // one.
        if (c.stillOpen)
            editor().dismissSavePresetOverlay (false);
    }

    // Two of the five cases save, so exactly two files remain.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 2);
}

TEST_F (PresetEditor, SavingUnderAnExistingNameReplacesItAndAFailedWriteLeavesTheOldFileWhole)
{
    setParameterValue (processor, "band40", 3.0f);
    openCardWith ("Keep");
    pressKey (juce::KeyPress::returnKey);
    const auto file = folder.getChildFile ("Keep.wrenpreset");
    const auto original = file.loadFileAsString();
    ASSERT_TRUE (original.isNotEmpty());

    setParameterValue (processor, "band40", -3.0f);
    presets().adoptPresetName ("Init");

    {
        LockedFolder locked (folder);

        // Skipping here leaves the scope, so the folder's lock is released before the test ends.
        if (! locked.lock())
            GTEST_SKIP() << "this machine cannot lock a folder";

        openCardWith ("Keep");
        pressKey (juce::KeyPress::returnKey);
        EXPECT_FALSE (editor().isSaveOverlayOpen());
        // The failed write still closes the card, but the current name stays Init rather than
        // becoming Keep.
        EXPECT_EQ (presets().getCurrentName(), "Init");
    }

    EXPECT_EQ (file.loadFileAsString(), original);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1); // nothing half-written beside it

    openCardWith ("Keep");
    pressKey (juce::KeyPress::returnKey);
    EXPECT_NE (file.loadFileAsString(), original);
    EXPECT_EQ (presets().getCurrentName(), "Keep");
    // Rescanning reads the folder again, so the count reflects what is on disk, not only the
    // manager's own list.
    presets().rescan();
    EXPECT_EQ (std::count_if (presets().getPresets().begin(), presets().getPresets().end(), [] (const auto& i) { return i.name == "Keep"; }), 1);
}

TEST_F (PresetEditor, TheMenuTicksTheCurrentPresetAndListsANewUserPresetInAlphabeticalOrder)
{
    const auto read = [this] {
        // Separators are dropped, so neighbouring entries in this vector are neighbouring items of
        // the menu.
        std::vector<std::pair<juce::String, bool>> items; // (text, ticked); section headers as "#text"
        auto menu = editor().getHeader().buildPresetMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSectionHeader)
                items.push_back ({ "#" + item.text, false });
            else if (! item.isSeparator)
                items.push_back ({ item.text, item.isTicked });
        }

        return items;
    };

    presets().loadPreset (*presets().findPreset ("Vocal - Male Lead"));
    auto items = read();
    ASSERT_FALSE (items.empty());
    EXPECT_EQ (items.front().first, "#Essentials");
    EXPECT_EQ (items.back().first, "Save Preset...");
    // Exactly one item in the whole menu carries the tick.
    EXPECT_EQ (std::count_if (items.begin(), items.end(), [] (const auto& i) { return i.second; }), 1);
    EXPECT_TRUE (std::find (items.begin(), items.end(), std::pair<juce::String, bool> ("Vocal - Male Lead", true)) != items.end());

    // The names are saved in reverse alphabetical order, so the sorted listing cannot come from
    // save order; Alpha, saved last, is current.
    for (auto* name : { "Zed", "Beta", "Alpha" })
    {
        openCardWith (name);
        pressKey (juce::KeyPress::returnKey);
    }

    items = read();
    const auto user = std::find (items.begin(), items.end(), std::pair<juce::String, bool> ("#User", false));
    ASSERT_NE (user, items.end());
    // At least five entries from the header on keep user[1] to user[4] in range.
    ASSERT_GE (items.end() - user, 5);
    EXPECT_EQ (user[1], (std::pair<juce::String, bool> ("Alpha", true)));
    EXPECT_EQ (user[2], (std::pair<juce::String, bool> ("Beta", false)));
    EXPECT_EQ (user[3], (std::pair<juce::String, bool> ("Zed", false)));
    EXPECT_EQ (user[4].first, "Save Preset...");
}

TEST_F (PresetEditor, TheModifiedDotFollowsTheSoundAndSitsAfterTheVisibleName)
{
    presets().loadPreset (*presets().findPreset ("Init"));
    auto layout = bar().nameLayout();
    const auto dot = layout.dot.getSmallestIntegerContainer();
    const float nameCentre = layout.textBox.getCentreX();
    // With the name fitting its box the dot sits 5 px past the text's right edge: a box centred at
    // 200 with text 80 wide puts the dot at 200 + 40 + 5 = 245.
    EXPECT_NEAR (layout.dot.getX(), nameCentre + 0.5f * layout.textWidth + 5.0f, 0.01f);
    EXPECT_LT (brightest (barImage(), dot), 0.2f);

    setParameterValue (processor, "band50", 2.0f);
    auto image = barImage();
    EXPECT_GT (brightest (image, dot), 0.35f);

    // The name's last lit column ends about 5 pixels before the dot.
    const auto nameBand = layout.textBox.getSmallestIntegerContainer().withTrimmedTop (4).withTrimmedBottom (4);
    int lastLit = -1;

    // Each one-pixel column from the box's left edge up to just before the dot is tested; the last
    // bright one marks the end of the drawn name.
    for (int x = nameBand.getX(); x < dot.getX() - 1; ++x)
        if (brightest (image, nameBand.withX (x).withWidth (1)) > 0.35f)
            lastLit = x;

    EXPECT_NEAR (lastLit, layout.dot.getX() - 5.0f, 2.0f);

    press (bar().getNextArea());
    // Next then previous reloads Init from its file, which clears the modified state.
    press (bar().getPrevArea()); // Init again, as saved
    EXPECT_LT (brightest (barImage(), dot), 0.2f);

    // A name wider than its box is shortened; the dot sits right after the box.
    ASSERT_TRUE (presets().saveUserPreset ("A very long preset name that cannot possibly fit in the bar"));
    setParameterValue (processor, "band50", -2.0f);
    layout = bar().nameLayout();
    // Once the text is wider than its box, the dot is placed from the box's right edge instead of
    // from the text's width.
    ASSERT_GT (layout.textWidth, layout.textBox.getWidth());
    EXPECT_NEAR (layout.dot.getX(), layout.textBox.getRight() + 5.0f, 0.01f);
    EXPECT_GT (brightest (barImage(), layout.dot.getSmallestIntegerContainer()), 0.35f);
}
TEST_F (PresetEditor, AUserPresetNamedLikeAFactoryPresetIsToldApartAndRemembered)
{
    // The card starts with the current name: Return saves a user preset of the factory's name.
    presets().loadPreset (*presets().findPreset ("Vocal - Male Lead"));
    setParameterValue (processor, "band40", 3.0f);
    openCardWith (presets().getCurrentName());
    pressKey (juce::KeyPress::returnKey);
    ASSERT_TRUE (folder.getChildFile ("Vocal - Male Lead.wrenpreset").existsAsFile());

    EXPECT_EQ (bar().nameLayout().text, "Vocal - Male Lead (User)");
    EXPECT_FALSE (presets().isModified());

    std::vector<std::pair<juce::String, bool>> items;

    {
        auto menu = editor().getHeader().buildPresetMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text.startsWith ("Vocal - Male Lead"))
                items.push_back ({ it.getItem().text, it.getItem().isTicked });
    }

    // Only the two presets sharing the factory name are collected, and only the user's one is
    // ticked.
    EXPECT_EQ (items, (std::vector<std::pair<juce::String, bool>> { { "Vocal - Male Lead", false }, { "Vocal - Male Lead (User)", true } }));

    // The next start (a new editor on the saved session) remembers the user's, unmodified.
    juce::MemoryBlock session;
    // The session is saved, the first editor is closed, and a new processor and editor are built
    // from the saved bytes alone.
    processor.getStateInformation (session);
    rig.reset();
    SorrelQuillonProcessor restored;
    restored.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
    EditorRig next (restored);
    EXPECT_EQ (next.editor->getHeader().getPresetBar().nameLayout().text, "Vocal - Male Lead (User)");
    EXPECT_FALSE (next.editor->getPresetManager().isModified());

    // Loading the factory preset: the tick and the name move to it.
    auto& nextPresets = next.editor->getPresetManager();
    // The lookup with false is the one whose load the test expects to be the factory entry, as the
    // isFactory check then confirms.
    nextPresets.loadPreset (*nextPresets.findPreset ("Vocal - Male Lead", false));
    EXPECT_EQ (next.editor->getHeader().getPresetBar().nameLayout().text, "Vocal - Male Lead");
    EXPECT_TRUE (nextPresets.getCurrentPreset()->isFactory);
    // The fixture gets a rig on its own processor back before it is torn down.
    rig = std::make_unique<EditorRig> (processor);
}

TEST_F (PresetEditor, AnArrowEndsAGraphDragAsTheMenuDoes)
{
    setParameterValue (processor, "band60", 3.0f);
    // The dispatch run and the painted frame come before the press, which is aimed at where band
    // 60's marker sits at +3 dB.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
    rig->paintFrame();

    const auto plot = editor().getGraph().getPlotBounds();
    // At a 24 dB span, +3 dB lies 0.375 of the plot's height below its top: 135 px for a plot 360
    // px high.
    const juce::Point<float> marker (editor().getGraph().getMapping().freqToX (FrequencyTable::getBandTable()[60].frequency), plot.getY() + plot.getHeight() * (0.5f - 3.0f / 24.0f));
    editor().getGraph().mouseDown (mouseEventAt (editor().getGraph(), marker));
    editor().getGraph().mouseDrag (mouseEventAt (editor().getGraph(), marker - juce::Point<float> (0.0f, 20.0f), juce::ModifierKeys::leftButtonModifier, 1, marker));
    ASSERT_EQ (editor().getGraph().getInteraction().getDragBand(), 60);

    // Pressing an arrow while the graph is still dragging must end the drag and leave no gesture
    // open.
    press (bar().getNextArea());
    EXPECT_EQ (editor().getGraph().getInteraction().getDragBand(), -1);
    EXPECT_TRUE (editor().getGestures().isEmpty());
    EXPECT_TRUE (host.gesturesBalanced()); // the load itself writes outside gestures, as hosts expect

    // The release that follows writes nothing of the old drag.
    const auto loaded = parameterValue (processor, "band60");
    // The release comes 40 px above the marker, a further move, yet band 60 must keep the loaded
    // value.
    editor().getGraph().mouseUp (mouseEventAt (editor().getGraph(), marker - juce::Point<float> (0.0f, 40.0f), {}, 1, marker));
    EXPECT_EQ (parameterValue (processor, "band60"), loaded);
}
} // namespace
