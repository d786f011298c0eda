/*
 * Wraps the Windows file calls and turns their results into one of three outcomes: a thrown Error,
 * a false return, or an empty value. A path that doesn't exist is an ordinary answer for StatFile
 * and DeleteFileIfPresent, but an error for StatExistingFile and TouchFile. Saving writes and
 * flushes a neighbouring temporary file and then renames it, so the final name holds either the
 * old or the new content.
 */
#include "files.h"

#include <algorithm>

#include "handles.h"

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() == L'\\') return folder + name;
    return folder + L"\\" + name;
}

std::wstring ParentFolder(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return {};
    // Keep the root of a drive: the parent of C:\Games is C:\, not C:.
    if (slash == 2 && path[1] == L':') return path.substr(0, 3);
    return path.substr(0, slash);
}

std::wstring FileNamePart(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return path;
    return path.substr(slash + 1);
}

// True for folders too; a path whose attributes can't be read counts as absent.
bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Creates missing parents first by calling itself. A file standing where the folder should be
// gives false.
bool MakeFolders(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    std::wstring parent = ParentFolder(path);
    // Ends the climb at a missing drive, whose root is its own parent, and at a relative name with
    // no parent.
    if (parent.empty() || parent == path) return false;
    if (!MakeFolders(parent)) return false;
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    // Something else may have made the folder since the attributes were read, which is as good as
    // making it here.
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

bool StatFile(const std::wstring& path, FileInfo& info) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Asking for attributes
    // alone also works on a file that another program holds open without sharing.
    ScopedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        // The code is read before anything else can replace it. On a false return info is left as
        // the caller passed it.
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
        throw WindowsError(code, L"Can't check ", path);
    }
    BY_HANDLE_FILE_INFORMATION data;
    if (!GetFileInformationByHandle(file.Get(), &data)) {
        throw WindowsError(GetLastError(), L"Can't check ", path);
    }
    info.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Windows gives the size in two 32-bit halves: high 1 and low 0 mean 4294967296 bytes. The
    // cast must come before the shift, or the high half would be lost.
    info.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.lastWrite =
        (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return true;
}

FileInfo StatExistingFile(const std::wstring& path) {
    FileInfo info;
    if (!StatFile(path, info)) throw Error(L"This file has gone missing: " + path);
    return info;
}

void DeleteFileIfPresent(const std::wstring& path) {
    if (DeleteFileW(path.c_str())) return;
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return;
    throw WindowsError(code, L"Can't delete ", path);
}

void TouchFile(const std::wstring& path) {
    ScopedHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!file.Valid()) throw WindowsError(GetLastError(), L"Can't change the date on ", path);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // The null arguments leave the creation and access times alone.
    if (!SetFileTime(file.Get(), nullptr, nullptr, &now)) {
        throw WindowsError(GetLastError(), L"Can't change the date on ", path);
    }
}

namespace {

// Writes all bytes to a new or truncated file; false when the open, a write or the close failed.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE raw = CreateFileW(path.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) return false;
    ScopedHandle file(raw);
    size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit count, so the data goes in pieces of at most 1 MiB: 2.5 MiB
        // takes two full pieces and a half one. A write of 0 bytes counts as failure, or the loop
        // could run forever.
        DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    // The move below is atomic, but without a flush a power cut can leave the new name holding
    // data that never reached the disk.
    if (!FlushFileBuffers(file.Get())) return false;
    // Released first so the destructor doesn't close the handle a second time, and closed by hand
    // because the result matters.
    return CloseHandle(file.Release()) != 0;
}

}  // namespace

void SaveFileSafely(const std::wstring& path, const std::string& bytes) {
    // Kept beside the target so the rename stays on one volume. A leftover from a failed save is
    // overwritten by the next one.
    std::wstring temporary = path + L".tmp";
    if (!WriteWholeFile(temporary, bytes)) {
        throw Error(L"Can't write " + temporary +
                    L". Check that the disk isn't full and the game folder isn't read-only.");
    }
    if (!MoveFileExW(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw WindowsError(GetLastError(), L"Can't save ", path);
    }
}

bool CopyFileFlushed(const std::wstring& source, const std::wstring& target, bool failIfExists) {
    if (!CopyFileW(source.c_str(), target.c_str(), failIfExists)) return false;
    // FlushFileBuffers needs a handle with write access. CopyFileW carries attributes over, so a
    // read-only source makes this open fail and the result false.
    ScopedHandle copy(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return copy.Valid() && FlushFileBuffers(copy.Get());
}

// A file that can't be opened and an empty file both give an empty string; a read error ends the
// loop with what was read so far.
std::string ReadWholeFile(const std::wstring& path) {
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return {};
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) || got == 0) break;
        bytes.append(buffer, got);
    }
    return bytes;
}
