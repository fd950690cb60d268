#include <gtest/gtest.h>

// The DSP tests need neither a message thread nor a display: JUCE's core runs without either.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
