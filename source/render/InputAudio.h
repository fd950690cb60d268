#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Opens the renderer's INPUT and proves it whole before a single frame is processed: the
    frames its header announces must all be in the file, and a FLAC stream must decode without
    an error and match its checksum. Frames are never invented for what is missing. */
namespace InputAudio
{
struct Opened
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String error; // set when `reader` is null: what is wrong, for the user
};

Opened open (const juce::File& file);

/** Empty when `file`, just written in `format`, reads back whole: its header announces
    `frames` frames of `channels` channels that are all in the file (for FLAC, that decode
    without an error); otherwise what is wrong. */
juce::String checkWritten (const juce::File& file, juce::AudioFormat& format, juce::int64 frames, int channels);
} // namespace InputAudio
