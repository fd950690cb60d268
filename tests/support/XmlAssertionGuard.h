#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

/** While alive, collects what JUCE prints to std::cerr. JUCE's XML parser accepts some names
    that its own element constructor then asserts on (debug builds only; release builds carry
    on): those lines are expected when parsing hostile text, and any other output fails the test. */
class XmlAssertionGuard
{
public:
    XmlAssertionGuard() : previous (std::cerr.rdbuf (captured.rdbuf())) {}

    ~XmlAssertionGuard()
    {
        std::cerr.rdbuf (previous);
        std::istringstream lines (captured.str());

        for (std::string line; std::getline (lines, line);)
            if (line.find ("juce_XmlElement.cpp") == std::string::npos)
                ADD_FAILURE() << "unexpected output while parsing: " << line;
    }

    XmlAssertionGuard (const XmlAssertionGuard&) = delete;
    XmlAssertionGuard& operator= (const XmlAssertionGuard&) = delete;

private:
    std::ostringstream captured;
    std::streambuf* previous;
};
