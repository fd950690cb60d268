/*
 * Checks the renderer binary's handling of files end to end, running it in the scratch folder that
 * RendererTest provides. SetUp writes a short noise input and keeps its bytes, so each case can
 * prove the input was left untouched. The first test builds many faulty fixtures (links, a
 * directory, cut and damaged audio, a WAV with a false data size, 64-bit float, bad states and
 * FIFOs). It checks that each run fails with the expected exit code and message and leaves the
 * folder listing and the protected files as they were. Other tests cover an existing output's
 * mode, writing through a link, a JSON summary when samples are non-finite, preset lookup by name,
 * and cleanup after a signal.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "render/RendererFixture.h"

// The renderer's promise about files: a failed run never leaves a partial OUTPUT and never
// touches INPUT, errors say what is wrong, and exit 0 means every requested file is complete.

namespace
{
class RendererFilesTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // Two channels of 1000 frames, so outputs rendered from this input are read back as 1000
        // samples.
        writeNoise ("in.wav", 2, 1000);
        inputBytes = bytesOf ("in.wav");
    }

    /** The names in the folder, links included, sorted. */
    juce::StringArray listing() const
    {
        juce::StringArray names;

        // The walk is not recursive and skips hidden entries. A visible leftover such as a
        // temporary out.wav.*.partial would still change the listing.
        for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
            names.add (entry.getFile().getFileName());

        // The sort is case-sensitive (the argument turns off case folding), so two listings
        // compare equal whatever order the iterator returned them in.
        names.sort (false);
        return names;
    }

    void link (const juce::String& target, const juce::String& name) const
    {
        // The target is stored as written and resolved relative to the link's folder. So "." links
        // to the folder itself, and a link to "a.wav" is a link to a link.
        ASSERT_EQ (::symlink (target.toRawUTF8(), file (name).getFullPathName().toRawUTF8()), 0) << name;
    }

    /** A file cut to `fraction` of its length. */
    void truncate (const juce::String& name, double fraction) const
    {
        const auto size = file (name).getSize();
        // For example, a 1000-byte file with a fraction of 0.5 becomes 500 bytes, while its header
        // still describes the full length.
        ASSERT_EQ (::truncate (file (name).getFullPathName().toRawUTF8(), static_cast<off_t> (static_cast<double> (size) * fraction)), 0);
    }

    void overwriteBytes (const juce::String& name, juce::int64 offset, const void* bytes, size_t count) const
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file (name).loadFileAsData (data));
        // The patched range must lie wholly inside the file, because copyFrom cannot grow the
        // block.
        ASSERT_LE (static_cast<size_t> (offset) + count, data.getSize());
        data.copyFrom (bytes, static_cast<int> (offset), count);
        // The whole file is rewritten with the patched bytes in place.
        ASSERT_TRUE (file (name).replaceWithData (data.getData(), data.getSize()));
    }

    juce::MemoryBlock inputBytes;
};

/** A float WAV of 64-bit samples, written by hand (JUCE writes none). */
juce::MemoryBlock wav64BitFloat (int frames)
{
    juce::MemoryOutputStream out;
    // Mono 64-bit samples take 8 bytes a frame, so 100 frames give 800 data bytes.
    const auto dataBytes = static_cast<juce::uint32> (frames * 8);
    out.write ("RIFF", 4);
    // The RIFF size counts everything after this field. That is the 4-byte WAVE tag, the 24-byte
    // fmt chunk and the 8-byte data chunk header, which make 36, plus the sample bytes.
    out.writeInt (static_cast<int> (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3); // IEEE float
    out.writeShort (1); // mono
    out.writeInt (48000);
    // The byte rate is the sample rate times the block align: 48000 × 8.
    out.writeInt (48000 * 8);
    out.writeShort (8);
    out.writeShort (64);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (dataBytes));

    for (int i = 0; i < frames; ++i)
        out.writeDouble (0.0);

    return out.getMemoryBlock();
}

TEST_F (RendererFilesTest, EveryFaultIsRefusedBeforeAnyFileIsTouched)
{
    // Fixtures shared by the cases below.
    link (".", "here");
    link ("in.wav", "a.wav");
    link ("a.wav", "b.wav");
    ASSERT_TRUE (file ("emptydir.wav").createDirectory());
    // A previous output that no failing run may replace.
    file ("kept.wav").replaceWithText ("the user's earlier render");

    writeNoise ("long.wav", 2, 48000);
    writeNoise ("long.aiff", 2, 48000, 48000.0, 24);
    writeNoise ("long.flac", 2, 48000);
    writeNoise ("cut.wav", 2, 48000);
    // Cutting the file to half keeps its header, which still claims 48000 frames.
    truncate ("cut.wav", 0.5);
    writeNoise ("cut.aiff", 2, 48000, 48000.0, 24);
    truncate ("cut.aiff", 0.5);
    writeNoise ("cut.flac", 2, 48000);
    truncate ("cut.flac", 0.5);
    writeNoise ("damaged.flac", 2, 48000);
    {
        const juce::uint8 noise[] = { 0x5a, 0xa5, 0x3c, 0xc3, 0x99, 0x66, 0x0f, 0xf0 };
        // Eight bytes in the middle of the encoded stream are replaced, while the header stays
        // intact.
        overwriteBytes ("damaged.flac", file ("damaged.flac").getSize() / 2, noise, sizeof (noise));
    }
    writeNoise ("liar.wav", 1, 1000, 48000.0, 16);
    {
        // A data chunk that claims 0xfffffff0 bytes in a file of 2 KB.
        juce::MemoryBlock data;
        ASSERT_TRUE (file ("liar.wav").loadFileAsData (data));
        const auto* bytes = static_cast<const char*> (data.getData());
        const char tag[] = "data";
        // std::search returns the end pointer when the tag is absent, and the assertion below
        // catches that case.
        const auto dataChunk = std::search (bytes, bytes + data.getSize(), tag, tag + 4) - bytes;
        ASSERT_LT (dataChunk, static_cast<long> (data.getSize()));
        const juce::uint8 huge[] = { 0xf0, 0xff, 0xff, 0xff };
        // The four bytes after the tag are the chunk's little-endian size field.
        overwriteBytes ("liar.wav", dataChunk + 4, huge, sizeof (huge));
    }
    {
        const auto wav64 = wav64BitFloat (100);
        ASSERT_TRUE (file ("double.wav").replaceWithData (wav64.getData(), wav64.getSize()));
    }

    // A fixed seed makes the garbage state the same on every run.
    juce::Random random (7);
    juce::MemoryBlock garbage (512);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    ASSERT_TRUE (file ("random.state").replaceWithData (garbage.getData(), garbage.getSize()));
    ASSERT_TRUE (file ("empty.state").create());
    {
        const juce::uint8 headerOnly[] = { 0x56, 0x43, 0x32, 0x21, 0x00, 0x00, 0x00, 0x00 };
        ASSERT_TRUE (file ("header.state").replaceWithData (headerOnly, sizeof (headerOnly)));
        juce::MemoryBlock wrongRoot;
        // This state is well formed but has an XML root of a different name, so only a check of
        // the root element can refuse it.
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHINGELSE"), wrongRoot);
        ASSERT_TRUE (file ("root.state").replaceWithData (wrongRoot.getData(), wrongRoot.getSize()));
    }
    // Opening a FIFO for reading blocks until a writer appears, so these cases pass only if the
    // renderer refuses them without opening them.
    ASSERT_EQ (::mkfifo (file ("fifo.state").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (file ("fifo.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (file ("fifo.wrenpreset").getFullPathName().toRawUTF8(), 0600), 0);

    struct Case
    {
        const char* arguments;
        int exitCode;
        const char* message;
        // Text the shell runs before the program, such as a ulimit, which then applies to that run
        // only.
        const char* shellPrefix = "";
    };

    // Exit code 2 marks a wrong command line. Exit code 1 marks a fault found in the files
    // themselves.
    const Case cases[] = {
        // The same file under two names.
        { "--set band53=6 in.wav here/in.wav", 2, "OUTPUT must differ from INPUT" },
        { "in.wav b.wav", 2, "OUTPUT must differ from INPUT" },
        { "--save-preset in.wav in.wav out.wav", 2, "--save-preset file must differ from INPUT" },
        { "--save-state in.wav in.wav out.wav", 2, "--save-state file must differ from INPUT" },
        { "--save-state out.wav in.wav out.wav", 2, "--save-state file must differ from OUTPUT" },
        { "--save-state kept.state --save-preset here/kept.state in.wav out.wav", 2, "--save-preset file must differ from the --save-state file" },
        // Destinations that cannot take a file, found before anything is rendered.
        { "--save-state no-such-dir/st.state in.wav kept.wav", 1, "cannot write" },
        { "--save-preset no-such-dir/p.wrenpreset in.wav kept.wav", 1, "No such file or directory" },
        { "in.wav emptydir.wav", 1, "Is a directory" },
        { "in.wav no-such-dir/out.wav", 1, "No such file or directory" },
        // A disk that fills near the end: every write is checked, the header's included.
        { "long.wav kept.wav", 1, "File too large", "ulimit -f 128; " },
        { "long.wav out.flac", 1, "File too large", "ulimit -f 128; " },
        { "long.wav out.aiff", 1, "File too large", "ulimit -f 128; " },
        // Inputs that do not hold what their header says.
        { "cut.wav out.wav", 1, "INPUT is truncated: header says 48000 frames, file holds" },
        { "cut.aiff out.wav", 1, "INPUT is truncated: header says 48000 frames, file holds" },
        { "cut.flac out.wav", 1, "cannot read" },
        { "damaged.flac out.wav", 1, "cannot read" },
        { "liar.wav out.wav", 1, "INPUT is truncated: header says" },
        { "double.wav out.wav", 1, "64-bit float WAV is not supported" },
        { "fifo.wav out.wav", 1, "not a regular file" },
        // States and presets that are not what they claim.
        { "--state random.state in.wav out.wav", 1, "STATE is not a saved state of this plug-in (" },
        { "--state empty.state in.wav out.wav", 1, "STATE is not a saved state of this plug-in (" },
        { "--state header.state in.wav out.wav", 1, "STATE is not a saved state of this plug-in (" },
        { "--state root.state in.wav out.wav", 1, "its root is <SOMETHINGELSE>" },
        { "--state fifo.state in.wav out.wav", 1, "not a regular file" },
        { "--preset fifo.wrenpreset in.wav out.wav", 1, "not a regular file" },
    };

    // The listing is taken once, after every fixture exists, and each case must leave exactly this
    // listing.
    const auto before = listing();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        // Each run goes through the shell, with this case's prefix applied only to this run.
        const auto run = render (c.arguments, c.shellPrefix);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.err.contains (c.message)) << run.err;
        // Every message carries the program's prefix, and stdout stays empty, so no summary is
        // printed on failure.
        EXPECT_TRUE (run.err.startsWith ("lusk-eq-render: ")) << run.err;
        EXPECT_TRUE (run.out.isEmpty()) << run.out;

        // Nothing new, nothing replaced, no temporary left behind.
        EXPECT_EQ (listing(), before);
        EXPECT_EQ (bytesOf ("in.wav"), inputBytes);
        EXPECT_EQ (file ("kept.wav").loadFileAsString(), "the user's earlier render");
        // The links and the directory must survive as what they were, not be replaced by regular
        // files.
        EXPECT_TRUE (file ("b.wav").isSymbolicLink());
        EXPECT_TRUE (file ("emptydir.wav").isDirectory());
    }
}

TEST_F (RendererFilesTest, AnExistingOutputKeepsItsModeAndALinkIsWrittenThrough)
{
    file ("private.wav").replaceWithText ("old");
    // An existing output with mode 0600 must still have that mode after the render replaces its
    // contents.
    ASSERT_EQ (::chmod (file ("private.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (render ("in.wav private.wav").exitCode, 0);

    struct stat info
    {
    };
    ASSERT_EQ (::stat (file ("private.wav").getFullPathName().toRawUTF8(), &info), 0);
    // Masking with 0777 keeps only the permission bits of st_mode.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (read ("private.wav").getNumSamples(), 1000);

    ASSERT_TRUE (file ("renders").createDirectory());
    file ("renders/target.wav").replaceWithText ("old");
    // shortcut.wav links into renders. Writing through it must update the target and leave the
    // link itself a link.
    link ("renders/target.wav", "shortcut.wav");
    ASSERT_EQ (render ("in.wav shortcut.wav").exitCode, 0);
    EXPECT_TRUE (file ("shortcut.wav").isSymbolicLink());
    EXPECT_EQ (read ("renders/target.wav").getNumSamples(), 1000);
}

TEST_F (RendererFilesTest, TheSummaryIsValidJsonWhateverTheSamples)
{
    // One channel of silence holding one infinity, one NaN and one 0.5.
    juce::AudioBuffer<float> odd (1, 1000);
    odd.clear();
    odd.setSample (0, 10, std::numeric_limits<float>::infinity());
    odd.setSample (0, 20, std::numeric_limits<float>::quiet_NaN());
    odd.setSample (0, 30, 0.5f);
    // The file is written as 32-bit float, so the non-finite values reach the file unchanged.
    write ("odd.wav", odd, 48000.0, 32);

    const auto run = render ("odd.wav out.wav");
    ASSERT_EQ (run.exitCode, 0) << run.err;
    juce::var summary;
    ASSERT_TRUE (juce::JSON::parse (run.out, summary).wasOk()) << run.out;
    // Both non-finite samples are counted, and the peak comes from the finite 0.5: 20·log10(0.5) ≈
    // -6.02 dBFS.
    EXPECT_EQ (static_cast<int> (summary["input"]["nonFiniteSamples"]), 2);
    EXPECT_NEAR (static_cast<double> (summary["input"]["peakDbfs"]), -6.02, 0.01);
    EXPECT_EQ (summary["input"]["sampleType"].toString(), "float");
    EXPECT_EQ (summary["output"]["format"].toString(), "WAV");
    EXPECT_EQ (static_cast<int> (summary["output"]["bits"]), 32);

    // Float input becomes 24-bit integer FLAC, and the summary says so.
    writeNoise ("float.wav", 1, 1000, 48000.0, 32);
    // There is no exit-code check here. A failed run prints nothing, the parse yields no object,
    // and the field checks fail.
    const auto flac = juce::JSON::parse (render ("float.wav out.flac").out);
    EXPECT_EQ (flac["input"]["sampleType"].toString(), "float");
    EXPECT_EQ (flac["output"]["format"].toString(), "FLAC");
    EXPECT_EQ (static_cast<int> (flac["output"]["bits"]), 24);
    EXPECT_EQ (flac["output"]["sampleType"].toString(), "integer");
}

TEST_F (RendererFilesTest, PresetsAreFoundByNameIgnoringCaseAmongFactoryAndUserPresets)
{
    // HOME is set for the renderer only, so it looks for user presets under the test folder.
    const auto home = "HOME='" + dir.getFullPathName() + "' ";
    const auto presets = dir.getChildFile ("Documents/WREN EQ/Presets");
    ASSERT_TRUE (presets.createDirectory());
    // The name inside the file, "Bright Mine", differs from the file name. The lookups below match
    // the inner name.
    ASSERT_TRUE (presets.getChildFile ("Mine.wrenpreset")
                     .replaceWithText ("<WrenPreset schema=\"1\" name=\"Bright Mine\" category=\"User\"><Band idx=\"100\" gain=\"6\" q=\"1\" type=\"0\" slope=\"0\"/></WrenPreset>"));
    // A FIFO among the user presets is skipped, not waited on.
    ASSERT_EQ (::mkfifo (presets.getChildFile ("stuck.wrenpreset").getFullPathName().toRawUTF8(), 0600), 0);

    // "init" is written in lower case, so the lookup ignores case among factory presets too.
    EXPECT_EQ (render ("--preset init in.wav a.wav", home).exitCode, 0);
    // The quotes keep the two-word name as one argument for the shell.
    const auto mine = render ("--preset \"bright mine\" in.wav b.wav", home);
    EXPECT_EQ (mine.exitCode, 0) << mine.err;

    // An unknown name is a command-line error with exit code 2, and the message offers the closest
    // known name.
    const auto unknown = render ("--preset \"Brite Mine\" in.wav c.wav", home);
    EXPECT_EQ (unknown.exitCode, 2);
    EXPECT_TRUE (unknown.err.contains ("\"Bright Mine\"")) << unknown.err;
}

TEST_F (RendererFilesTest, AnInterruptedRenderLeavesNothingBehind)
{
    // Twenty seconds of stereo at 48 kHz, which is 960000 frames.
    writeNoise ("long.wav", 2, 48000 * 20);

    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (signalNumber);
        // One-sample blocks keep the render busy for far longer than the wait.
        const pid_t pid = ::fork();
        ASSERT_GE (pid, 0);

        if (pid == 0)
        {
            // The child works inside the test folder. If chdir or exec fails it exits with 127,
            // which fails the start check or the signal check rather than hanging.
            if (::chdir (dir.getFullPathName().toRawUTF8()) == 0)
            {
                std::freopen ("/dev/null", "w", stderr);
                ::execl (LUSK_RENDER_BINARY, LUSK_RENDER_BINARY, "--block", "1", "long.wav", "out.wav", static_cast<char*> (nullptr));
            }

            ::_exit (127);
        }

        // Wait until the temporary exists, so the signal lands mid-render.
        bool started = false;

        // The test polls every 25 ms for up to 200 tries, about five seconds, until exactly one
        // temporary named after the output exists.
        for (int i = 0; i < 200 && ! started; ++i)
        {
            juce::Thread::sleep (25);
            started = dir.findChildFiles (juce::File::findFiles, false, "out.wav.lusk-eq-render-*.partial").size() == 1;
        }

        ASSERT_TRUE (started);
        ::kill (pid, signalNumber);

        // The program ends by the signal itself, after removing its temporary.
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        // A normal exit fails this check even after a full cleanup. Only death by the very signal
        // that was sent passes.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << status;
        EXPECT_FALSE (file ("out.wav").exists());
        // No temporary of any name ending in .partial may remain.
        EXPECT_TRUE (dir.findChildFiles (juce::File::findFiles, false, "*.partial").isEmpty());
    }
}
} // namespace
