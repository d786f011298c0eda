/*
 * Converts numbers, local times and text between the forms the updater needs, and compares text by
 * prefix or without regard to ASCII case. The functions are independent and keep no state; both
 * UTF conversions measure first, then fill a string of exactly that length.
 */
#include "text.h"

#include <windows.h>

#include <cwchar>

std::wstring FormatNumber(uint64_t value) {
    // The largest uint64_t has 20 digits, so 21 places hold it and the terminator. Digits are
    // written from the back, and the do loop makes 0 come out as "0".
    wchar_t digits[21];
    wchar_t* p = digits + 20;
    *p = L'\0';
    do {
        *--p = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    return p;
}

std::wstring FormatLocalTime(const wchar_t* format) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t buffer[64] = {};
    // The format receives year, month, day, hour, minute and second, in that order, as unsigned
    // values. Stopping at 63 characters leaves the zeroed last one as terminator.
    _snwprintf(buffer, 63, format, unsigned(now.wYear), unsigned(now.wMonth), unsigned(now.wDay),
               unsigned(now.wHour), unsigned(now.wMinute), unsigned(now.wSecond));
    return buffer;
}

std::wstring Utf8ToWide(const std::string& text) {
    if (text.empty()) return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string WideToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                     nullptr);
    if (length <= 0) return {};
    std::string narrow(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

std::string ToLowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

namespace {

wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }

}  // namespace

bool SameIgnoringAsciiCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}
