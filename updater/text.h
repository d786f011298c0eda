#pragma once
// Text: numbers, local times, UTF-8 and UTF-16, ASCII case.
#include <cstdint>
#include <string>
#include <string_view>

std::wstring FormatNumber(uint64_t value);
std::wstring FormatLocalTime(const wchar_t* format);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::string ToLowerAscii(std::string text);
bool StartsWith(std::string_view text, std::string_view prefix);
bool StartsWith(std::wstring_view text, std::wstring_view prefix);
// Only A to Z and a to z match each other; every other character must be equal.
bool SameIgnoringAsciiCase(const std::wstring& a, const std::wstring& b);
