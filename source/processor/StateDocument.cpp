/*
 * Turns a saved-state blob into a value tree that the parameter state can take. read checks the
 * 8-byte header, parses the text under a length bound, matches the root tag against the parameter
 * state's type, strips text nodes and converts the result. makeValuesSafe then brings every
 * recognised PARAM value into range, and keepMissingParameters adds the parameters the document
 * leaves out. Each refusal returns an invalid tree and, when asked, a reason.
 */
#include "processor/StateDocument.h"

#include "processor/SafeXml.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace StateDocument
{
namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

/** Value trees have no text nodes: drop them rather than trip over them. */
void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}

// PARAM children with no value, or whose id names no parameter, are left untouched. A finite value
// is clamped to the normalisable range, so 30 in a -24..24 range becomes 24. NaN or infinity
// becomes the parameter's current value, taken out of its 0..1 form.
void makeValuesSafe (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueProperty))
            continue;

        const auto* parameter = parameters.getParameter (child[idProperty].toString());

        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const double value = child[valueProperty];
        const float safe = std::isfinite (value) ? juce::jlimit (range.start, range.end, static_cast<float> (value))
                                                 : parameter->convertFrom0to1 (parameter->getValue());
        child.setProperty (valueProperty, safe, nullptr);
    }
}

// Collects the ids of every PARAM child, then appends one PARAM holding the current real-range
// value for each ranged parameter not among them. Restoring the tree therefore leaves that
// parameter where it is. Parameters that are not RangedAudioParameter are skipped.
void keepMissingParameters (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    std::unordered_set<juce::String> present;

    for (const auto& child : tree)
        if (child.hasType (paramType))
            present.insert (child[idProperty].toString());

    for (auto* p : parameters.processor.getParameters())
    {
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (p);

        if (parameter == nullptr || present.count (parameter->getParameterID()) > 0)
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, parameter->getParameterID(), nullptr);
        child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getValue()), nullptr);
        tree.appendChild (child, nullptr);
    }
}
} // namespace

juce::ValueTree read (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters, juce::String* whyNot)
{
    const auto refuse = [whyNot] (const juce::String& reason) {
        if (whyNot != nullptr)
            *whyNot = reason;

        return juce::ValueTree();
    };

    // A blob exactly headerBytes long is refused as well, since it holds no text.
    if (data == nullptr || sizeInBytes <= headerBytes)
        return refuse ("too short to hold a state");

    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return refuse ("no state header");

    // The second four bytes give the document length; as an unsigned value, only 0 fails the next
    // test.
    const auto storedLength = juce::ByteOrder::littleEndianInt (bytes + 4);

    if (storedLength < 1)
        return refuse ("the header announces no document");

    // Takes the smaller of the announced length and the bytes actually present. For example, 5000
    // announced in a 1008-byte blob reads 1000.
    const auto textLength = static_cast<int> (juce::jmin (static_cast<size_t> (storedLength), static_cast<size_t> (sizeInBytes - headerBytes)));
    const auto* text = reinterpret_cast<const char*> (bytes + headerBytes);

    // Text that is not UTF-8, or nested deeper than this plug-in ever writes, is refused.
    auto xml = SafeXml::parse (text, static_cast<size_t> (textLength));

    if (xml == nullptr)
        return refuse ("the document is not well-formed UTF-8 XML");

    // The comparison ignores case.
    if (! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return refuse ("its root is <" + xml->getTagName() + ">, not <" + parameters.state.getType().toString() + ">");

    removeTextElements (*xml);
    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return refuse ("the document is not a value tree");

    // This is not a refusal: the tree is still returned, only the reason is set.
    const bool namesAParameter = std::any_of (tree.begin(), tree.end(), [&parameters] (const juce::ValueTree& child) { return child.hasType (paramType) && parameters.getParameter (child[idProperty].toString()) != nullptr; });

    if (! namesAParameter && whyNot != nullptr)
        *whyNot = "it names none of the plug-in's parameters";

    // Order matters: the existing values are clamped first, and the appended ones already come
    // from current, in-range values.
    makeValuesSafe (tree, parameters);
    keepMissingParameters (tree, parameters);
    return tree;
}
} // namespace StateDocument
