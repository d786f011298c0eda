/*
 * Writes real log files through OpenLog and LogLine and checks their exact bytes. OpenLog stores
 * the path in the global logPath, and LogLine appends to the file found there, so a test opens its
 * own log before it writes; the one case without a log clears logPath first. The finished file is
 * read back whole, cut into lines by SplitCrLfLines, and compared in two parts: the stamp by its
 * shape and the text after kStampLength exactly.
 */
#include "log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "files.h"
#include "handles.h"
#include "scratch_folder.h"
#include "text.h"

namespace {

constexpr size_t kStampLength = 21;  // "YYYY-MM-DD hh:mm:ss" and two blanks

// The stamp's shape, digit by digit, so a wrong format or separator shows.
bool HasStampShape(const std::string& line) {
    const std::string shape = "dddd-dd-dd dd:dd:dd  ";
    // A shorter line is refused before it is indexed. Longer ones pass, since only the beginning
    // is looked at.
    if (line.size() < shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd' ? !(line[i] >= '0' && line[i] <= '9') : line[i] != shape[i])
            return false;
    }
    return true;
}

// A closing CR LF adds no empty line: "a\r\nb\r\n" gives "a" and "b". A lone LF stays inside its
// line, where the comparisons can show it.
std::vector<std::string> SplitCrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));  // an unterminated tail is a fault the caller sees
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Moves the end of the file without writing contents, which makes sizes over 4 GiB practical.
// ASSERT_TRUE needs a void function and leaves only this one, so the calling test goes on after a
// failure.
void MakeFileOfSize(const std::wstring& path, uint64_t size) {
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.Valid());
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(size);
    ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
}

std::set<std::wstring> NamesIn(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    ScopedFindHandle search(FindFirstFileW(JoinPath(folder, L"*").c_str(), &found));
    // A folder that can't be listed looks the same as an empty one, so callers check by other
    // means that it is there.
    if (!search.Valid()) return names;
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(search.Get(), &found));
    return names;
}

// Takes the size from the file's attributes, so even the file over 4 GiB needn't be read. A
// missing file counts as 0.
uint64_t SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

TEST(Log, WritesLocalTimeTwoBlanksTextAndCrLfWithoutByteOrderMark) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.log";
    OpenLog(path);
    // The second may change while the line is written, so stamps are taken on both sides and
    // either one is accepted below.
    std::wstring before = FormatLocalTime(L"%04u-%02u-%02u %02u:%02u:%02u  ");
    LogLine(L"Started version 2");
    std::wstring after = FormatLocalTime(L"%04u-%02u-%02u %02u:%02u:%02u  ");
    LogLine(L"Finished");

    std::string text = ReadWholeFile(path);
    // 2 * 21 + 19 + 10 = 71 bytes. A UTF-8 byte order mark would add 3, and a bare LF in place of
    // CR LF would take 1 away per line.
    ASSERT_EQ(text.size(),
              2 * kStampLength + std::string("Started version 2\r\nFinished\r\n").size());
    std::vector<std::string> lines = SplitCrLfLines(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(HasStampShape(lines[0])) << lines[0];
    EXPECT_TRUE(HasStampShape(lines[1])) << lines[1];
    std::wstring stamp = Utf8ToWide(lines[0].substr(0, kStampLength));
    EXPECT_TRUE(stamp == before || stamp == after) << lines[0];
    EXPECT_EQ(lines[0].substr(kStampLength), "Started version 2");
    EXPECT_EQ(lines[1].substr(kStampLength), "Finished");
}

TEST(Log, WritesTextOutsideAsciiInUtf8IntoAFolderOutsideAscii) {
    ScratchFolder folder;
    std::wstring subfolder = folder / L"Gr\u00fc\u00dfe \u65e5\u672c";
    ASSERT_TRUE(CreateDirectoryW(subfolder.c_str(), nullptr));
    std::wstring path = JoinPath(subfolder, L"DrossmoorUpdater.log");
    OpenLog(path);
    LogLine(L"Installed data/\u00c4rger/\u65e5\u672c.dat \U0001F600");

    std::string text = ReadWholeFile(path);
    ASSERT_GT(text.size(), kStampLength);
    // The umlaut takes two bytes in UTF-8, the Japanese characters three each and the emoji four.
    // A conversion through the system code page would lose some of them.
    EXPECT_EQ(text.substr(kStampLength),
              "Installed data/\xC3\x84rger/\xE6\x97\xA5\xE6\x9C\xAC.dat \xF0\x9F\x98\x80\r\n");
}

TEST(Log, DeletesOnlyALogLargerThanOneMebibyteAtOpening) {
    struct Case {
        const char* name;
        uint64_t size;
        bool kept;
    };
    const Case cases[] = {
        {"exactly 1 MiB stays", 1048576, true},
        {"one byte more is deleted", 1048577, false},
        {"over 4 GiB with a small low half is deleted", (uint64_t(1) << 32) + 10, false},
        {"small stays", 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        std::wstring path = folder / L"DrossmoorUpdater.log";
        MakeFileOfSize(path, c.size);
        OpenLog(path);
        // Looked at before any line is written, so the deletion must happen in OpenLog itself.
        EXPECT_EQ(FileExists(path), c.kept);
        LogLine(L"Started version 2");
        uint64_t line = kStampLength + std::string("Started version 2\r\n").size();
        // The line is 21 + 19 = 40 bytes, so the 1 MiB log grows to 1048616. The limit counts only
        // at opening and doesn't stop a running log from passing it.
        EXPECT_EQ(SizeOf(path), c.kept ? c.size + line : line);
    }
}

TEST(Log, CreatesAMissingLogAndKeepsItsPath) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.log";
    OpenLog(path);
    EXPECT_EQ(logPath, path);
    EXPECT_FALSE(FileExists(path));  // opening alone writes nothing
    LogLine(L"Finished");
    EXPECT_EQ(ReadWholeFile(path).substr(kStampLength), "Finished\r\n");
}

TEST(Log, TwoThreadsWritingAtOnceGiveWholeLines) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.log";
    OpenLog(path);
    constexpr int kLines = 300;
    // Long lines give two unguarded writers more room to mix their text.
    const std::wstring padding(200, L'x');
    // Both threads spin on this flag, so neither gets through its lines before the other has
    // started.
    std::atomic<bool> go{false};
    auto writer = [&](wchar_t name) {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < kLines; ++i) {
            LogLine(std::wstring(1, name) + L" " + FormatNumber(unsigned(i)) + L" " + padding);
        }
    };
    std::thread first(writer, L'A');
    std::thread second(writer, L'B');
    go = true;
    first.join();
    second.join();

    std::string text = ReadWholeFile(path);
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    std::vector<std::string> lines = SplitCrLfLines(text);
    ASSERT_EQ(lines.size(), size_t(2 * kLines));
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        ASSERT_TRUE(HasStampShape(line)) << line;
        // The stamp is cut off because it depends on the moment of writing; the rest is unique by
        // thread name and number.
        seen.insert(line.substr(kStampLength));
    }
    for (char name : {'A', 'B'}) {
        for (int i = 0; i < kLines; ++i) {
            std::string expected =
                std::string(1, name) + " " + std::to_string(i) + " " + std::string(200, 'x');
            // A set can't show duplicates by itself, but there are exactly 600 lines and 600
            // different expected texts, so finding all of them means that none was written twice.
            EXPECT_EQ(seen.count(expected), 1u) << expected;
        }
    }
}

TEST(Log, LosesTheLineSilentlyWhenTheLogCannotBeWritten) {
    ScratchFolder folder;
    const std::string old = "2024-01-01 00:00:00  Finished\r\n";

    {
        // A read-only file would do on Windows, but Wine run by root writes into those.
        SCOPED_TRACE("folder standing at the log's name");
        std::wstring path = folder / L"DrossmoorUpdater.log";
        ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        OpenLog(path);
        EXPECT_NO_THROW(LogLine(L"Started version 2"));
        FileInfo info;
        ASSERT_TRUE(StatFile(path, info));
        EXPECT_TRUE(info.isFolder);
        // The folder must stay empty too: the lost line may not end up in some other file inside
        // it.
        EXPECT_TRUE(NamesIn(path).empty());
    }
    {
        SCOPED_TRACE("log held exclusively by another program");
        std::wstring path = folder / L"held.log";
        WriteTestFile(path, old);
        OpenLog(path);
        {
            // A share mode of 0 makes any other open for writing fail for as long as this handle
            // lives.
            ScopedHandle held(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(held.Valid());
            EXPECT_NO_THROW(LogLine(L"Started version 2"));
        }
        // Read only after the holder's scope has ended, since the exclusive handle would block
        // this read as well.
        EXPECT_EQ(ReadWholeFile(path), old);
    }
    {
        SCOPED_TRACE("folder that isn't there");
        std::wstring path = folder / L"missing\\DrossmoorUpdater.log";
        OpenLog(path);
        EXPECT_NO_THROW(LogLine(L"Started version 2"));
        EXPECT_FALSE(FileExists(path));
    }
    {
        SCOPED_TRACE("no log opened yet");
        ScratchFolder current;
        wchar_t before[MAX_PATH + 1] = {};
        GetCurrentDirectoryW(MAX_PATH + 1, before);
        // An empty logPath might be taken for a relative name, so the current directory moves to
        // an empty folder where a stray file would show.
        ASSERT_TRUE(SetCurrentDirectoryW(current.Path().c_str()));
        // The cases above left their own path here; clearing it restores the state before the
        // first OpenLog.
        logPath.clear();
        EXPECT_NO_THROW(LogLine(L"Started version 2"));
        EXPECT_TRUE(NamesIn(current.Path()).empty());
        // The line is gone for good: opening the log later doesn't bring it back.
        std::wstring path = current / L"DrossmoorUpdater.log";
        OpenLog(path);
        LogLine(L"Finished");
        // Comes before the assertion that may leave the test early. Windows doesn't remove a
        // folder that is a process's current directory, and the scratch folder is about to go.
        SetCurrentDirectoryW(before);
        std::string text = ReadWholeFile(path);
        ASSERT_EQ(text.size(), kStampLength + std::string("Finished\r\n").size());
        EXPECT_TRUE(HasStampShape(text));
        EXPECT_EQ(text.substr(kStampLength), "Finished\r\n");
    }
}
