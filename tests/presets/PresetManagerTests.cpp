/*
 * Tests the preset manager against a live processor. Factory presets are checked against a
 * hand-written table of band values. User preset files are scanned from a temporary folder, then
 * saved, reloaded and compared parameter by parameter. The modified mark is checked against single
 * moves of each kind of stored setting. Each test gets a fresh processor and a PresetManager bound
 * to a new Presets folder, which SetUp creates and TearDown removes. A fuzz test passes mutated
 * preset documents through parsePreset, applyXml and captureSnapshotFromXml, then requires every
 * parameter and snapshot value to be finite and within 0..1.
 */
#include <gtest/gtest.h>

#include "presets/PresetManager.h"
#include "processor/SorrelQuillonProcessor.h"
#include "support/LockedFolder.h"
#include "support/ParameterAccess.h"
#include "support/XmlAssertionGuard.h"

namespace
{
// One band named by a factory preset: its band index, then gain, Q, type code and slope in the
// parameters' own units, in the same order band() returns them.
struct BandRow
{
    int idx;
    float gain, q;
    int type;
    float slope;
};
// A factory preset as the table expects it. It lists only the bands the preset names; every band
// it leaves out is expected flat, with gain 0, Q 4.318, type 0 and slope 0.
struct PresetRow
{
    const char* name;
    const char* category;
    std::vector<BandRow> bands;
};

// The factory table, written out independently of the resource files.
const std::vector<PresetRow> factoryTable = {
    { "Init", "Essentials", {} },
    { "Vocal - Male Lead", "Vocals", { { 22, 0, 4.318f, 4, 0.143f }, { 45, -2.5f, 2.0f, 0, 0 }, { 83, 2.0f, 1.2f, 0, 0 }, { 93, 2.5f, 1.5f, 0, 0 }, { 110, 2.0f, 4.318f, 2, 0 } } },
    { "Vocal - Female Lead", "Vocals", { { 27, 0, 4.318f, 4, 0.143f }, { 47, -2.0f, 2.5f, 0, 0 }, { 70, -1.5f, 3.0f, 0, 0 }, { 95, 2.0f, 1.2f, 0, 0 }, { 108, 2.5f, 4.318f, 2, 0 } } },
    { "Kick - Punch & Click", "Drums", { { 19, 3.0f, 1.0f, 0, 0 }, { 51, -4.0f, 2.0f, 0, 0 }, { 93, 3.0f, 1.2f, 0, 0 } } },
    { "Snare - Crack & Body", "Drums", { { 29, 0, 4.318f, 4, 0.143f }, { 39, 2.5f, 1.2f, 0, 0 }, { 57, -2.5f, 5.0f, 0, 0 }, { 95, 3.5f, 1.0f, 0, 0 } } },
    { "Bass - Electric Definition", "Bass", { { 9, 0, 4.318f, 4, 0.143f }, { 26, 2.5f, 1.0f, 0, 0 }, { 44, -2.0f, 2.0f, 0, 0 }, { 65, 2.0f, 1.5f, 0, 0 } } },
    { "Acoustic - Strum Shine", "Guitars & Keys", { { 26, 0, 4.318f, 4, 0.143f }, { 40, -2.5f, 2.0f, 0, 0 }, { 86, 1.5f, 1.2f, 0, 0 }, { 107, 2.0f, 4.318f, 2, 0 } } },
    { "Piano / Pads - Sit Back", "Guitars & Keys", { { 21, 0, 4.318f, 4, 0 }, { 49, -2.0f, 1.5f, 0, 0 }, { 87, -1.5f, 2.0f, 0, 0 }, { 110, 1.5f, 4.318f, 2, 0 } } },
    { "Rovedi - Gentle Glue", "Rovedi", { { 1, 0, 4.318f, 4, 0 }, { 19, 0.8f, 0.8f, 0, 0 }, { 46, -0.8f, 1.0f, 0, 0 }, { 110, 0.8f, 4.318f, 2, 0 } } },
    { "Rovedi - Tilt Bright", "Rovedi", { { 34, -1.0f, 4.318f, 1, 0 }, { 86, 1.0f, 4.318f, 2, 0 } } },
    { "Utility - Mud Cut", "Utility", { { 7, 0, 4.318f, 4, 0.143f }, { 46, -3.0f, 1.2f, 0, 0 } } },
    { "Utility - Telephone FX", "Utility", { { 55, 0, 4.318f, 4, 0.429f }, { 74, 3.0f, 1.5f, 0, 0 }, { 87, 0, 4.318f, 3, 0.429f } } },
    { "Vocal - Radio Lead", "Vocals", { { 26, 0, 4.318f, 4, 0.143f }, { 43, -3.0f, 2.0f, 0, 0 }, { 89, 2.5f, 1.0f, 0, 0 }, { 103, 4.0f, 0.9f, 0, 0 }, { 113, 2.0f, 4.318f, 2, 0 } } },
    { "Drum Bus - Glue & Energy", "Drums", { { 11, 0, 4.318f, 4, 0 }, { 23, 1.5f, 0.9f, 0, 0 }, { 53, -1.5f, 1.5f, 0, 0 }, { 105, 1.5f, 4.318f, 2, 0 } } },
    { "Bass - 808 & Sub", "Bass", { { 5, 0, 4.318f, 4, 0.286f }, { 17, 2.0f, 0.8f, 0, 0 }, { 38, -2.5f, 2.5f, 0, 0 }, { 83, 1.5f, 1.2f, 0, 0 } } },
    { "Electric - Amp Focus", "Guitars & Keys", { { 27, 0, 4.318f, 4, 0.143f }, { 49, -1.5f, 1.8f, 0, 0 }, { 79, 2.0f, 1.2f, 0, 0 }, { 92, -2.0f, 3.0f, 0, 0 }, { 104, 0, 4.318f, 3, 0 } } },
    { "Rovedi - Air Lift", "Rovedi", { { 103, -0.5f, 3.0f, 0, 0 }, { 112, 1.2f, 4.318f, 2, 0 } } },
    { "Utility - Harshness Tamer", "Utility", { { 87, -3.0f, 4.5f, 0, 0 }, { 96, -2.0f, 5.0f, 0, 0 }, { 104, -2.0f, 4.0f, 0, 0 } } },
    { "Utility - Pultec Low End", "Utility", { { 3, 0, 4.318f, 4, 0 }, { 21, 3.5f, 0.8f, 0, 0 }, { 39, -2.5f, 1.4f, 0, 0 } } },
};

// Fixture giving each test its own processor, preset manager and preset folder; nothing is shared
// between tests.
class PresetTest : public ::testing::Test
{
protected:
    // createDirectory also creates the missing parent folders; if it fails the test stops here,
    // before any preset is written.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    // Unlocks before deleting, so a folder that a test made unwritable can still be removed;
    // deleting the parent also removes the "WREN EQ" level above Presets.
    void TearDown() override
    {
        lockedFolder.unlock();
        folder.getParentDirectory().deleteRecursively();
    }

    /** Makes the preset folder refuse new files: false when this machine offers no way to do that. */
    bool makeUnwritable() { return lockedFolder.lock(); }

    // Both helpers work in the parameter's real units (dB, Q, type code), not in normalised 0..1
    // values.
    float value (const juce::String& id) { return parameterValue (processor, id); }
    void set (const juce::String& id, float v) { setParameterValue (processor, id, v); }

    /** The band's four values in their units: gain, Q, type, slope. */
    std::array<float, 4> band (int b)
    {
        // The order gain, Q, type, slope matches the expected arrays built in the factory test, so
        // index 3 is always the slope.
        return { value (SorrelQuillonProcessor::getBandParamID (b)), value (SorrelQuillonProcessor::getBandQParamID (b)),
                 value (SorrelQuillonProcessor::getBandTypeParamID (b)), value (SorrelQuillonProcessor::getBandSlopeParamID (b)) };
    }

    // Goes through the same byte-level parser used for documents, so inline test text is handled
    // like a file. ASSERT_NE inside a void helper only returns from the helper, so the caller's
    // test keeps running after a parse failure.
    void applyText (const juce::String& text)
    {
        const auto xml = PresetManager::parsePreset (text.toRawUTF8(), text.getNumBytesAsUTF8());
        ASSERT_NE (xml, nullptr) << text;
        presets.applyXml (*xml);
    }

    // Members are built in declaration order, so folder is set before presets and lockedFolder
    // take it, and processor exists before presets binds to it.
    juce::File folder = juce::File::createTempFile ("presets").getChildFile ("WREN EQ").getChildFile ("Presets");
    SorrelQuillonProcessor processor;
    PresetManager presets { processor, folder };
    LockedFolder lockedFolder { folder };
};

// After a rescan, factory presets must appear first and in the table's exact order, because the
// test compares them index by index.
TEST_F (PresetTest, FactoryPresetsAreListedAndApplyExactlyTheirTable)
{
    presets.rescan();
    const auto& list = presets.getPresets();
    ASSERT_EQ (list.size(), factoryTable.size());

    // Non-default globals are set first, so the test can show that no factory preset touches them.
    set ("mix", 0.7f);
    set ("eqMode", 3.0f);

    for (size_t i = 0; i < factoryTable.size(); ++i)
    {
        const auto& row = factoryTable[i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (list[i].name, juce::String (juce::CharPointer_UTF8 (row.name)));
        EXPECT_EQ (list[i].category, juce::String (row.category));
        EXPECT_TRUE (list[i].isFactory);

        // Loading must succeed, leave the sound unmodified and record the preset's name in the
        // state property wrenPresetName.
        ASSERT_TRUE (presets.loadPreset (list[i]));
        EXPECT_FALSE (presets.isModified());
        EXPECT_EQ (processor.getParameterState().state["wrenPresetName"].toString(), list[i].name);

        for (int b = 0; b < QuillonEngine::numBands; ++b)
        {
            // The flat default for a band the row does not name; the loop below replaces it only
            // when the row lists this band.
            std::array<float, 4> expected { 0.0f, 4.318f, 0.0f, 0.0f };

            for (const auto& r : row.bands)
                if (r.idx == b)
                    expected = { r.gain, r.q, static_cast<float> (r.type), r.slope };

            const auto actual = band (b);

            // Slopes land on the parameter's 0.01 steps (0.143 plays as 0.14).
            for (size_t k = 0; k < 4; ++k)
                ASSERT_NEAR (actual[k], expected[k], k == 3 ? 0.005f : 1e-3f) << "band " << b << " value " << k;
        }

        // No factory preset carries global settings: they stay as they were.
        EXPECT_NEAR (value ("mix"), 0.7f, 1e-6f);
        // eqMode is a whole-number setting, so exact equality is used.
        EXPECT_EQ (value ("eqMode"), 3.0f);
    }

    // Menu sections in order of first appearance.
    juce::StringArray sections;
    // Each menu section is a pair whose first member is the category name; the expected order is
    // the order in which categories first appear in the factory list.
    for (const auto& s : presets.getMenuSections())
        sections.add (s.first);
    EXPECT_EQ (sections.joinIntoString ("|"), "Essentials|Vocals|Drums|Bass|Guitars & Keys|Rovedi|Utility");
}

// Sets a gain on band 70 and a side-only channel mode on band 33 in both engines beforehand. This
// shows that applying a document flattens every band it does not name and clears channel modes.
TEST_F (PresetTest, BandsOutsideTheTableAreIgnoredAndTheLastMentionWins)
{
    set (SorrelQuillonProcessor::getBandParamID (70), 5.0f);
    processor.getAudioEngine().setBandChannelMode (33, QuillonEngine::sideOnly);
    processor.getDisplayEngine().setBandChannelMode (33, QuillonEngine::sideOnly);

    // The document mixes cases the parser must cope with: band indices 200 and -1 outside the
    // table, band 5 named twice, a lower-case tag, and an eqMode of 99, far above the parameter's
    // range.
    applyText (R"(<WrenPreset name="x"><Band idx="200" gain="6"/><Band idx="-1" gain="6"/>
                  <Band idx="5" gain="3" q="2"/><Band idx="5" gain="-4"/><bAnD idx="9" type="3"/>
                  <Global mix="0.25" eqMode="99"/></WrenPreset>)");

    // The second band 5 element sets only gain, so Q 2 from the first element survives. Elements
    // merge attribute by attribute instead of replacing each other.
    EXPECT_EQ (band (5)[0], -4.0f); // the later element wins, attribute by attribute
    EXPECT_NEAR (band (5)[1], 2.0f, 1e-4f);
    EXPECT_EQ (band (9)[2], 3.0f);  // tags match ignoring case
    EXPECT_EQ (band (70)[0], 0.0f); // bands not named are flat
    EXPECT_EQ (band (120)[0], 0.0f);
    EXPECT_NEAR (value ("mix"), 0.25f, 1e-6f);
    // 99 lands on 5, the top of the eqMode parameter's range.
    EXPECT_EQ (value ("eqMode"), 5.0f); // clamped by the parameter
    EXPECT_EQ (processor.getAudioEngine().getBandChannelMode (33), 0);
    EXPECT_EQ (processor.getDisplayEngine().getNumChannelModeBands(), 0);
    // The stored channel-mode string is reset to 121 '0' characters, matching both engines having
    // no channel-mode bands left.
    EXPECT_EQ (processor.getParameterState().state["bandChannel"].toString(), juce::String::repeatedString ("0", 121));
}

// Files are written in non-alphabetical order and with mixed-case names. This shows that sorting
// ignores case: Alpha, beta, gamma.
TEST_F (PresetTest, UserPresetsFollowTheFactoryOnesSortedByName)
{
    for (auto [file, text] : { std::pair { "b.wrenpreset", R"(<WrenPreset name="beta" category="Mine"/>)" },
                               std::pair { "a.wrenpreset", R"(<WrenPreset name="Alpha" category="Mine"/>)" },
                               std::pair { "g.wrenpreset", R"(<WrenPreset name="gamma" category="Mine"/>)" },
                               std::pair { "Nameless.wrenpreset", R"(<WrenPreset/>)" },
                               std::pair { "broken.wrenpreset", "<<< not a document" },
                               std::pair { "other.wrenpreset", R"(<Something name="other"/>)" },
                               std::pair { "skip.txt", R"(<WrenPreset name="not a preset file"/>)" } })
        ASSERT_TRUE (folder.getChildFile (file).replaceWithText (text));

    // The scan skips the unparsable file, the one whose root is not WrenPreset, and the .txt file.
    // A preset without a name takes its file name, and one without a category is filed under User.
    presets.rescan();
    juce::StringArray user;

    for (const auto& info : presets.getPresets())
        if (! info.isFactory)
            user.add (info.name + "/" + info.category);

    EXPECT_EQ (user.joinIntoString ("|"), "Alpha/Mine|beta/Mine|gamma/Mine|Nameless/User");
    // User presets come after every factory preset, so the first entry is still a factory one.
    EXPECT_TRUE (presets.getPresets().front().isFactory);
}

// Sets one value of each kind: gain and Q on band 12, type and slope on band 40, two globals, and
// a channel mode alone on band 99. Reloading must restore all of them exactly.
TEST_F (PresetTest, SavedPresetsRoundTripBitExactly)
{
    set (SorrelQuillonProcessor::getBandParamID (12), 3.7f);
    set (SorrelQuillonProcessor::getBandQParamID (12), 2.345f);
    set (SorrelQuillonProcessor::getBandTypeParamID (40), 4.0f);
    set (SorrelQuillonProcessor::getBandSlopeParamID (40), 0.37f);
    set ("mix", 0.6f);
    set ("punchySustain", 0.73f);
    processor.getDisplayEngine().setBandChannelMode (99, QuillonEngine::midOnly);

    // Stores the normalised value of every parameter so the reload can be compared bit for bit.
    std::vector<float> before;
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());

    // The padded name shows that the preset name is trimmed, while the slash is kept in the name
    // and only left out of the file name.
    ASSERT_TRUE (presets.saveUserPreset ("  Bright / Wide  "));
    EXPECT_EQ (presets.getCurrentName(), "Bright / Wide");
    EXPECT_FALSE (presets.isModified());

    // The file name is made legal; the preset keeps its full name.
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wrenpreset");
    ASSERT_EQ (files.size(), 1);
    EXPECT_FALSE (files[0].getFileName().containsChar ('/'));
    const auto xml = juce::parseXML (files[0]);
    ASSERT_NE (xml, nullptr);
    // Only bands that differ from flat are written, plus one Global element. Band 99 is written
    // even though its values are flat, because its channel mode is set.
    EXPECT_EQ (xml->getNumChildElements(), 4); // Global, bands 12, 40 and 99 (channel mode only)
    // midOnly is stored as ch="1".
    EXPECT_EQ (xml->getChildByAttribute ("idx", "99")->getIntAttribute ("ch"), 1);

    const auto* info = presets.findPreset ("Bright / Wide");
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->category, "User");

    // Loading Init first resets the values, so the later load has to restore them instead of
    // finding them already in place.
    presets.loadPreset (presets.getPresets().front()); // Init
    // Rescanning makes the saved file's entry come from reading the disk.
    presets.rescan();
    ASSERT_TRUE (presets.loadPreset (*presets.findPreset ("Bright / Wide")));

    size_t i = 0;
    // EXPECT_EQ on floats demands bit-exact equality, not closeness.
    for (auto* p : processor.getParameters())
        EXPECT_EQ (p->getValue(), before[i++]) << p->getName (64);
}

// Each name leaves nothing usable once trimmed and made file-legal. Saving must fail, write no
// file and leave the current name empty.
TEST_F (PresetTest, ANameWithNothingLeftForAFileIsBlank)
{
    for (auto name : { "", "   ", "///", "..." })
        EXPECT_FALSE (presets.saveUserPreset (name)) << name;

    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false).isEmpty());
    EXPECT_TRUE (presets.getCurrentName().isEmpty());
}

// Saves once so a file exists, then moves band 3, so the sound differs from that file when the
// folder is locked.
TEST_F (PresetTest, AFailedSaveChangesNothingAndKeepsTheOldFile)
{
    ASSERT_TRUE (presets.saveUserPreset ("Keep"));
    const auto file = folder.getChildFile ("Keep.wrenpreset");
    const auto original = file.loadFileAsString();
    set (SorrelQuillonProcessor::getBandParamID (3), 6.0f);

    // GTEST_SKIP returns from the test, so nothing below runs on machines where the folder cannot
    // be locked.
    if (! makeUnwritable())
        GTEST_SKIP() << "no way to make a folder unwritable on this machine";

    // Both overwriting and creating a new file must fail. The old file stays byte for byte, the
    // current name stays Keep, and the unsaved band 3 change keeps the sound marked modified.
    EXPECT_FALSE (presets.saveUserPreset ("Keep"));
    EXPECT_FALSE (presets.saveUserPreset ("Other"));
    EXPECT_EQ (file.loadFileAsString(), original);
    EXPECT_EQ (presets.getCurrentName(), "Keep");
    EXPECT_TRUE (presets.isModified());

    // A folder that cannot be created.
    const juce::File blocked = folder.getParentDirectory().getChildFile ("blocked");
    // Placing a regular file where a folder would have to be makes the Presets folder under it
    // impossible to create.
    ASSERT_TRUE (blocked.replaceWithText ("a file, not a folder"));
    PresetManager elsewhere (processor, blocked.getChildFile ("Presets"));
    EXPECT_FALSE (elsewhere.saveUserPreset ("Nowhere"));
}

// Uses the Q of band 46, which Mud Cut sets to 1.2. The step value is only required to be
// positive.
TEST_F (PresetTest, OneKnobStepMarksTheSoundModifiedAndStepsBackClearIt)
{
    presets.rescan();
    ASSERT_TRUE (presets.loadPreset (*presets.findPreset ("Utility - Mud Cut")));
    EXPECT_FALSE (presets.isModified());

    auto* q = processor.getParameterState().getParameter (SorrelQuillonProcessor::getBandQParamID (46));
    const float original = q->getValue();
    const float step = q->getNormalisableRange().interval / (q->getNormalisableRange().end - q->getNormalisableRange().start);
    // A normalised move of 0.001 counts as a change, while 0.0004 counts as the loaded value. The
    // check therefore tolerates very small deviations instead of comparing exactly.
    q->setValueNotifyingHost (original + 0.001f);
    EXPECT_TRUE (presets.isModified());
    q->setValueNotifyingHost (original + 0.0004f);
    EXPECT_FALSE (presets.isModified());
    q->setValueNotifyingHost (original);
    EXPECT_FALSE (presets.isModified());
    EXPECT_GT (step, 0.0f);

    // Adopting a name that matches no preset still leaves the sound unmodified.
    presets.adoptPresetName ("no such preset");
    EXPECT_FALSE (presets.isModified());
}

// Each row moves one setting away and back, covering every band field on a named band, a band the
// preset leaves flat, and each global. Each must set the mark on its own and clear it when
// restored.
TEST_F (PresetTest, EveryKindOfSettingAPresetStoresMarksTheSoundModifiedAndClearsWhenRestored)
{
    // "Utility - Mud Cut" names bands 7 and 46; band 80 is one it leaves flat. Each row moves one
    // setting away from the loaded sound and back again.
    presets.rescan();
    ASSERT_TRUE (presets.loadPreset (*presets.findPreset ("Utility - Mud Cut")));
    ASSERT_FALSE (presets.isModified());

    const struct
    {
        juce::String id;
        float changed;
    } rows[] = {
        { SorrelQuillonProcessor::getBandParamID (46), 1.5f },      // -3 dB in the preset
        { SorrelQuillonProcessor::getBandQParamID (46), 3.0f },     // 1.2
        { SorrelQuillonProcessor::getBandTypeParamID (46), 2.0f },  // Bell -> High Shelf
        { SorrelQuillonProcessor::getBandSlopeParamID (46), 0.5f }, // 0
        { SorrelQuillonProcessor::getBandTypeParamID (7), 0.0f },   // Low Cut -> Bell
        { SorrelQuillonProcessor::getBandSlopeParamID (7), 1.0f },  // 0.143
        { SorrelQuillonProcessor::getBandParamID (80), -4.0f },     // flat
        { SorrelQuillonProcessor::getBandQParamID (80), 10.0f },
        { SorrelQuillonProcessor::getBandTypeParamID (80), 5.0f }, // Notch
        { SorrelQuillonProcessor::getBandSlopeParamID (80), 0.75f },
        { "mix", 0.4f },
        { "eqMode", 3.0f },
        { "vintageConsole", 2.0f },
        { "punchySustain", 0.85f },
        { "shelfDip", 0.9f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id.toStdString());
        const float original = value (row.id);
        // Guards each row: if the changed value equalled the loaded one, the modified check would
        // prove nothing.
        ASSERT_GT (std::abs (row.changed - original), 0.01f);
        set (row.id, row.changed);
        EXPECT_TRUE (presets.isModified());
        set (row.id, original);
        EXPECT_FALSE (presets.isModified());
    }
}

// Starts from a real factory document, and the fixed seed 17 makes the 10000 rounds of mutation
// repeat identically on every run.
TEST_F (PresetTest, MutatedDocumentsNeverCrashOrLeaveAParameterOutOfRange)
{
    presets.rescan();
    const auto seed = presets.readPresetXml (*presets.findPreset ("Vocal - Radio Lead"))->toString();
    juce::Random random (17);
    // Tokens cover non-finite and huge numbers, out-of-range values, stray markup and escapes,
    // duplicate attributes, invalid UTF-8 bytes, deep nesting and an early closing tag.
    const char* tokens[] = { "nan", "inf", "-inf", "1e308", "-1e308", "99999", "-5", "<", ">", "\"", "&amp;", "<Band idx=\"5\"/>",
                             "<Global mix=\"nan\"/>", "idx=\"7\" idx=\"8\"", "\xff\xfe", "\xc3", "<a><a><a><a>", "</WrenPreset>" };

    const XmlAssertionGuard guard;

    for (int round = 0; round < 10000; ++round)
    {
        juce::MemoryBlock doc (seed.toRawUTF8(), seed.getNumBytesAsUTF8());
        auto* bytes = static_cast<char*> (doc.getData());
        // Each round applies one to four edits to a fresh copy of the seed.
        const int edits = 1 + random.nextInt (4);

        // Stops early if an edit has emptied the document, since nextInt needs a positive bound
        // for the position.
        for (int e = 0; e < edits && doc.getSize() > 0; ++e)
        {
            const auto at = static_cast<size_t> (random.nextInt (static_cast<int> (doc.getSize())));

            switch (random.nextInt (5))
            {
                case 0: bytes[at] = static_cast<char> (random.nextInt (256)); break;
                // Cuts the document at the chosen position.
                case 1: doc.setSize (at); break; // truncate
                case 2:
                {
                    const char* token = tokens[random.nextInt (static_cast<int> (std::size (tokens)))];
                    doc.insert (token, std::strlen (token), at);
                    break;
                }
                case 3:
                {
                    // Inserts an opening tag nested 20 to 5024 levels deep, with no closing tags.
                    const auto nest = juce::String::repeatedString ("<a>", 20 + random.nextInt (5000));
                    doc.insert (nest.toRawUTF8(), nest.getNumBytesAsUTF8(), at);
                    break;
                }
                default: doc.removeSection (at, static_cast<size_t> (random.nextInt (20))); break;
            }

            // Insertions and resizes may move the buffer, so the pointer is refreshed before the
            // next single-byte write.
            bytes = static_cast<char*> (doc.getData());
        }

        // A rejected document gives null and is skipped; every accepted one is both applied and
        // captured as the snapshot.
        if (const auto xml = PresetManager::parsePreset (doc.getData(), doc.getSize()))
        {
            presets.applyXml (*xml);
            presets.captureSnapshotFromXml (*xml);
        }
    }

    // Every parameter must end finite and within the normalised range 0..1, whatever the documents
    // contained.
    for (auto* p : processor.getParameters())
    {
        const float v = p->getValue();
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << p->getName (64);
    }

    // The captured snapshot must obey the same range as the live parameters.
    for (float v : presets.getSnapshot())
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f);
}
} // namespace
