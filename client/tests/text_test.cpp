// The engine's two ways of reading an integer from a text.
#include "engine/text.h"

#include <gtest/gtest.h>

namespace {

// Expected results differ only where a hexadecimal prefix appears: "0x500" gives 1280 through
// StrToInt, while ReadDecimal stops at the x and gives 0. Both give 0 for a leading space and hold
// 99999999999 at 2147483647.
struct IntCase {
    const char* text;
    int strToInt;
    int decimal;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of IntCase.
void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << c.text;
}

class IntegerReadingTable : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerReadingTable, Reads)
{
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().strToInt);
    EXPECT_EQ(ReadDecimal(GetParam().text), GetParam().decimal);
}

// clang-format off
const IntCase intCases[] = {
    {"1280", 1280, 1280}, {"-42", -42, -42},   {"+7", 7, 7},       {"0x500", 1280, 0},
    {"0XfF", 255, 0},     {"0x", 0, 0},        {"12abc", 12, 12},  {"abc", 0, 0},
    {"", 0, 0},           {" 5", 0, 0},        {"-", 0, 0},        {"99999999999", 2147483647, 2147483647},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, IntegerReadingTable, ::testing::ValuesIn(intCases));

}  // namespace
