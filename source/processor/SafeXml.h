#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Parses XML text that came from outside (saved state, preset files) without trusting it.
    JUCE's parser is recursive and forgiving: a malformed entity or a stray quote can make it
    read thousands of nested elements that a simple scan never sees, until the stack runs out.
    So the text must first pass a strict check of the plain XML our documents use (elements,
    quoted attributes, text, the five named and the numeric character references, comments and
    an XML declaration), within a size and nesting bound; anything else is refused unread. */
namespace SafeXml
{
constexpr size_t maxBytes = 4 * 1024 * 1024;
constexpr int maxDepth = 32;

/** The document's root element, or null when the text is refused or does not parse. */
std::unique_ptr<juce::XmlElement> parse (const char* text, size_t length);

/** Deepest element nesting of a plain, well-formed document, or -1 when the text is not one
    (malformed markup or references, CDATA, DTDs, mismatched or unclosed tags, content after
    the root, nesting beyond maxDepth). */
int plainNestingDepth (const char* text, size_t length) noexcept;
} // namespace SafeXml
