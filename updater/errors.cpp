#include "errors.h"

#include "text.h"

std::wstring DescribeWindowsError(DWORD code) {
    wchar_t buffer[512] = {};
    // WinHTTP's codes have their texts in winhttp.dll; only look there when it is already loaded.
    FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleW(L"winhttp.dll"), code, 0, buffer, 512, nullptr);
    std::wstring text = buffer;
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
        text.pop_back();
    }
    return text + L" (" + FormatNumber(uint32_t(code)) + L")";
}
