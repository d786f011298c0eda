// A Windows helper for the end-to-end tests, run under the same Wine as the updater.
//   e2e_helper hold <path> <share: none|read|all> <seconds> <ready file>
//       opens the file for reading and writing with that sharing, then makes the ready file
//       and keeps the first one open for the given time (or until killed)
//   e2e_helper walk <folder>
//       visits every file below the folder and reads its status the way the updater does
//       (open for attributes only, then the handle's file information): the baseline that
//       the no-op benchmark compares a run with
//   e2e_helper short <path> <answer file>
//       writes the path's short (8.3) form, in UTF-8, to the answer file
//   e2e_helper (anything else)
//       writes its own command line to command-line.txt beside itself: it stands in for a
//       new updater, so a test can see how the old one restarted it
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// A GUI program, so that the updater can start it without a console.
int Hold(const wchar_t* path, const wchar_t* share, const wchar_t* seconds, const wchar_t* ready) {
    DWORD shareMode = 0;
    if (wcscmp(share, L"read") == 0) shareMode = FILE_SHARE_READ;
    if (wcscmp(share, L"all") == 0)
        shareMode = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, shareMode, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(CreateFileW(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Sleep(DWORD(_wtoi(seconds)) * 1000);
    CloseHandle(file);
    return 0;
}

unsigned long long Walk(const std::wstring& folder) {
    unsigned long long files = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            files += Walk(path);
            continue;
        }
        HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        BY_HANDLE_FILE_INFORMATION information;
        if (file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information)) ++files;
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

int WriteUtf8(const std::wstring& path, const std::wstring& text) {
    std::string utf8(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), utf8.data(), int(utf8.size()),
                        nullptr, nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, utf8.data(), DWORD(utf8.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}

int RecordCommandLine() {
    wchar_t own[32768] = {};
    GetModuleFileNameW(nullptr, own, 32768);
    std::wstring path = own;
    path = path.substr(0, path.find_last_of(L'\\') + 1) + L"command-line.txt";
    return WriteUtf8(path, GetCommandLineW());
}

int WriteShortPath(const wchar_t* path, const wchar_t* answer) {
    wchar_t shortPath[32768] = {};
    DWORD length = GetShortPathNameW(path, shortPath, 32768);
    if (length == 0 || length >= 32768) return 1;
    return WriteUtf8(answer, shortPath);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 6 && wcscmp(argv[1], L"hold") == 0) return Hold(argv[2], argv[3], argv[4], argv[5]);
    if (argc == 4 && wcscmp(argv[1], L"short") == 0) return WriteShortPath(argv[2], argv[3]);
    if (argc == 3 && wcscmp(argv[1], L"walk") == 0) return Walk(argv[2]) > 0 ? 0 : 1;
    return RecordCommandLine();
}
