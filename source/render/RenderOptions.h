#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The command line of the offline renderer, parsed and checked against the plug-in's parameters. */
struct RenderOptions
{
    static constexpr int defaultBlockSize = 512;
    static constexpr int maxBlockSize = 8192;

    struct ParameterSetting
    {
        juce::String id;
        float value = 0.0f;
    };

    juce::File input;
    juce::File output;
    int bits = 0; // 0: follow the input
    std::vector<ParameterSetting> settings;
    juce::File stateFile;
    juce::File saveStateFile;
    juce::String preset; // a factory preset's name or a ".wrenpreset" file
    juce::File savePresetFile;
    bool listPresets = false;
    int blockSize = defaultBlockSize;
    bool compensateLatency = true;
    bool showHelp = false;

    struct ParseResult
    {
        bool ok = false;
        juce::String error;
    };

    /** Fills `options` from the arguments (without the program name). Parameter IDs and values
        are checked against `processor`'s parameters; errors name the nearest known ID. */
    static ParseResult parse (const juce::StringArray& args, const juce::AudioProcessor& processor, RenderOptions& options);

    static juce::String usage();

    /** One "ID=VALUE" in the parameter's own units, checked against `processor` and added to
        `settings`; shared by the command-line tools. */
    static ParseResult parseSetting (const juce::String& text, const juce::AudioProcessor& processor, std::vector<ParameterSetting>& settings);
};
