// Engine paths: folding to the engine's own form, and the host's separators.
#include "engine/paths.h"

#include <gtest/gtest.h>

namespace {

// An input path and its expected folded form.
struct PathCase {
    const char* input;
    const char* normalised;
};

// GoogleTest finds this by argument type and prints the input instead of the raw bytes.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.input;
}

class NormalizePathTable : public ::testing::TestWithParam<PathCase> {};

// ".." removes the folder before it, but stays where there is none to remove: "a\..\..\b" becomes
// "..\b". A drive is not a folder to remove.
TEST_P(NormalizePathTable, Normalises)
{
    EXPECT_EQ(NormalizePath(GetParam().input), GetParam().normalised);
}

// clang-format off
const PathCase pathCases[] = {
    {".\\data", "data"},
    {"./data/art/", "data\\art\\"},
    {"data\\art\\..\\maps\\x.map", "data\\maps\\x.map"},
    {"data\\.\\.\\x", "data\\x"},
    {"a\\b\\..\\..\\c", "c"},
    {"..\\data", "..\\data"},
    {"a\\..\\..\\b", "..\\b"},
    {"C:\\..\\x", "C:\\..\\x"},
    {"\\root\\.\\x", "\\root\\x"},
    {"", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, NormalizePathTable, ::testing::ValuesIn(pathCases));

// Only the separators change; a leading "." stays, unlike in NormalizePath.
TEST(ToHostPath, BackslashesBecomeTheHostsSeparator)
{
#if defined(_WIN32)
    EXPECT_EQ(ToHostPath(".\\data\\x.cfg"), ".\\data\\x.cfg");
#else
    EXPECT_EQ(ToHostPath(".\\data\\x.cfg"), "./data/x.cfg");
#endif
}

}  // namespace
