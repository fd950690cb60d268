/*
 * Prepares a processor for a command-line tool from a Session. It restores a saved state, then
 * applies a preset, then applies each parameter setting, so each later step overrides the earlier
 * ones. A state file is checked against this plug-in's format before it is applied, so a foreign
 * file is reported instead of quietly ignored. A preset is taken as a file relative to the working
 * directory or looked up by name, and an unknown name gets up to three suggestions. Each problem
 * is thrown as a Failure carrying the exit code the tool should return.
 */
#include "render/SessionSetup.h"

#include "presets/PresetManager.h"
#include "presets/RegularFile.h"
#include "processor/SorrelQuillonProcessor.h"
#include "processor/StateDocument.h"
#include "processor/StateProperties.h"

namespace SessionSetup
{
namespace
{
// At most this many names follow "nearest:" in an unknown-preset error.
constexpr size_t maxPresetSuggestions = 3;
// A size cap of 16 MiB passed to RegularFile::read for a state file.
constexpr size_t maxStateFileBytes = 16 * 1024 * 1024;

juce::String pathOf (const juce::File& file) { return file.getFullPathName(); }

// A default-constructed File means no --state was given, so nothing is restored.
void restoreState (const Session& options, SorrelQuillonProcessor& processor)
{
    if (options.stateFile == juce::File())
        return;

    juce::MemoryBlock state;

    if (const auto read = RegularFile::read (options.stateFile, maxStateFileBytes, state); ! read.ok)
        throw Failure { readError, "cannot read state file " + pathOf (options.stateFile) + ": " + read.error };

    // The plug-in quietly ignores a foreign blob, as a host needs; here the user must hear of it.
    juce::String whyNot;
    // The blob is only checked here; whyNot stays empty when StateDocument::read accepts it, and
    // any text in it becomes the error.
    StateDocument::read (state.getData(), static_cast<int> (state.getSize()), processor.getParameterState(), &whyNot);

    if (whyNot.isNotEmpty())
        throw Failure { readError, "STATE is not a saved state of this plug-in (" + whyNot + "): " + pathOf (options.stateFile) };

    // This runs only after the check passes, and it applies the state the way a host would.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

/** Edit distance ignoring case, for suggesting preset names. */
int distance (const juce::String& a, const juce::String& b)
{
    // Both strings are lowered first, so "Warm" against "warmth" costs only the two inserted
    // letters and gives 2.
    const auto x = a.toLowerCase(), y = b.toLowerCase();
    // A single row of the usual dynamic-programming table, with one cell per prefix of y including
    // the empty one; row[j] starts as j, the cost of building y's first j characters from nothing.
    std::vector<int> row (static_cast<size_t> (y.length() + 1));

    for (size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int> (j);

    for (int i = 1; i <= x.length(); ++i)
    {
        // Holds the previous row's value at j - 1 before that cell is overwritten, which is what a
        // substitution builds on.
        int diagonal = row[0];
        row[0] = i;

        for (int j = 1; j <= y.length(); ++j)
        {
            const int above = row[static_cast<size_t> (j)];
            // The three choices are deletion (from above), insertion (from the left) and
            // substitution or match (from the diagonal).
            row[static_cast<size_t> (j)] = std::min ({ above + 1, row[static_cast<size_t> (j - 1)] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }

    // The last cell compares the whole strings; an empty x returns y's length.
    return row.back();
}

/** The presets (factory and user) closest to `name`, for a usage error. */
juce::String suggestPresets (const PresetManager& presets, const juce::String& name)
{
    // Each entry pairs a rank, lower being closer, with a preset name.
    std::vector<std::pair<int, juce::String>> ranked;

    for (const auto& info : presets.getPresets())
        ranked.push_back ({ info.name.containsIgnoreCase (name) ? 0 : distance (name, info.name), info.name });

    // The sort is stable, so presets with equal rank keep the order getPresets gives them.
    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    juce::StringArray nearest;

    for (size_t i = 0; i < ranked.size() && i < maxPresetSuggestions; ++i)
        nearest.add ("\"" + ranked[i].second + "\"");

    // With no presets at all this is an empty string.
    return nearest.joinIntoString (", ");
}

/** A preset by name, the exact spelling first, then ignoring case. */
const PresetManager::Info* findPresetByName (const PresetManager& presets, const juce::String& name)
{
    // The exact spelling wins when two presets differ only in case.
    if (const auto* exact = presets.findPreset (name))
        return exact;

    const auto& all = presets.getPresets();
    const auto found = std::find_if (all.begin(), all.end(), [&] (const PresetManager::Info& info) { return info.name.equalsIgnoreCase (name); });
    // Otherwise the first case-insensitive match in list order is used, or null.
    return found != all.end() ? &*found : nullptr;
}

void applyPreset (const Session& options, SorrelQuillonProcessor& processor)
{
    if (options.preset.isEmpty())
        return;

    // Rescanning fills the list with the current factory and user presets before any lookup.
    PresetManager presets (processor);
    presets.rescan();
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.preset);
    std::unique_ptr<juce::XmlElement> xml;

    // A name ending in the preset extension is treated as a file even when it does not exist, so a
    // missing file fails as a read error (exit 1) rather than as an unknown name.
    if (file.exists() || options.preset.endsWithIgnoreCase (PresetManager::fileExtension))
    {
        juce::MemoryBlock data;

        if (const auto read = RegularFile::read (file, PresetManager::maxFileBytes, data); ! read.ok)
            throw Failure { readError, "cannot read preset file " + pathOf (file) + ": " + read.error };

        xml = PresetManager::parsePreset (data.getData(), data.getSize());

        if (xml == nullptr)
            throw Failure { readError, pathOf (file) + " is not a preset (a UTF-8 XML document with a WrenPreset root)" };
    }
    else
    {
        const auto* info = findPresetByName (presets, options.preset);

        // An unknown name is a command-line mistake, so it exits with 2.
        if (info == nullptr)
            throw Failure { usageError, "no preset is called \"" + options.preset + "\"; nearest: " + suggestPresets (presets, options.preset) };

        xml = presets.readPresetXml (*info);

        if (xml == nullptr)
            throw Failure { readError, "cannot read the preset \"" + info->name + "\"" };

        // The editor shows a listed preset by its name, and marks changes made since.
        processor.getParameterState().state.setProperty (StateProperties::wrenPresetName, info->name, nullptr);
    }

    // A file and a listed preset both end up applied through the same applyXml.
    presets.applyXml (*xml);
}

void applySettings (const Session& options, SorrelQuillonProcessor& processor)
{
    auto& parameters = processor.getParameterState();

    // Settings are applied in command-line order, so a repeated id ends with its last value; an id
    // that getParameter does not find is skipped.
    for (const auto& setting : options.settings)
        if (auto* parameter = parameters.getParameter (setting.id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
}

} // namespace

// The order makes --set override the preset, and the preset override the restored state.
void apply (const Session& session, SorrelQuillonProcessor& processor)
{
    restoreState (session, processor);
    applyPreset (session, processor);
    applySettings (session, processor);
}
} // namespace SessionSetup
