#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

class SorrelQuillonProcessor;

/** Factory and user presets: the list, reading, applying and writing "*.wrenpreset" documents,
    and the snapshot of the last preset that tells whether the sound has changed since.
    Message thread only. */
class PresetManager
{
public:
    struct Info
    {
        juce::String name;
        juce::String category;
        bool isFactory = false;
        juce::String file;      // full path of a user preset
        int resourceIndex = -1; // index in DazaZEData::namedResourceList of a factory preset
    };

    static constexpr const char* fileExtension = ".wrenpreset";
    /** Larger files are not presets; they are skipped unread. */
    static constexpr size_t maxFileBytes = 1024 * 1024;
    static constexpr const char* rootTag = "WrenPreset";

    /** "WREN EQ/Presets" under the user's documents folder. */
    static juce::File getDefaultUserFolder();

    explicit PresetManager (SorrelQuillonProcessor& processor, juce::File userFolder = getDefaultUserFolder());

    /** Rebuilds the list: factory presets in resource order, then user presets by name. */
    void rescan();
    const std::vector<Info>& getPresets() const noexcept { return presets; }
    /** Menu sections: each category (in order of first appearance) with its list indices. */
    std::vector<std::pair<juce::String, std::vector<int>>> getMenuSections() const;
    /** The first listed preset of that exact name, or null. */
    const Info* findPreset (const juce::String& name) const;
    /** The listed preset of that name from the user's folder (or the factory's), else the first
        of that name from either; null when none has it. */
    const Info* findPreset (const juce::String& name, bool user) const;
    /** How a preset is named in the menu and the bar: a user preset that shares its name with
        a factory preset reads "<name> (User)". */
    juce::String displayName (const Info&) const;

    /** The preset's document, or null when it cannot be read or is not a preset. */
    std::unique_ptr<juce::XmlElement> readPresetXml (const Info& info) const;
    /** A preset document from raw bytes (UTF-8 XML whose root is "WrenPreset"), or null. */
    static std::unique_ptr<juce::XmlElement> parsePreset (const void* data, size_t size);

    /** Makes the preset the current sound: every band it does not name becomes flat. */
    void applyXml (const juce::XmlElement& xml);
    void captureSnapshotFromXml (const juce::XmlElement& xml);
    /** Whether any parameter moved away from the last loaded or saved preset. */
    bool isModified() const;

    /** Applies a listed preset and makes it the current one; false when it cannot be read. */
    bool loadPreset (const Info& info);
    /** Writes the current sound as a user preset named `name`; false (and nothing changed)
        when the name is blank or the file cannot be written. */
    bool saveUserPreset (const juce::String& name);

    /** The current sound as a preset document. */
    std::unique_ptr<juce::XmlElement> createPresetXml (const juce::String& name) const;
    /** Writes through a temporary file beside `file`, renamed into place only on success. */
    static bool writePresetFile (const juce::XmlElement& xml, const juce::File& file);

    const juce::String& getCurrentName() const noexcept { return currentName; }
    /** The preset loaded or saved last, when it is listed; null otherwise. */
    const Info* getCurrentPreset() const;
    /** Whether `info` is the preset that was loaded or saved last (not merely of its name). */
    bool isCurrent (const Info& info) const;
    /** The current preset as the bar shows it; empty when there is none. */
    juce::String getCurrentDisplayName() const;
    /** Adopts a preset from elsewhere (an A/B slot, a restored session): its snapshot when it
        is listed, none otherwise. */
    void adoptPresetName (const juce::String& name, bool user = false);
    /** Adopts the preset the parameter state names (after an A/B recall or a restored session). */
    void adoptPresetNamedInState();
    const juce::File& getUserFolder() const noexcept { return userFolder; }
    const std::vector<float>& getSnapshot() const noexcept { return snapshot; }

private:
    void setCurrentName (const juce::String& name, bool user);
    std::vector<juce::RangedAudioParameter*> snapshotParameters() const;

    SorrelQuillonProcessor& processor;
    juce::File userFolder;
    std::vector<Info> presets;
    juce::String currentName;
    bool currentIsUser = false;
    std::vector<float> snapshot;
};
