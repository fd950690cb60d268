#include "SafeXml.h"

namespace SafeXml
{
int nestingDepth (const char* text, size_t length) noexcept
{
    int depth = 0, deepest = 0;
    size_t i = 0;

    const auto startsWith = [&] (size_t at, const char* prefix)
    {
        for (size_t k = 0; prefix[k] != 0; ++k)
            if (at + k >= length || text[at + k] != prefix[k])
                return false;
        return true;
    };

    while (i < length)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        if (startsWith (i, "<!--"))
        {
            const char* end = nullptr;

            for (size_t k = i + 4; k + 2 < length && end == nullptr; ++k)
                if (text[k] == '-' && text[k + 1] == '-' && text[k + 2] == '>')
                    end = text + k + 3;

            i = end != nullptr ? static_cast<size_t> (end - text) : length;
            continue;
        }

        const bool closing = i + 1 < length && text[i + 1] == '/';
        const bool declaration = i + 1 < length && (text[i + 1] == '?' || text[i + 1] == '!');
        bool selfClosing = false;
        char quote = 0;

        // Walk to the end of the tag, skipping quoted attribute values.
        for (++i; i < length; ++i)
        {
            const char c = text[i];

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                selfClosing = text[i - 1] == '/';
                ++i;
                break;
            }
        }

        if (declaration)
            continue;

        if (closing)
            --depth;
        else if (! selfClosing)
            deepest = std::max (deepest, ++depth);
        else
            deepest = std::max (deepest, depth + 1);
    }

    return deepest;
}

std::unique_ptr<juce::XmlElement> parse (const char* text, size_t length)
{
    if (text == nullptr || length == 0 || length > maxBytes)
        return {};

    if (! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (length)))
        return {};

    if (nestingDepth (text, length) > maxDepth)
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (length)));
}
} // namespace SafeXml
