/*
 * Keeps the list of factory presets (embedded resources) and user presets (files in one folder),
 * turns a preset document into parameter values and back, and tracks which preset is current.
 * rescan fills the list; loadPreset reads a document through readPresetXml, applies it with
 * applyXml, stores the normalised values it produced as a snapshot and names it current.
 * isModified compares the live parameters with that snapshot. Saving builds a document from the
 * live parameters, writes it, rescans and takes the written document as the new snapshot. The
 * snapshot and snapshotParameters share one order: the global parameters, then four per band.
 */
#include "presets/PresetManager.h"

#include <DazaZEData.h>

#include <algorithm>
#include <charconv>

#include "presets/RegularFile.h"
#include "processor/ParameterLayout.h"
#include "processor/SafeXml.h"
#include "processor/SorrelQuillonProcessor.h"
#include "processor/StateProperties.h"

namespace
{
constexpr const char* globalTag = "Global";
constexpr const char* bandTag = "Band";
constexpr int schemaVersion = 1;
// isModified counts a difference strictly above this as a change, while createPresetXml writes a
// band whose difference is at or above it.
constexpr float changeTolerance = 0.0005f; // normalised: below one knob step

// These ids are also the attribute names of the Global element, and their order fixes the first
// entries of the snapshot.
const char* const globalIds[] = { ParameterLayout::Ids::mix, ParameterLayout::Ids::eqMode, ParameterLayout::Ids::vintageConsole,
                                  ParameterLayout::Ids::punchySustain, ParameterLayout::Ids::shelfDip };

// Pairs a band attribute's XML name with the function that builds that band's parameter id.
struct BandAttribute
{
    const char* name;
    juce::String (*id) (int band);
};

// The order of this array fixes each band's four positions in the snapshot and in
// snapshotParameters.
const BandAttribute bandAttributes[] = {
    { "gain", ParameterLayout::bandGainId },
    { "q", ParameterLayout::bandQId },
    { "type", ParameterLayout::bandTypeId },
    { "slope", ParameterLayout::bandSlopeId },
};

/** Shortest text that reads back as the same float; whole numbers keep a ".0". */
juce::String formatNumber (float value)
{
    char buffer[32] {};
    // Without a format, to_chars gives the shortest round-trip text: 0.5f gives "0.5" and stays,
    // 2.0f gives "2" and becomes "2.0", and "1e+20" already has an exponent.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer) - 3, value);
    juce::String text (buffer, static_cast<size_t> (result.ptr - buffer));

    // "inf" contains an 'i' and "nan" an 'n', so neither gets ".0" appended.
    if (! text.containsAnyOf (".eE") && ! text.containsAnyOf ("ni")) // not inf or nan
        text << ".0";

    return text;
}

/** A finite attribute value, or nothing: out-of-range numbers are clamped by the parameter,
    but NaN and infinity have no place to go. */
bool readNumber (const juce::XmlElement& element, const char* name, float& value)
{
    if (! element.hasAttribute (name))
        return false;

    const double parsed = element.getDoubleAttribute (name);

    if (! std::isfinite (parsed))
        return false;

    // Clamping before the cast keeps the double inside the range a float can hold.
    value = static_cast<float> (juce::jlimit (-1.0e30, 1.0e30, parsed));
    return true;
}

void setInUnits (juce::RangedAudioParameter* parameter, float value)
{
    // An id with no parameter is skipped, so a preset naming an unknown id does nothing.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

const juce::XmlElement* findGlobal (const juce::XmlElement& xml)
{
    // Only the first Global child counts; the tag is matched ignoring case.
    for (const auto* child : xml.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (globalTag))
            return child;

    return nullptr;
}

bool isBandElement (const juce::XmlElement& element) { return element.getTagName().equalsIgnoreCase (bandTag); }

/** The band an element names, or -1 for anything outside 0..120. */
int bandIndex (const juce::XmlElement& element)
{
    const auto text = element.getStringAttribute ("idx").trim();
    // Values are checked as 64-bit numbers before the cast, so "-1" or a huge index is rejected
    // rather than truncated; " 7 " reads as band 7.
    const auto value = text.getLargeIntValue();
    return value >= 0 && value < QuillonEngine::numBands ? static_cast<int> (value) : -1;
}

juce::String nameWithoutExtension (const juce::String& fileName)
{
    // Only the last extension is removed: "Warm.Vocal.wrenpreset" gives "Warm.Vocal", and "Plain"
    // stays as it is.
    return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
}
} // namespace

juce::File PresetManager::getDefaultUserFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("WREN EQ").getChildFile ("Presets");
}

PresetManager::PresetManager (SorrelQuillonProcessor& owner, juce::File folder) : processor (owner), userFolder (std::move (folder))
{
}

std::unique_ptr<juce::XmlElement> PresetManager::parsePreset (const void* data, size_t size)
{
    auto xml = SafeXml::parse (static_cast<const char*> (data), size);

    // The root tag is compared ignoring case; any other root means the bytes are not a preset.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootTag))
        return {};

    return xml;
}

void PresetManager::rescan()
{
    // Clearing the vector invalidates every Info pointer handed out before, including those from
    // findPreset and getCurrentPreset.
    presets.clear();

    for (int i = 0; i < DazaZEData::namedResourceListSize; ++i)
    {
        const char* resource = DazaZEData::namedResourceList[i];
        const juce::String fileName (juce::CharPointer_UTF8 (DazaZEData::getNamedResourceOriginalFilename (resource)));

        // Only embedded resources whose original file name has the preset extension are treated as
        // factory presets.
        if (! fileName.endsWith (fileExtension))
            continue;

        int size = 0;
        const auto* data = DazaZEData::getNamedResource (resource, size);
        const auto xml = data != nullptr ? parsePreset (data, static_cast<size_t> (size)) : nullptr;

        if (xml == nullptr)
            continue;

        // The name attribute falls back to the file name without extension, and the category falls
        // back to "Factory". The resource index is kept so that readPresetXml can read the bytes
        // again later.
        presets.push_back ({ xml->getStringAttribute ("name", nameWithoutExtension (fileName)), xml->getStringAttribute ("category", "Factory"), true, {}, i });
    }

    std::vector<Info> user;

    // The search is not recursive: only files directly in the user folder are listed.
    for (const auto& file : userFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
    {
        juce::MemoryBlock data;

        // A file that cannot be read, is not regular, or exceeds maxFileBytes is left out without
        // a message.
        if (! RegularFile::read (file, maxFileBytes, data).ok)
            continue;

        if (const auto xml = parsePreset (data.getData(), data.getSize()))
            user.push_back ({ xml->getStringAttribute ("name", file.getFileNameWithoutExtension()), xml->getStringAttribute ("category", "User"),
                              false, file.getFullPathName(), -1 });
    }

    // The stable sort keeps scan order among names that are equal ignoring case.
    std::stable_sort (user.begin(), user.end(), [] (const Info& a, const Info& b) { return a.name.compareIgnoreCase (b.name) < 0; });
    presets.insert (presets.end(), user.begin(), user.end());
}

std::vector<std::pair<juce::String, std::vector<int>>> PresetManager::getMenuSections() const
{
    std::vector<std::pair<juce::String, std::vector<int>>> sections;

    for (int i = 0; i < static_cast<int> (presets.size()); ++i)
    {
        const auto& category = presets[static_cast<size_t> (i)].category;
        // Categories are compared case-sensitively, so "User" and "user" make two sections. For
        // the categories Factory, Factory, User this gives ("Factory", [0, 1]) and ("User", [2]).
        auto section = std::find_if (sections.begin(), sections.end(), [&] (const auto& s) { return s.first == category; });

        if (section == sections.end())
            section = sections.insert (sections.end(), { category, {} });

        section->second.push_back (i);
    }

    return sections;
}

const PresetManager::Info* PresetManager::findPreset (const juce::String& name) const
{
    const auto found = std::find_if (presets.begin(), presets.end(), [&] (const Info& info) { return info.name == name; });
    return found != presets.end() ? &*found : nullptr;
}

const PresetManager::Info* PresetManager::findPreset (const juce::String& name, bool user) const
{
    // With user true, only a non-factory entry matches, and with false only a factory entry. When
    // neither matches, the search falls back to the first entry of that name from either source.
    const auto found = std::find_if (presets.begin(), presets.end(), [&] (const Info& info) { return info.name == name && info.isFactory != user; });
    return found != presets.end() ? &*found : findPreset (name);
}

juce::String PresetManager::displayName (const Info& info) const
{
    // For example, a user "Warm" listed next to a factory "Warm" reads "Warm (User)", while a
    // factory preset never gets the suffix.
    const bool sharesAFactoryName = ! info.isFactory
                                    && std::any_of (presets.begin(), presets.end(), [&] (const Info& other) { return other.isFactory && other.name == info.name; });
    return sharesAFactoryName ? info.name + " (User)" : info.name;
}

const PresetManager::Info* PresetManager::getCurrentPreset() const
{
    if (currentName.isEmpty())
        return nullptr;

    return findPreset (currentName, currentIsUser);
}

bool PresetManager::isCurrent (const Info& info) const
{
    // This compares addresses, so a different preset with the same name is not current.
    return &info == getCurrentPreset();
}

juce::String PresetManager::getCurrentDisplayName() const
{
    if (const auto* current = getCurrentPreset())
        return displayName (*current);

    // An unlisted current preset, such as one whose file is gone, still shows its bare name.
    return currentName;
}

std::unique_ptr<juce::XmlElement> PresetManager::readPresetXml (const Info& info) const
{
    if (info.isFactory)
    {
        // The stored index is checked again before it is used, because the Info may come from
        // anywhere.
        if (info.resourceIndex < 0 || info.resourceIndex >= DazaZEData::namedResourceListSize)
            return {};

        int size = 0;
        const auto* data = DazaZEData::getNamedResource (DazaZEData::namedResourceList[info.resourceIndex], size);
        return data != nullptr ? parsePreset (data, static_cast<size_t> (size)) : nullptr;
    }

    const juce::File file (info.file);
    juce::MemoryBlock data;

    // A relative path is refused, so a path is never resolved against the working directory.
    if (! juce::File::isAbsolutePath (info.file) || ! RegularFile::read (file, maxFileBytes, data).ok)
        return {};

    return parsePreset (data.getData(), data.getSize());
}

void PresetManager::applyXml (const juce::XmlElement& xml)
{
    auto& parameters = processor.getParameterState();

    // Every band is first reset to its defaults and both channels, so any band the document does
    // not name ends up flat.
    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        for (const auto& attribute : bandAttributes)
            if (auto* parameter = parameters.getParameter (attribute.id (band)))
                parameter->setValueNotifyingHost (parameter->getDefaultValue());

        processor.getAudioEngine().setBandChannelMode (band, QuillonEngine::bothChannels);
        processor.getDisplayEngine().setBandChannelMode (band, QuillonEngine::bothChannels);
    }

    // The state's channel string gets one '0' per band, alongside the engines' reset above.
    parameters.state.setProperty (StateProperties::bandChannel, juce::String::repeatedString ("0", QuillonEngine::numBands), nullptr);

    if (const auto* global = findGlobal (xml))
    {
        // Only the globals that the document names are set; the others keep their current values.
        for (const auto* id : globalIds)
            if (float value = 0.0f; readNumber (*global, id, value))
                setInUnits (parameters.getParameter (id), value);
    }

    // Band elements are applied in document order, so when two elements name the same band, the
    // later one wins.
    for (const auto* element : xml.getChildIterator())
    {
        if (! isBandElement (*element))
            continue;

        const int band = bandIndex (*element);

        if (band < 0)
            continue;

        for (const auto& attribute : bandAttributes)
            if (float value = 0.0f; readNumber (*element, attribute.name, value))
                setInUnits (parameters.getParameter (attribute.id (band)), value);
    }

    // The audio engine takes the new values through the processor's own smoothing on the
    // audio thread, so nothing here touches it while it processes, and no step clicks.
}

std::vector<juce::RangedAudioParameter*> PresetManager::snapshotParameters() const
{
    // Null entries are kept, so each position stays aligned with the snapshot.
    auto& parameters = processor.getParameterState();
    std::vector<juce::RangedAudioParameter*> list;

    for (const auto* id : globalIds)
        list.push_back (parameters.getParameter (id));

    for (int band = 0; band < QuillonEngine::numBands; ++band)
        for (const auto& attribute : bandAttributes)
            list.push_back (parameters.getParameter (attribute.id (band)));

    return list;
}

void PresetManager::captureSnapshotFromXml (const juce::XmlElement& xml)
{
    const auto list = snapshotParameters();
    // Sized to match snapshotParameters, so a position means the same parameter in both.
    snapshot.assign (list.size(), 0.0f);

    const auto numGlobals = std::size (globalIds);

    // A preset leaves the global settings it does not name as they are, so those are part of
    // the sound it produced; the bands it does not name are flat.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] != nullptr)
            snapshot[i] = i < numGlobals ? list[i]->getValue() : list[i]->getDefaultValue();

    // Document values are in parameter units, so they are converted to the normalised 0..1 scale
    // that isModified compares against.
    if (const auto* global = findGlobal (xml))
        for (size_t i = 0; i < numGlobals; ++i)
            if (float value = 0.0f; list[i] != nullptr && readNumber (*global, globalIds[i], value))
                snapshot[i] = list[i]->convertTo0to1 (value);

    for (const auto* element : xml.getChildIterator())
    {
        const int band = isBandElement (*element) ? bandIndex (*element) : -1;

        if (band < 0)
            continue;

        for (size_t a = 0; a < std::size (bandAttributes); ++a)
        {
            // Globals first, then four per band: with 5 globals, band 2's gain (a = 0) sits at 5 +
            // 2 * 4 + 0 = 13.
            const size_t position = numGlobals + static_cast<size_t> (band) * std::size (bandAttributes) + a;

            if (float value = 0.0f; list[position] != nullptr && readNumber (*element, bandAttributes[a].name, value))
                snapshot[position] = list[position]->convertTo0to1 (value);
        }
    }
}

bool PresetManager::isModified() const
{
    // With no current preset, or a preset adopted without a snapshot, the sound never counts as
    // modified.
    if (currentName.isEmpty() || snapshot.empty())
        return false;

    const auto list = snapshotParameters();

    for (size_t i = 0; i < list.size() && i < snapshot.size(); ++i)
        if (list[i] != nullptr && std::abs (list[i]->getValue() - snapshot[i]) > changeTolerance)
            return true;

    return false;
}

void PresetManager::setCurrentName (const juce::String& name, bool user)
{
    currentName = name;
    currentIsUser = user;
    auto& state = processor.getParameterState().state;
    // Writing the name into the parameter state lets a restored session or an A/B recall find it
    // again through adoptPresetNamedInState.
    state.setProperty (StateProperties::wrenPresetName, name, nullptr);
    state.setProperty (StateProperties::wrenPresetUser, user, nullptr);
}

bool PresetManager::loadPreset (const Info& info)
{
    const auto xml = readPresetXml (info);

    if (xml == nullptr)
        return false;

    // The snapshot is taken after applying, so the globals the document leaves out are recorded at
    // the values they kept.
    applyXml (*xml);
    captureSnapshotFromXml (*xml);
    setCurrentName (info.name, ! info.isFactory);
    return true;
}

void PresetManager::adoptPresetName (const juce::String& name, bool user)
{
    currentName = name;
    currentIsUser = user;
    // The old snapshot is dropped first, so an unlisted name leaves isModified false rather than
    // comparing against another preset.
    snapshot.clear();

    if (const auto* info = getCurrentPreset())
    {
        currentIsUser = ! info->isFactory; // an older session names no source: the one found
        if (const auto xml = readPresetXml (*info))
            captureSnapshotFromXml (*xml);
    }
}

void PresetManager::adoptPresetNamedInState()
{
    const auto& state = processor.getParameterState().state;
    // A state with no user flag is treated as a factory name; adoptPresetName then corrects the
    // flag from whichever listed preset it finds.
    adoptPresetName (state.getProperty (StateProperties::wrenPresetName).toString(),
                     static_cast<bool> (state.getProperty (StateProperties::wrenPresetUser, false)));
}

std::unique_ptr<juce::XmlElement> PresetManager::createPresetXml (const juce::String& name) const
{
    auto& parameters = processor.getParameterState();
    auto xml = std::make_unique<juce::XmlElement> (rootTag);
    xml->setAttribute ("schema", schemaVersion);
    xml->setAttribute ("name", name);
    xml->setAttribute ("category", "User");

    auto* global = xml->createNewChildElement (globalTag);

    for (const auto* id : globalIds)
    {
        const auto* parameter = parameters.getParameter (id);
        // Every global is always written, with 0.0 when its parameter is missing, in parameter
        // units and not normalised.
        global->setAttribute (id, formatNumber (parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f));
    }

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        const int channelMode = processor.getDisplayEngine().getBandChannelMode (band);
        // A band is written only when it differs from flat: its channel mode is not both channels,
        // or some parameter is away from its default.
        bool changed = channelMode != QuillonEngine::bothChannels;

        for (const auto& attribute : bandAttributes)
            if (const auto* parameter = parameters.getParameter (attribute.id (band)))
                changed = changed || std::abs (parameter->getValue() - parameter->getDefaultValue()) >= changeTolerance;

        // Skipping flat bands keeps files small, and applyXml turns bands that are not named back
        // to flat anyway.
        if (! changed)
            continue;

        auto* element = xml->createNewChildElement (bandTag);
        element->setAttribute ("idx", band);

        for (const auto& attribute : bandAttributes)
            if (const auto* parameter = parameters.getParameter (attribute.id (band)))
                element->setAttribute (attribute.name, formatNumber (parameter->convertFrom0to1 (parameter->getValue())));

        // The channel mode is written only when it is not both channels.
        if (channelMode != QuillonEngine::bothChannels)
            element->setAttribute ("ch", channelMode);
    }

    return xml;
}

bool PresetManager::writePresetFile (const juce::XmlElement& xml, const juce::File& file)
{
    // JUCE writes to a temporary file beside the target and renames it over the target only
    // when everything was written: a failed save leaves an existing preset intact.
    return xml.writeTo (file);
}

bool PresetManager::saveUserPreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    // The file name comes from the legal-file-name form of the trimmed name, while the document
    // keeps the trimmed name itself.
    const auto fileName = juce::File::createLegalFileName (trimmed).trim();

    // A name made only of dots would name the folder itself or its parent, so it is refused.
    if (trimmed.isEmpty() || fileName.isEmpty() || fileName.containsOnly ("."))
        return false;

    if (! userFolder.isDirectory() && ! userFolder.createDirectory().wasOk())
        return false;

    const auto xml = createPresetXml (trimmed);

    // A file with the same name is replaced.
    if (! writePresetFile (*xml, userFolder.getChildFile (fileName + fileExtension)))
        return false;

    // Rescanning first lets setCurrentName and getCurrentPreset find the new entry in the list.
    rescan();
    setCurrentName (trimmed, true);
    // The document just written is the snapshot, so the sound is unmodified immediately after
    // saving.
    captureSnapshotFromXml (*xml);
    return true;
}
