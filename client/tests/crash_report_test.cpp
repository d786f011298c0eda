// The crash report's part of the log: its last lines.
#include "engine/crash_report.h"

#include <gtest/gtest.h>

namespace {

TEST(CrashReport, LastLinesOfTheLogTail)
{
    struct Case {
        const char* tail;
        int lines;
        bool fromFileStart;
        const char* kept;
    };
    // Unless the tail begins at the file's start, its first piece may be half a line and is
    // dropped: "part\nb\nc\n" keeps "b\nc\n" even with 5 lines allowed. A last line without a line
    // feed still counts.
    const Case cases[] = {
        {"a\nb\nc\n", 2, true, "b\nc\n"},
        {"a\nb\nc", 2, true, "b\nc"},
        {"a\nb\n", 5, true, "a\nb\n"},
        {"part\nb\nc\n", 5, false, "b\nc\n"},
        {"part\nb\nc\n", 1, false, "c\n"},
        {"no line end at all", 3, false, ""},
        {"", 3, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastLogLines(c.tail, c.lines, c.fromFileStart), c.kept) << c.tail;
}

}  // namespace
