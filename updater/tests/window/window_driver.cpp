// Drives DrossmoorUpdater.exe's window from outside, as a person would, for the window tests.
// Runs under the same Wine as the updater and prints what it sees as JSON lines (UTF-8).
//   state                       the window, its controls and the focus, once
//   watch MS                    every change of status line and bar until the run is over
//   click check|play            a real mouse click in the middle of the button
//   close                       the close box (WM_SYSCOMMAND SC_CLOSE, as the caption sends)
//   question MS                 waits for the install question and prints its text
//   answer yes|no               presses a button of the install question
//   close-when PREFIX MS        presses the close box once the status line begins with PREFIX
//   close-while-installing FOLDER DIGEST SIZE MS
//                               holds the game program until the download is complete, then
//                               keeps the downloaded file open so that installing it takes a
//                               while; presses the close box while the status says "Installing"
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::string Json(const std::wstring& text) {
    std::string out = "\"";
    for (char c : Utf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void Print(const std::string& line) {
    std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
}

std::wstring TextOf(HWND window) {
    wchar_t buffer[1024] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 2000, &length);
    return buffer;
}

std::wstring ClassOf(HWND window) {
    wchar_t buffer[256] = {};
    GetClassNameW(window, buffer, 256);
    return buffer;
}

HWND FindUpdater() { return FindWindowW(L"DrossmoorUpdater", nullptr); }

HWND FindQuestion() { return FindWindowW(L"#32770", L"Drossmoor Updater"); }

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        found.push_back(child);
    }
    return found;
}

// The control's rectangle in its parent's client coordinates.
RECT ClientRectOf(HWND control, HWND parent) {
    RECT box;
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
    return box;
}

std::string RectJson(const RECT& r) {
    char text[96];
    std::snprintf(text, sizeof text, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
    return text;
}

int ProgressOf(HWND bar) {
    DWORD_PTR position = 0;
    SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 2000, &position);
    return int(position);
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

HWND StatusOf(HWND window) {
    for (HWND child : Children(window)) {
        if (ClassOf(child) == L"Static") return child;
    }
    return nullptr;
}

HWND BarOf(HWND window) { return FindWindowExW(window, nullptr, L"msctls_progress32", nullptr); }

std::string StateJson(HWND window) {
    RECT client, frame;
    GetClientRect(window, &client);
    GetWindowRect(window, &frame);
    HWND focus = FocusOf(window);
    std::string out = "{\"window\":true,\"title\":" + Json(TextOf(window)) +
                      ",\"client\":" + RectJson(client) + ",\"frame\":" + RectJson(frame) +
                      ",\"controls\":[";
    bool first = true;
    for (HWND child : Children(window)) {
        DWORD_PTR low = 0, high = 0;
        std::wstring cls = ClassOf(child);
        if (cls == L"msctls_progress32") {
            low = SendMessageW(child, PBM_GETRANGE, TRUE, 0);
            high = SendMessageW(child, PBM_GETRANGE, FALSE, 0);
        }
        char numbers[256];
        std::snprintf(
            numbers, sizeof numbers,
            ",\"id\":%d,\"style\":%lu,\"exstyle\":%lu,\"enabled\":%s,\"visible\":%s,\"focus\":%s"
            ",\"position\":%d,\"range\":[%lu,%lu],\"rect\":",
            GetDlgCtrlID(child), GetWindowLongW(child, GWL_STYLE),
            GetWindowLongW(child, GWL_EXSTYLE), IsWindowEnabled(child) ? "true" : "false",
            IsWindowVisible(child) ? "true" : "false", child == focus ? "true" : "false",
            cls == L"msctls_progress32" ? ProgressOf(child) : 0, static_cast<unsigned long>(low),
            static_cast<unsigned long>(high));
        out += std::string(first ? "" : ",") + "{\"class\":" + Json(cls) +
               ",\"text\":" + Json(TextOf(child)) + numbers +
               RectJson(ClientRectOf(child, window)) + "}";
        first = false;
    }
    return out + "]}";
}

int CommandState() {
    HWND window = FindUpdater();
    Print(window ? StateJson(window) : "{\"window\":false}");
    return 0;
}

bool PartIsComplete(const std::wstring& part, uint64_t size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(part.c_str(), GetFileExInfoStandard, &data)) return false;
    return (uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow) == size;
}

HWND WaitForUpdater(DWORD start, DWORD limit) {
    HWND window = nullptr;
    while (!(window = FindUpdater()) && GetTickCount() - start < limit) Sleep(5);
    return window;
}

bool RunIsOver(HWND window) {
    HWND check = GetDlgItem(window, 102);
    return check && IsWindowEnabled(check);
}

// Every change of the status line and the bar until the check button is enabled again.
int CommandWatch(DWORD limit) {
    DWORD start = GetTickCount();
    WaitForUpdater(start, limit);
    std::wstring lastText = L"\x1";
    int lastPosition = -1;
    while (GetTickCount() - start < limit) {
        HWND window = FindUpdater();
        if (!window) {
            Print("{\"window\":false}");
            return 2;
        }
        // Text and bar of the same report: read the bar on both sides of the text.
        int position = ProgressOf(BarOf(window));
        std::wstring text = TextOf(StatusOf(window));
        if (ProgressOf(BarOf(window)) != position) continue;
        if (text != lastText || position != lastPosition) {
            char at[32];
            std::snprintf(at, sizeof at, "%d", position);
            Print("{\"sample\":" + Json(text) + ",\"position\":" + at + "}");
            lastText = text;
            lastPosition = position;
        }
        if (RunIsOver(window)) {
            Print(StateJson(window));
            return 0;
        }
        Sleep(2);
    }
    Print("{\"timeout\":true}");
    return 1;
}

// A real click: the cursor moves to the button and the mouse button goes down and up.
void ClickAt(HWND control) {
    RECT box;
    GetWindowRect(control, &box);
    HWND top = GetAncestor(control, GA_ROOT);
    SetForegroundWindow(top);
    SetCursorPos((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    Sleep(50);
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &inputs[0], sizeof(INPUT));
    Sleep(50);
    SendInput(1, &inputs[1], sizeof(INPUT));
    Sleep(100);
}

int CommandClick(const std::wstring& which) {
    HWND window = FindUpdater();
    if (!window) return 2;
    HWND button = GetDlgItem(window, which == L"play" ? 101 : 102);
    if (!button) return 2;
    ClickAt(button);
    return 0;
}

int CommandClose() {
    HWND window = FindUpdater();
    if (!window) return 2;
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    Sleep(500);
    return 0;
}

// Presses the close box as soon as the status line begins with prefix.
int CommandCloseWhen(const std::wstring& prefix, DWORD limit) {
    DWORD start = GetTickCount();
    HWND window = WaitForUpdater(start, limit);
    while (window && GetTickCount() - start < limit) {
        std::wstring text = TextOf(StatusOf(window));
        if (text.rfind(prefix, 0) == 0) {
            PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            Print("{\"closedAt\":" + Json(text) + "}");
            return 0;
        }
        Sleep(2);
        window = FindUpdater();
    }
    Print("{\"closedAt\":null}");
    return 1;
}

int CommandQuestion(DWORD limit) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < limit) {
        if (HWND box = FindQuestion()) {
            HWND text = GetDlgItem(box, 0xFFFF);
            std::string buttons;
            for (int id : {IDYES, IDNO, IDOK, IDCANCEL}) {
                HWND button = GetDlgItem(box, id);
                if (!button) continue;
                char number[16];
                std::snprintf(number, sizeof number, "%d", id);
                buttons += std::string(buttons.empty() ? "" : ",") + "{\"id\":" + number +
                           ",\"text\":" + Json(TextOf(button)) + "}";
            }
            Print("{\"question\":" + Json(text ? TextOf(text) : L"") + ",\"buttons\":[" + buttons +
                  "]}");
            return 0;
        }
        if (FindUpdater()) {
            Print("{\"question\":null,\"window\":true}");
            return 1;
        }
        Sleep(20);
    }
    Print("{\"question\":null,\"timeout\":true}");
    return 1;
}

int CommandAnswer(const std::wstring& answer) {
    HWND box = FindQuestion();
    if (!box) return 2;
    HWND button = GetDlgItem(box, answer == L"yes" ? IDYES : IDNO);
    if (!button) return 2;
    ClickAt(button);
    return 0;
}

int CommandCloseWhileInstalling(const std::wstring& folder, const std::wstring& digest,
                                uint64_t size, DWORD limit) {
    DWORD start = GetTickCount();
    auto timedOut = [&] { return GetTickCount() - start >= limit; };
    // The in-use check waits for the game program, so the download can finish meanwhile.
    HANDLE game = CreateFileW((folder + L"\\Drossmoor.exe").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (game == INVALID_HANDLE_VALUE) {
        Print("{\"error\":\"can't hold Drossmoor.exe\"}");
        return 1;
    }
    Print("{\"holding\":true}");
    WaitForUpdater(start, limit);
    // Open without delete sharing: moving the downloaded file into place then fails until the
    // updater gives up, and the window stays in the installing state meanwhile.
    std::wstring part = folder + L"\\.drossmoor-update\\" + digest + L".part";
    HANDLE held = INVALID_HANDLE_VALUE;
    while (held == INVALID_HANDLE_VALUE && !timedOut()) {
        Sleep(2);
        if (!PartIsComplete(part, size)) continue;
        held = CreateFileW(part.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }
    CloseHandle(game);
    if (held == INVALID_HANDLE_VALUE) {
        Print("{\"error\":\"the download did not finish\"}");
        return 1;
    }
    bool closedWhileInstalling = false;
    while (!timedOut()) {
        HWND window = FindUpdater();
        if (!window) break;
        if (TextOf(StatusOf(window)).rfind(L"Installing", 0) == 0) {
            SendMessageTimeoutW(window, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 2000,
                                nullptr);
            closedWhileInstalling = true;
            break;
        }
        Sleep(2);
    }
    Sleep(200);
    HWND window = FindUpdater();
    Print(std::string("{\"closedWhileInstalling\":") + (closedWhileInstalling ? "true" : "false") +
          ",\"windowStayed\":" + (window ? "true" : "false") + "}");
    while (window && !RunIsOver(window) && !timedOut()) {
        Sleep(10);
        window = FindUpdater();
    }
    CloseHandle(held);
    Print(window ? StateJson(window) : "{\"window\":false}");
    return window && RunIsOver(window) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring command = argc > 1 ? argv[1] : L"";
    auto number = [&](int i) {
        return argc > i ? DWORD(std::wcstoul(argv[i], nullptr, 10)) : DWORD(30000);
    };
    if (command == L"state") return CommandState();
    if (command == L"watch") return CommandWatch(number(2));
    if (command == L"click" && argc > 2) return CommandClick(argv[2]);
    if (command == L"close") return CommandClose();
    if (command == L"question") return CommandQuestion(number(2));
    if (command == L"answer" && argc > 2) return CommandAnswer(argv[2]);
    if (command == L"close-when" && argc > 2) return CommandCloseWhen(argv[2], number(3));
    if (command == L"close-while-installing" && argc > 4) {
        return CommandCloseWhileInstalling(argv[2], argv[3], std::wcstoull(argv[4], nullptr, 10),
                                           number(5));
    }
    std::fwprintf(stderr, L"window_driver: unknown command\n");
    return 64;
}
