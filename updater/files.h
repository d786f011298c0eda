#pragma once
// Foundations every other part of the updater uses.
//   Error          a finished, user-readable failure message
//   DownloadError  an Error from a transfer that another attempt may cure
//   FileInfo       what StatFile found at a path
//   ScopedHandle   closes a Win32 handle on every path (UniqueResource is the general owner)
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

struct Error {
    std::wstring message;
    explicit Error(std::wstring text) : message(std::move(text)) {}
    virtual ~Error() = default;
};

struct DownloadError : Error {
    using Error::Error;
};

struct FileInfo {
    bool isFolder = false;
    uint64_t size = 0;
    uint64_t lastWrite = 0;
};

// Owns one resource and releases it through Traits::Close unless it holds Traits::Invalid().
// Moves, never copies: a copy would release the same resource twice.
template <typename Traits>
class UniqueResource {
public:
    using Type = typename Traits::Type;
    UniqueResource() = default;
    explicit UniqueResource(Type value) : value_(value) {}
    ~UniqueResource() { Reset(); }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    Type Get() const { return value_; }
    bool Valid() const { return value_ != Traits::Invalid(); }
    Type Release() { return std::exchange(value_, Traits::Invalid()); }
    // Keeps GetLastError, as WIL's owners do: a failure can be read after its handle is closed.
    void Reset(Type value = Traits::Invalid()) {
        if (value_ != Traits::Invalid()) {
            DWORD lastError = GetLastError();
            Traits::Close(value_);
            SetLastError(lastError);
        }
        value_ = value;
    }
    // For calls that hand back a resource through a pointer; what was held is released first.
    Type* Put() {
        Reset();
        return &value_;
    }

private:
    Type value_ = Traits::Invalid();
};

// A null file handle is not special: only INVALID_HANDLE_VALUE means "nothing held".
struct FileHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { CloseHandle(h); }
};
struct FindHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { FindClose(h); }
};
struct ModuleTraits {
    using Type = HMODULE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { FreeLibrary(h); }
};

using ScopedHandle = UniqueResource<FileHandleTraits>;
using ScopedFindHandle = UniqueResource<FindHandleTraits>;
using ScopedModule = UniqueResource<ModuleTraits>;

// Text
std::wstring FormatNumber(uint64_t value);
std::wstring FormatLocalTime(const wchar_t* format);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::wstring DescribeWindowsError(DWORD code);
std::string ToLowerAscii(std::string text);
bool StartsWith(std::string_view text, std::string_view prefix);
bool StartsWith(std::wstring_view text, std::wstring_view prefix);

// The failure of a Windows call: the words joined, ": " and the code's text. Pass GetLastError
// read right after the failing call; the words are joined only after it has been read.
template <typename Failure = Error, typename... Words>
Failure WindowsError(DWORD code, const Words&... words) {
    std::wstring text;
    ((text += words), ...);
    return Failure(text + L": " + DescribeWindowsError(code));
}

// Paths: only the backslash separates.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
std::wstring ParentFolder(const std::wstring& path);
std::wstring FileNamePart(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool MakeFolders(const std::wstring& path);

// Files
bool StatFile(const std::wstring& path, FileInfo& info);
FileInfo StatExistingFile(const std::wstring& path);
void DeleteFileIfPresent(const std::wstring& path);
void TouchFile(const std::wstring& path);
void SaveFileSafely(const std::wstring& path, const std::string& bytes);
// CopyFileW, then the copy flushed to the disk, so a write-through move of it or over its source
// can't leave a name holding data that never got there. On false, GetLastError tells why.
bool CopyFileFlushed(const std::wstring& source, const std::wstring& target, bool failIfExists);
std::string ReadWholeFile(const std::wstring& path);
