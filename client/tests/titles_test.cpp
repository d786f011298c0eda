/*
 * Checks that WindowTitle settles its text at the first call in a process: asking again neither
 * appends the suffix twice nor follows a later change of Singleplayer.
 */
#include "drossmoor/titles.h"
#include "engine/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// The title is decided once per process; each case runs in a child of its own.
TEST(WindowTitle, SingleplayerAppendedOnceHoweverOftenAsked)
{
    // The threadsafe style starts the test program anew for the child, so a title already decided
    // in the parent is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Singleplayer = true;
            bool first = std::strcmp(WindowTitle(), "Drossmoor Singleplayer") == 0;
            bool second = std::strcmp(WindowTitle(), "Drossmoor Singleplayer") == 0;
            std::exit(first && second ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(WindowTitle, SingleplayerSwitchedOnAfterFirstCallStaysPlain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code carries both comparisons back to the parent.
    EXPECT_EXIT(
        {
            Singleplayer = false;
            bool first = std::strcmp(WindowTitle(), "Drossmoor") == 0;
            Singleplayer = true;
            bool second = std::strcmp(WindowTitle(), "Drossmoor") == 0;
            std::exit(first && second ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
