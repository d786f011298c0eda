// Small text helpers of the engine.
//
// Glossary
//   StrToInt        the engine's integer reading of a text: hexadecimal after "0x"/"0X", else
//                   decimal with an optional sign; 0 when no digits follow
//   ReadDecimal     decimal with an optional sign only, 0 when no digits follow
//   LowerAscii      only A to Z are folded
//   EqualsNoCase    whole-text comparison folding only A to Z
#pragma once

#include <string>
#include <string_view>

int StrToInt(std::string_view text);
int ReadDecimal(std::string_view text);
std::string LowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
