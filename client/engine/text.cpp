/*
 * Reads integers from text and folds or compares ASCII letters, independent of the locale.
 * StrToInt picks hexadecimal or hands over to ReadDecimal; parsing stops at the first character
 * that does not fit, without reporting an error.
 */
#include "engine/text.h"

#include <climits>
#include <cstdint>

namespace {

char Lower(char c)
{
    // Other bytes pass unchanged, so UTF-8 sequences stay intact.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

// Leading spaces are not skipped: " 5" gives 0, while "-12ab" gives -12.
int ReadDecimal(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Saturates like strtol instead of overflowing.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is one above INT_MAX so that "-2147483648" comes out exact. It also keeps the
        // next multiplication by ten well inside 64 bits.
        if (value > int64_t(INT_MAX) + 1)
            value = int64_t(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

int StrToInt(std::string_view text)
{
    // The prefix must open the text: "-0x10" goes to ReadDecimal and gives 0, while "0xFFFFFFFF"
    // gives -1.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // Hex texts name bit patterns: they wrap into 32 bits rather than saturate.
        uint32_t value = 0;
        for (size_t i = 2; i < text.size() && HexDigit(text[i]) >= 0; ++i)
            value = value * 16 + static_cast<uint32_t>(HexDigit(text[i]));
        return static_cast<int>(value);
    }
    return ReadDecimal(text);
}

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = Lower(c);
    return lower;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Equal sizes also make indexing b by a's length valid below.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}
