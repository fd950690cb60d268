#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parses XML text that came from outside (saved state, preset files) without trusting it:
    oversized text, text that is not UTF-8 and element nesting deeper than any document of
    ours (which the recursive parser would follow until the stack runs out) are refused. */
namespace SafeXml
{
constexpr size_t maxBytes = 4 * 1024 * 1024;
constexpr int maxDepth = 32;

/** The document's root element, or null when the text is refused or does not parse. */
std::unique_ptr<juce::XmlElement> parse (const char* text, size_t length);

/** Deepest element nesting of the text (attribute values and comments are skipped). */
int nestingDepth (const char* text, size_t length) noexcept;
} // namespace SafeXml
