// Stands in for Drossmoor.exe in the window tests: records that it ran, in which folder and
// with which command line, in "played.txt" beside itself (UTF-8), then ends.
#include <windows.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain() {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    int count = 0;
    LocalFree(CommandLineToArgvW(GetCommandLineW(), &count));

    std::wstring record = std::wstring(L"program=") + program + L"\ncurrent=" + folder +
                          L"\ncommandline=" + GetCommandLineW() + L"\nargc=" +
                          std::to_wstring(count) + L"\n";
    std::wstring path = program;
    path = path.substr(0, path.find_last_of(L'\\') + 1) + L"played.txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string bytes = Utf8(record);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
