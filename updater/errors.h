#pragma once
// How the updater fails.
//   Error          a finished, user-readable failure message
//   DownloadError  an Error from a transfer that another attempt may cure
#include <windows.h>

#include <string>
#include <utility>

struct Error {
    std::wstring message;
    explicit Error(std::wstring text) : message(std::move(text)) {}
    virtual ~Error() = default;
};

struct DownloadError : Error {
    using Error::Error;
};

// The system's text for a Windows error code, then the code in decimal in parentheses.
std::wstring DescribeWindowsError(DWORD code);

// The failure of a Windows call: the words joined, ": " and the code's text. Pass GetLastError
// read right after the failing call; the words are joined only after it has been read.
template <typename Failure = Error, typename... Words>
Failure WindowsError(DWORD code, const Words&... words) {
    std::wstring text;
    ((text += words), ...);
    return Failure(text + L": " + DescribeWindowsError(code));
}
