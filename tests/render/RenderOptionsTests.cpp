/*
 * Tests the renderer's command-line parser against a real processor, which supplies the parameter
 * IDs and ranges that --set values are checked against. A fixture splits a command line on spaces,
 * keeping double-quoted text together, and parses it into a freshly cleared RenderOptions on each
 * call. The tests check the parsed fields, the defaults, that each usage error names its cause,
 * that every parameter accepts both ends of its range, and that --help wins over a bad option.
 */
#include <gtest/gtest.h>

#include "processor/SorrelQuillonProcessor.h"
#include "render/RenderOptions.h"

namespace
{
class RenderOptionsTest : public ::testing::Test
{
protected:
    RenderOptions::ParseResult parse (const juce::String& commandLine)
    {
        // The options are reset before each parse because loops call parse many times in one test,
        // and fields left from an earlier command line would otherwise carry over.
        options = {};
        return RenderOptions::parse (juce::StringArray::fromTokens (commandLine, " ", "\""), processor, options);
    }

    SorrelQuillonProcessor processor;
    RenderOptions options;
};

TEST_F (RenderOptionsTest, AcceptsAFullCommandLine)
{
    // Both "--set ID=V" and "--set=ID=V" appear here, so the parser must accept the option joined
    // to its value by '=' as well as a separate token.
    const auto result = parse ("--set band53=6 --set=bandQ53=2 --set eqMode=1 --bits 24 --block 64 "
                               "--state s.bin --save-state t.bin --no-latency-compensation in.wav out.flac");
    ASSERT_TRUE (result.ok) << result.error;
    // There are three settings, and their indices show they are kept in the order they were
    // written on the command line.
    ASSERT_EQ (options.settings.size(), 3u);
    EXPECT_EQ (options.settings[0].id, "band53");
    EXPECT_EQ (options.settings[0].value, 6.0f);
    EXPECT_EQ (options.settings[1].id, "bandQ53");
    EXPECT_EQ (options.bits, 24);
    EXPECT_EQ (options.blockSize, 64);
    EXPECT_FALSE (options.compensateLatency);
    EXPECT_EQ (options.input.getFileName(), "in.wav");
    EXPECT_EQ (options.output.getFileName(), "out.flac");
    EXPECT_EQ (options.stateFile.getFileName(), "s.bin");
    EXPECT_EQ (options.saveStateFile.getFileName(), "t.bin");
}

TEST_F (RenderOptionsTest, DefaultsFollowTheInput)
{
    ASSERT_TRUE (parse ("a.wav b.wav").ok);
    // With no --bits, bits stays 0 rather than taking a fixed depth, and the block size falls back
    // to 512.
    EXPECT_EQ (options.bits, 0);
    EXPECT_EQ (options.blockSize, 512);
    EXPECT_TRUE (options.compensateLatency);
    EXPECT_TRUE (options.settings.empty());
}

TEST_F (RenderOptionsTest, UsageErrorsSayWhatIsWrong)
{
    struct Case
    {
        const char* commandLine;
        const char* message;
    };
    // Each case pairs a command line with a fragment its error must contain. The cases cover
    // unknown options, near-miss IDs (one differs from a real ID only in case), out-of-range,
    // non-numeric and NaN values, a missing '=', bit depths, block sizes, the count of file
    // arguments, extensions and band numbers past 120.
    const Case cases[] = {
        { "--frobnicate a.wav b.wav", "unknown option '--frobnicate'" },
        { "--set bnd53=6 a.wav b.wav", "did you mean 'band53'?" },
        { "--set bandq53=2 a.wav b.wav", "did you mean 'bandQ53'?" },
        { "--set band53=13 a.wav b.wav", "out of range" },
        { "--set bandQ53=0.2 a.wav b.wav", "out of range" },
        { "--set band53=six a.wav b.wav", "not a number" },
        { "--set band53=nan a.wav b.wav", "not a number" },
        { "--set band53 a.wav b.wav", "ID=VALUE" },
        { "--set", "ID=VALUE" },
        { "--bits 20 a.wav b.wav", "16, 24 or 32" },
        { "--bits 32 a.wav b.flac", "needs a .wav OUTPUT" },
        { "--block 0 a.wav b.wav", "1 to 8192" },
        { "--block 8193 a.wav b.wav", "1 to 8192" },
        { "--block 1.5 a.wav b.wav", "1 to 8192" },
        { "a.wav", "expected INPUT and OUTPUT" },
        { "a.wav b.wav c.wav", "expected INPUT and OUTPUT" },
        { "a.wav b.mp3", "must end in .wav" },
        { "--set band121=1 a.wav b.wav", "bands are numbered band0..band120" },
        { "--set bandSlope200=1 a.wav b.wav", "bands are numbered bandSlope0..bandSlope120" },
        { "--set punchySustain=0.39 a.wav b.wav", "out of range" },
        { "--state", "needs a file name" },
    };

    for (const auto& c : cases)
    {
        const auto result = parse (c.commandLine);
        EXPECT_FALSE (result.ok) << c.commandLine;
        // The check uses contains rather than equality, so a message may carry more context around
        // the fragment.
        EXPECT_TRUE (result.error.contains (c.message)) << c.commandLine << " -> " << result.error;
    }
}

TEST_F (RenderOptionsTest, EveryParameterTakesBothEndsOfItsRangeAsWritten)
{
    // The ends as a user would type them: the shortest text of the stored single-precision value.
    for (auto* p : processor.getParameters())
    {
        // Every parameter must be a ranged parameter, or the assertion stops the test before the
        // range is read.
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (p);
        ASSERT_NE (parameter, nullptr);
        const auto& range = parameter->getNormalisableRange();

        for (float end : { range.start, range.end })
        {
            const auto commandLine = "--set " + parameter->getParameterID() + "=" + juce::String (end) + " a.wav b.wav";
            const auto result = parse (commandLine);
            ASSERT_TRUE (result.ok) << commandLine << " -> " << result.error;
            // The comparison has no tolerance, so the text of each end must parse back to exactly
            // the stored float, not to a neighbouring value.
            EXPECT_EQ (options.settings.at (0).value, end) << commandLine;
        }
    }
}

TEST_F (RenderOptionsTest, HelpWins)
{
    // The parse still reports ok even though --bogus is unknown, because --help takes precedence.
    ASSERT_TRUE (parse ("--help --bogus").ok);
    EXPECT_TRUE (options.showHelp);
}
} // namespace
