// The window's pure pieces: scaled rectangles, the progress throttle, the warning line, and
// the hand-over between a close and the start of installing, and the worker's last message.
#include <gtest/gtest.h>

#include <memory>

#include "../scratch_folder.h"
#include "window.h"

namespace {

struct ScaleCase {
    const char* name;
    RECT at96;
    int dpi;
    RECT expected;
};

TEST(WindowLayout, ScalesEveryEdgeOnItsOwn) {
    const ScaleCase cases[] = {
        {"client area at 96", {0, 0, 480, 190}, 96, {0, 0, 480, 190}},
        {"client area at 144", {0, 0, 480, 190}, 144, {0, 0, 720, 285}},
        {"play button at 144", {334, 144, 464, 174}, 144, {501, 216, 696, 261}},
        // 70 and 88 at 125 %: 87.5 rounds up to 88 and 110 stays, so the bar is 22 high,
        // not the 23 that scaling its height of 18 would give.
        {"progress bar at 120", {16, 70, 464, 88}, 120, {20, 88, 580, 110}},
        {"check button at 120", {16, 144, 146, 174}, 120, {20, 180, 183, 218}},
    };
    for (const ScaleCase& c : cases) {
        RECT got = ScaleRect(c.at96, c.dpi);
        EXPECT_EQ(got.left, c.expected.left) << c.name;
        EXPECT_EQ(got.top, c.expected.top) << c.name;
        EXPECT_EQ(got.right, c.expected.right) << c.name;
        EXPECT_EQ(got.bottom, c.expected.bottom) << c.name;
    }
}

TEST(ProgressThrottle, KeyIsTheTextBeforeTwoBlanksAndAParenthesis) {
    EXPECT_EQ(ProgressKey(L"Downloading data/a.dat  (1.5 of 3 MB)"), L"Downloading data/a.dat");
    EXPECT_EQ(ProgressKey(L"Checking data/b (1).dat"), L"Checking data/b (1).dat");
    EXPECT_EQ(ProgressKey(L"Checking for updates..."), L"Checking for updates...");
    EXPECT_EQ(ProgressKey(L"a  (b  (c"), L"a");
    EXPECT_EQ(ProgressKey(L""), L"");
}

struct Report {
    const wchar_t* text;
    uint64_t time;
    bool posted;
};

TEST(ProgressThrottle, RepeatsOfOneStepPostAtMostEvery100Milliseconds) {
    const Report reports[] = {
        {L"Checking for updates...", 5000, true},
        {L"Downloading a.dat  (0 of 9 MB)", 5001, true},  // new key: always posted
        {L"Downloading a.dat  (1 of 9 MB)", 5050, false},
        {L"Downloading a.dat  (2 of 9 MB)", 5101, true},  // 100 ms after the last post
        {L"Downloading a.dat  (3 of 9 MB)", 5200, false},
        {L"Downloading b.dat  (0 of 1 MB)", 5210, true},
        {L"Downloading a.dat  (4 of 9 MB)", 5211, true},  // key changed back
        {L"Downloading a.dat  (5 of 9 MB)", 5311, true},
    };
    ProgressThrottle throttle;
    for (const Report& r : reports) {
        EXPECT_EQ(TakeProgressSlot(throttle, r.text, r.time), r.posted) << r.time;
    }
    EXPECT_EQ(throttle.lastKey, L"Downloading a.dat");
    EXPECT_EQ(throttle.lastPostTime, 5311u);
}

TEST(WindowLayout, WarnsAboutAnOldUpdaterFileOrFolder) {
    const std::wstring warning = L"Don't use the old Updater.exe in this folder. It's for another "
                                 L"server, so please delete it.";
    ScratchFolder withFile;
    WriteTestFile(withFile / L"Updater.exe", "old");
    EXPECT_EQ(WarningText(withFile.Path()), warning);

    ScratchFolder withFolder;
    CreateDirectoryW((withFolder / L"Updater.exe").c_str(), nullptr);
    EXPECT_EQ(WarningText(withFolder.Path()), warning);

    ScratchFolder without;
    WriteTestFile(without / L"DrossmoorUpdater.exe", "new");
    WriteTestFile(without / L"Updater.exe.txt", "notes");
    EXPECT_EQ(WarningText(without.Path()), L"");
}

DWORD WINAPI ReachFirstReplacement(void*) {
    MarkInstallStarted();
    return 0;
}

TEST(CloseAndInstall, OnlyTheFirstOfTheTwoGoesAhead) {
    // Installing first: the close is refused and the flag stays as the run set it.
    installStarted = 0;
    MarkInstallStarted();
    WindowProc(nullptr, WM_CLOSE, 0, 0);
    EXPECT_EQ(installStarted, 1);

    // Closing first: the process is ending, so a run reaching its first replacement now must
    // not go on to replace anything.
    installStarted = 0;
    WindowProc(nullptr, WM_CLOSE, 0, 0);
    HANDLE worker = CreateThread(nullptr, 0, ReachFirstReplacement, nullptr, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(WaitForSingleObject(worker, 300), static_cast<DWORD>(WAIT_TIMEOUT));
    TerminateThread(worker, 0);
    CloseHandle(worker);
    installStarted = 0;
}

// A queue that is full for the first posts, the way a flood of progress reports leaves it
// until the window thread has caught up.
int refusalsLeft = 0;
BOOL WINAPI PostToFullQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (refusalsLeft > 0) {
        --refusalsLeft;
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    return PostMessageW(window, message, wParam, lParam);
}

TEST(WorkerOutcome, ReachesTheWindowThroughAFullQueue) {
    // Message-only: the test runs without a display.
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    refusalsLeft = 5;
    EXPECT_TRUE(PostOutcome(window, FinishedStatus::Finished, L"The game has been updated.",
                            PostToFullQueue));
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, window, WM_APP_FINISHED, WM_APP_FINISHED, PM_REMOVE));
    EXPECT_EQ(message.wParam, 1u);
    std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(message.lParam));
    EXPECT_EQ(*text, L"The game has been updated.");

    // A window that is gone never takes it: the worker stops trying.
    DestroyWindow(window);
    refusalsLeft = 1000000;
    EXPECT_FALSE(PostOutcome(window, FinishedStatus::Failed, L"Close the game, then try again.",
                             PostToFullQueue));
}

}  // namespace
