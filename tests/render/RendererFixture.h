/*
 * Gives render tests a private temporary folder, runs the renderer binary inside it through the
 * shell, and captures the exit code, stdout and stderr. Helpers write and read audio with JUCE's
 * basic formats. SetUp creates the folder and TearDown deletes it with everything inside.
 * RunResult carries one run's outcome.
 */
#pragma once

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/wait.h>

/** Runs the real renderer binary, as a user would. */
struct RunResult
{
    // Stays -1 when the process did not exit normally, for example when it was killed by a signal.
    int exitCode = -1;
    juce::String out, err;
};

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (dir.createDirectory()); }
    void TearDown() override { dir.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }

    /** The bytes of a file the renderer wrote; empty when it cannot be read. */
    juce::MemoryBlock bytesOf (const juce::String& name) const
    {
        juce::MemoryBlock data;
        // A missing file fails the current test but still returns an empty block.
        EXPECT_TRUE (file (name).loadFileAsData (data)) << name;
        return data;
    }

    /** `shellPrefix` goes before the program in the shell: "HOME=… " or "ulimit -f 64; ". */
    RunResult render (const juce::String& arguments, const juce::String& shellPrefix = {}) const
    {
        return runProgram (LUSK_RENDER_BINARY, arguments, shellPrefix);
    }

    RunResult runProgram (const juce::String& program, const juce::String& arguments, const juce::String& shellPrefix = {}) const
    {
        // The capture files sit beside the folder rather than in it, so they never show up in
        // listings or file counts taken inside it.
        const auto outFile = dir.getSiblingFile (dir.getFileName() + "-stdout.txt");
        const auto errFile = dir.getSiblingFile (dir.getFileName() + "-stderr.txt");
        // Paths are wrapped in single quotes, but the arguments are passed raw, so callers quote
        // names with spaces themselves and the shell splits them.
        const auto command = juce::String ("cd '") + dir.getFullPathName() + "' && " + shellPrefix + "'" + program + "' " + arguments
                             + " >'" + outFile.getFullPathName() + "' 2>'" + errFile.getFullPathName() + "'";
        const int status = std::system (command.toRawUTF8());
        RunResult run;
        // WEXITSTATUS has meaning only when WIFEXITED holds. Otherwise the result keeps -1.
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        run.out = outFile.loadFileAsString();
        run.err = errFile.loadFileAsString();
        // The capture files are removed at once, so the next run starts with fresh ones.
        outFile.deleteFile();
        errFile.deleteFile();
        return run;
    }

    /** A noise file; `channels` may be anything the format allows. */
    void writeNoise (const juce::String& name, int channels, int frames, double sampleRate = 48000.0, int bits = 24) const
    {
        juce::AudioBuffer<float> buffer (channels, frames);
        // The fixed seed means the same channel and frame counts always give the same samples.
        juce::Random random (9);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, (random.nextFloat() - 0.5f) * 0.5f);

        write (name, buffer, sampleRate, bits);
    }

    void write (const juce::String& name, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits) const
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The format is chosen by the file's extension, so an unregistered extension fails the
        // assertion below.
        auto* format = formats.findFormatForFileExtension (file (name).getFileExtension());
        ASSERT_NE (format, nullptr);
        ASSERT_TRUE (file (name).deleteFile()); // an output stream would append to an existing file
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
            file (name).createOutputStream().release(), sampleRate, static_cast<unsigned int> (buffer.getNumChannels()), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    juce::AudioBuffer<float> read (const juce::String& name, double* sampleRate = nullptr, int* bits = nullptr) const
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file (name)));
        EXPECT_NE (reader, nullptr) << name;

        if (reader == nullptr)
            return {};

        // The whole file is read into one buffer, with its length narrowed to int.
        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);

        if (sampleRate != nullptr)
            *sampleRate = reader->sampleRate;
        if (bits != nullptr)
            *bits = static_cast<int> (reader->bitsPerSample);

        return buffer;
    }

    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lusk-render-test", "");
};
