#pragma once
// The updater's window: its controls, its messages and the start and end of each run.
//   ControlLayout     one control of the window: class, text, style, id, rectangle at 96 dpi
//
// Everything here belongs to the main thread; the worker (worker.h) only posts to mainWindow.
#include <windows.h>

#include <cstdint>
#include <string>

#include "worker.h"

struct ControlLayout {
    const wchar_t* windowClass;
    const wchar_t* text;  // null for the warning line, whose text depends on the folder
    DWORD style;          // besides WS_CHILD and WS_VISIBLE
    int id;
    RECT at96;
};

constexpr int checkButtonId = 102;
constexpr int playButtonId = 101;

extern HWND mainWindow;
extern HWND statusText;
extern HWND progressBar;
extern HWND checkButton;
extern HWND playButton;
// Whether the last run failed: its second button then says "Try again" and runs without check-all.
extern bool lastRunFailed;

// The five controls in creation order: status line, progress bar, warning line, check, play.
extern const ControlLayout controlLayouts[5];
// Client area of the window at 96 dpi.
constexpr int clientWidthAt96 = 480;
constexpr int clientHeightAt96 = 190;

// Each edge scaled on its own, so sizes are differences of scaled edges.
RECT ScaleRect(const RECT& at96, int dpi);
// The warning line for a game folder: empty unless it holds something called "Updater.exe".
std::wstring WarningText(const std::wstring& folder);

// Creates the window and its controls, not yet shown.
void CreateMainWindow();
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Starts one update run on a worker thread, or says in the status line that it couldn't.
void StartUpdate(bool checkAll);
// Shows a run's outcome; handles WM_APP_FINISHED.
void FinishUpdate(FinishedStatus status, const std::wstring& text);
