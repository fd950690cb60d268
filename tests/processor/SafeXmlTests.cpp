#include <gtest/gtest.h>

#include "support/XmlAssertionGuard.h"

#include <functional>

#include "processor/SafeXml.h"

namespace
{
/** A document as JUCE writes ours: declaration, many children, escaped attribute text. */
juce::String writtenDocument()
{
    juce::XmlElement root ("WrenPreset");
    root.setAttribute ("name", juce::String::fromUTF8 ("Vocal <bright> & \"airy\" 'lead'\n\xc3\xa9"));

    for (int band = 0; band < 121; ++band)
    {
        auto* child = root.createNewChildElement ("Band");
        child->setAttribute ("idx", band);
        child->setAttribute ("gain", 0.25 * band);
    }

    root.createNewChildElement ("Notes")->addTextElement ("cut < 200 Hz & boost > 5 kHz");
    return root.toString();
}

/** Element nesting; text nodes are leaves of the parse, not a level of it. */
int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));

    return deepest + 1;
}

int plainDepth (const std::string& text) { return SafeXml::plainNestingDepth (text.data(), text.size()); }

TEST (SafeXml, AcceptsDocumentsAsJuceWritesThemAndMeasuresTheirDepth)
{
    const auto text = writtenDocument().toStdString();
    EXPECT_EQ (plainDepth (text), 2);

    const auto xml = SafeXml::parse (text.data(), text.size());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("Band")->getIntAttribute ("idx"), 0);
    EXPECT_EQ (xml->getStringAttribute ("name"), juce::String::fromUTF8 ("Vocal <bright> & \"airy\" 'lead'\n\xc3\xa9"));

    for (const std::string accepted : { "<a/>", " <?xml version=\"1.0\"?>\n<!-- c --><a x='1' y = \"&#x41;&#65;\"><b/></a>\n<!-- end -->\n",
                                        "\xEF\xBB\xBF<a>text &lt; &gt; &amp; &quot; &apos;</a>" })
        EXPECT_GE (plainDepth (accepted), 1) << accepted;
}

TEST (SafeXml, RefusesWhatOurDocumentsNeverContain)
{
    const std::string deep = juce::String::repeatedString ("<a>", SafeXml::maxDepth + 1).toStdString()
                             + juce::String::repeatedString ("</a>", SafeXml::maxDepth + 1).toStdString();
    const std::string deepest = juce::String::repeatedString ("<a>", SafeXml::maxDepth).toStdString()
                                + juce::String::repeatedString ("</a>", SafeXml::maxDepth).toStdString();
    EXPECT_EQ (plainDepth (deepest), SafeXml::maxDepth);

    const std::string refused[] = {
        deep,
        "",
        "<a>",                    // unclosed
        "<a></b>",                // mismatched
        "<a/><b/>",               // two roots
        "<a/>text",               // content after the root
        "<a x=\"1\"y=\"2\"/>",    // attributes not separated
        "<a x=1/>",               // unquoted value
        "<a x=\"<b>\"/>",         // '<' in a value
        "<a x=\"&unknown;\"/>",   // undefined entity
        "<a x=\"&#x\"/>",         // broken character reference
        "<a>&#12345678901;</a>",  // character reference out of range
        "<a><![CDATA[<b>]]></a>", // CDATA
        "<!DOCTYPE a><a/>",       // DTD
        "<a><?pi x?></a>",        // processing instruction
        "< a/>",                  // space before the name
        "<a><!-- unterminated </a>",
    };

    for (const auto& text : refused)
    {
        EXPECT_EQ (plainDepth (text), -1) << text;
        EXPECT_EQ (SafeXml::parse (text.data(), text.size()), nullptr) << text;
    }
}

// A malformed reference inside a value once let the parser leave the value early and follow
// tens of thousands of nested elements a quote-aware scan took for attribute text.
TEST (SafeXml, AReferenceThatSwallowsAQuoteCannotHideDeepNesting)
{
    const auto nest = juce::String::repeatedString ("<a>", 100000).toStdString();

    for (const std::string prefix : { "<r x=\"&#x\">", "<r x=\"&foo\">\" ", "<r x=\"&#1\"", "<r \"" })
    {
        const std::string text = prefix + nest + "\"/>";
        EXPECT_EQ (SafeXml::parse (text.data(), text.size()), nullptr) << prefix;
    }
}

// Whatever the plain check accepts, JUCE's parser reads with exactly the depth it measured.
TEST (SafeXml, AcceptedMutationsParseToTheMeasuredDepth)
{
    const auto seed = writtenDocument().toStdString();
    const char* tokens[] = { "\"", "'", "&", "&#x", "&amp;", "<", ">", "/>", "</a>", "<a>", "<!--", "-->", "=", " " };
    juce::Random random (23);
    const XmlAssertionGuard guard;
    int accepted = 0;

    for (int round = 0; round < 5000; ++round)
    {
        auto text = seed;

        for (int edits = 1 + random.nextInt (3); edits > 0 && ! text.empty(); --edits)
        {
            const auto at = static_cast<size_t> (random.nextInt (static_cast<int> (text.size())));

            switch (random.nextInt (3))
            {
                case 0: text.erase (at, static_cast<size_t> (random.nextInt (8))); break;
                case 1: text.insert (at, tokens[random.nextInt (static_cast<int> (std::size (tokens)))]); break;
                default: text.insert (at, juce::String::repeatedString ("<a>", 1 + random.nextInt (40)).toStdString()); break;
            }
        }

        const int depth = plainDepth (text);

        if (depth < 0)
            continue;

        ++accepted;
        const auto xml = SafeXml::parse (text.data(), text.size());
        ASSERT_NE (xml, nullptr) << text;
        EXPECT_EQ (depthOf (*xml), depth) << text;
    }

    EXPECT_GT (accepted, 50); // the mutations must exercise the accepting path too
}
} // namespace
