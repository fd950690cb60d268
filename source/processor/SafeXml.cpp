/*
 * Checks XML text against a strict plain subset before JUCE's parser sees it. Scanner is a cursor
 * that only moves forward, with small readers for names, references and character data.
 * plainNestingDepth walks the markup once, keeping views of the open element names in a fixed
 * array so that each end tag can be matched and the depth capped at maxDepth. parse bounds the
 * size, cuts the text at its terminator, checks the UTF-8, runs that scan, and parses only text
 * that passes.
 */
#include "processor/SafeXml.h"

#include <array>
#include <cstring>
#include <string_view>

namespace SafeXml
{
namespace
{
/** A cursor over the text that only ever moves forward and never reads past the end. */
class Scanner
{
public:
    Scanner (const char* text, size_t length) noexcept : s (text, length) {}

    bool atEnd() const noexcept { return pos >= s.size(); }
    char peek() const noexcept { return atEnd() ? '\0' : s[pos]; }
    // substr is safe because pos never passes the end (advance clamps it). At the end, any
    // non-empty prefix fails to match.
    bool startsWith (std::string_view prefix) const noexcept { return s.substr (pos, prefix.size()) == prefix; }
    // Clamping keeps pos at most s.size(), so peek, slice and substr never read past the text.
    void advance (size_t n = 1) noexcept { pos = std::min (s.size(), pos + n); }
    std::string_view slice (size_t from) const noexcept { return s.substr (from, pos - from); }

    // On failure pos stays where it was; on success it lands just after the terminator.
    bool skipPast (std::string_view terminator) noexcept
    {
        const auto found = s.find (terminator, pos);

        if (found == std::string_view::npos)
            return false;

        pos = found + terminator.size();
        return true;
    }

    void skipWhitespace() noexcept
    {
        while (! atEnd() && isWhitespace (peek()))
            ++pos;
    }

    static bool isWhitespace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    /** A name as XML allows it (JUCE's parser takes more, then asserts on what it took). */
    std::string_view readName() noexcept
    {
        const auto from = pos;
        const char first = peek();

        // The empty view is the failure signal. "a:b" and "_x" are accepted; "1abc", "-x" and ".x"
        // are refused, since XML names may not start with a digit, '-' or '.'.
        if (! isNameChar (first) || (first >= '0' && first <= '9') || first == '-' || first == '.')
            return {};

        while (! atEnd() && isNameChar (peek()))
            ++pos;

        return slice (from);
    }

    /** A reference at '&': one of the five named ones or a decimal/hex character number. */
    bool readReference() noexcept
    {
        advance(); // '&'

        // Each name is matched together with its ';', so "&amp" without the semicolon does not
        // match here.
        for (std::string_view named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWith (named))
            {
                advance (named.size());
                return true;
            }
        }

        if (peek() != '#')
            return false;

        advance();
        const bool hex = peek() == 'x';
        constexpr size_t maxHexDigits = 8, maxDecimalDigits = 10; // both cover every code point

        if (hex)
            advance();

        size_t digits = 0;

        // Counts digits up to ';' or the end of the text. Example: "&#x41;" reads 2 hex digits. An
        // 11th decimal digit or a 9th hex digit fails at once.
        for (; ! atEnd() && peek() != ';'; advance(), ++digits)
        {
            const char c = peek();
            const bool ok = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));

            if (! ok || digits >= (hex ? maxHexDigits : maxDecimalDigits))
                return false;
        }

        // Refuses "&#;" (no digits) and a reference that runs to the end of the text without a
        // ';'.
        if (digits == 0 || peek() != ';')
            return false;

        advance();
        return true;
    }

    /** Character data up to the next '<' (text) or the closing quote (attribute value). */
    bool readCharacterData (char terminator) noexcept
    {
        // With '<' as terminator the loop stops before the next tag and returns true. With a
        // quote, a '<' inside the value is refused. Reaching the end also returns true, so callers
        // must check for that themselves.
        while (! atEnd() && peek() != terminator)
        {
            if (peek() == '<')
                return false;

            if (peek() == '&')
            {
                if (! readReference())
                    return false;
            }
            else
            {
                advance();
            }
        }

        return true;
    }

private:
    std::string_view s;
    size_t pos = 0;
};

/** Comments and whitespace, which may stand between any two pieces of markup. */
bool skipMisc (Scanner& in) noexcept
{
    for (;;)
    {
        // Repeats, because several comments may follow one another with whitespace between them.
        // Example: "  <!-- a --> <!-- b -->x" stops at 'x'.
        in.skipWhitespace();

        if (! in.startsWith ("<!--"))
            return true;

        in.advance (4);

        // An unterminated comment refuses the whole document.
        if (! in.skipPast ("-->"))
            return false;
    }
}

/** The rest of a start tag after its name: attributes, then '>' or '/>'. */
bool readStartTagRest (Scanner& in, bool& selfClosing) noexcept
{
    for (;;)
    {
        // Recorded before the whitespace is skipped: each attribute must be separated from the tag
        // name or the previous value by whitespace, so <a b="1"c="2"> is refused at c.
        const bool spaced = Scanner::isWhitespace (in.peek());
        in.skipWhitespace();

        if (in.startsWith ("/>"))
        {
            in.advance (2);
            selfClosing = true;
            return true;
        }

        if (in.peek() == '>')
        {
            in.advance();
            selfClosing = false;
            return true;
        }

        if (! spaced || in.readName().empty())
            return false;

        in.skipWhitespace();

        if (in.peek() != '=')
            return false;

        in.advance();
        in.skipWhitespace();
        const char quote = in.peek();

        if (quote != '"' && quote != '\'')
            return false;

        in.advance();

        // readCharacterData returns true at the end of the text, so atEnd is what catches a value
        // whose closing quote is missing.
        if (! in.readCharacterData (quote) || in.atEnd())
            return false;

        in.advance(); // closing quote
    }
}
} // namespace

int plainNestingDepth (const char* text, size_t length) noexcept
{
    // Returns -1 for a null pointer, just as for malformed text.
    if (text == nullptr)
        return -1;

    Scanner in (text, length);

    if (in.startsWith ("\xEF\xBB\xBF")) // byte order mark
        in.advance (3);

    in.skipWhitespace();

    // The declaration is skipped whole, up to "?>", but only when it comes first, after the
    // optional BOM and whitespace.
    if (in.startsWith ("<?xml"))
        if (! in.skipPast ("?>"))
            return -1;

    // The root must begin with '<'. A DOCTYPE or processing instruction starts with '!' or '?',
    // which readName refuses, so those fail later as start tags.
    if (! skipMisc (in) || in.peek() != '<')
        return -1;

    // Holds views into the caller's text rather than copies, so the text must outlive the scan;
    // nothing is allocated.
    std::array<std::string_view, maxDepth> open {};
    int depth = 0, deepest = 0;

    // Each pass consumes one piece: a comment, an end tag, a start tag, or character data up to
    // the next '<'.
    do
    {
        if (in.startsWith ("<!--"))
        {
            if (! skipMisc (in))
                return -1;
        }
        else if (in.startsWith ("</"))
        {
            in.advance (2);
            const auto name = in.readName();
            in.skipWhitespace();

            // Refuses a stray end tag at depth 0, a name that differs from the innermost open
            // element, and anything but whitespace before '>'.
            if (depth == 0 || name != open[static_cast<size_t> (depth - 1)] || in.peek() != '>')
                return -1;

            in.advance();
            --depth;
        }
        else if (in.peek() == '<')
        {
            in.advance();
            const auto name = in.readName();
            bool selfClosing = false;

            if (name.empty() || ! readStartTagRest (in, selfClosing))
                return -1;

            // The cap also applies to self-closing elements: one at depth maxDepth would be a
            // level deeper and is refused.
            if (depth == maxDepth)
                return -1;

            // Self-closing elements count toward the depth: <a/> gives 1, and <a><b/></a> gives 2.
            deepest = std::max (deepest, depth + 1);

            // Only elements that stay open are pushed, because only those need a matching end tag.
            if (! selfClosing)
                open[static_cast<size_t> (depth++)] = name;
        }
        else if (! in.readCharacterData ('<'))
        {
            return -1;
        }
    } while (depth > 0 && ! in.atEnd());

    // Only comments and whitespace may follow the root.
    if (depth != 0 || ! skipMisc (in) || ! in.atEnd())
        return -1;

    return deepest;
}

std::unique_ptr<juce::XmlElement> parse (const char* text, size_t length)
{
    // Empty text, text over maxBytes and a null pointer are refused before any scan. The bound
    // also keeps the int casts below in range.
    if (text == nullptr || length == 0 || length > maxBytes)
        return {};

    // The text ends at its terminator, as JUCE's strings read it (saved state carries one).
    length = strnlen (text, length);

    // The UTF-8 check covers only the bytes up to the terminator found above.
    if (! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (length)))
        return {};

    // Any negative result means the text does not fit the plain subset, and it never reaches
    // juce::parseXML.
    if (plainNestingDepth (text, length) < 0)
        return {};

    // parseXML may still return null, which callers see as a refusal.
    return juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (length)));
}
} // namespace SafeXml
