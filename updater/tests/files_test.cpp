/*
 * Runs the text, path, file and handle helpers for real and compares what they return or leave on
 * disk. Tests that need files work in a ScratchFolder of their own: they set up a state with
 * WriteTestFile or plain Windows calls, call the helper, then look at the result through
 * StatExistingFile, FileExists or ReadWholeFile. Expected failures go through MessageOf, which
 * turns a raised Error into its text. Where that text contains a system message, mostly its
 * beginning and its end are compared. The tests share no variables, so their order doesn't matter.
 */
#include "files.h"

#include <gtest/gtest.h>

#include "error_text.h"
#include "errors.h"
#include "handles.h"
#include "scratch_folder.h"
#include "text.h"

TEST(Text, DescribeWindowsErrorGivesTheTrimmedSystemTextAndTheCode) {
    std::wstring denied = DescribeWindowsError(ERROR_ACCESS_DENIED);
    ASSERT_TRUE(EndsWith(denied, L" (5)")) << denied;
    // The 4 is the length of " (5)", so what remains is the system text alone.
    std::wstring text = denied.substr(0, denied.size() - 4);
    EXPECT_FALSE(text.empty());
    // Windows ends its message texts with a line break, which would push the code onto a line of
    // its own.
    EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos) << text;
    EXPECT_NE(text.back(), L' ');

    // No system text: only the blank and the code, read as unsigned.
    EXPECT_EQ(DescribeWindowsError(0xE0001234u), L" (3758101044)");
}

TEST(Text, FormatNumberIsPlainUnsignedDecimal) {
    EXPECT_EQ(FormatNumber(0), L"0");
    EXPECT_EQ(FormatNumber(1000), L"1000");
    // This is 2 to the 32nd, which would come out as 0 if the value passed through 32 bits.
    EXPECT_EQ(FormatNumber(4294967296u), L"4294967296");
    EXPECT_EQ(FormatNumber(UINT64_MAX), L"18446744073709551615");
}

TEST(Text, FormatLocalTimeFillsTheSixValuesZeroPadded) {
    std::wstring suffix = FormatLocalTime(L".%04u%02u%02u-%02u%02u%02u.bak");
    // 1 + 8 + 1 + 6 + 4 = 20 characters. The loop below indexes the suffix by the shape's length,
    // so a wrong size has to end the test here.
    ASSERT_EQ(suffix.size(), 20u) << suffix;
    const std::wstring shape = L".dddddddd-dddddd.bak";
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == L'd')
            EXPECT_TRUE(iswdigit(suffix[i])) << suffix;
        else
            EXPECT_EQ(suffix[i], shape[i]) << suffix;
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Only the year is compared, because the clock is read a second time and the finer values may
    // have moved on.
    EXPECT_EQ(suffix.substr(1, 4), FormatNumber(now.wYear));
}

TEST(Text, Utf8ConversionsKeepEveryCharacterAndInnerNulBytes) {
    // The explicit length carries the string past its inner NUL: 1 + 1 + 2 + 3 + 4 + 1 = 12 bytes.
    // Built from the pointer alone it would be just "a".
    const std::string narrow("a\0\xC3\x84\xE6\x97\xA5\xF0\x9F\x98\x80z", 12);
    // Seven units, not six characters: wchar_t has 16 bits on Windows, so U+1F600 takes a
    // surrogate pair.
    const std::wstring wide(L"a\0\u00c4\u65e5\U0001F600z", 7);
    EXPECT_EQ(Utf8ToWide(narrow), wide);
    EXPECT_EQ(WideToUtf8(wide), narrow);
    // The Windows conversion calls report a length of zero as an error, yet empty text has to
    // convert to empty text.
    EXPECT_EQ(Utf8ToWide(""), L"");
    EXPECT_EQ(WideToUtf8(L""), "");
}

TEST(Text, ToLowerAsciiLowersOnlyAsciiCapitals) {
    // Ä in UTF-8 (C3 84) and the Latin-1 capitals C0 and DE stay as they are.
    EXPECT_EQ(ToLowerAscii("Data/\xC3\x84RGER.DAT"), "data/\xC3\x84rger.dat");
    // The signs @ [ ` { are the direct neighbours of A, Z, a and z, so a range that is off by one
    // changes one of them.
    EXPECT_EQ(ToLowerAscii("\xC0\xDE@[`{AZ"), "\xC0\xDE@[`{az");
}

TEST(Paths, JoinSplitAndNameTable) {
    struct Case {
        const wchar_t* input;
        const wchar_t* parent;
        const wchar_t* name;
    };
    // A drive root keeps its backslash, since "C:" alone means the current folder on that drive.
    // The root is also its own parent, so code that climbs by ParentFolder can't wait for an empty
    // result.
    const Case cases[] = {
        {L"C:\\x", L"C:\\", L"x"},
        {L"C:\\a\\b", L"C:\\a", L"b"},
        {L"C:\\Games", L"C:\\", L"Games"},
        {L"C:\\", L"C:\\", L""},
        {L"x", L"", L"x"},
        {L"a/b", L"", L"a/b"},  // the forward slash is no separator
        {L"\\\\server\\share\\f", L"\\\\server\\share", L"f"},
        {L"dir\\", L"dir", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParentFolder(c.input), c.parent) << c.input;
        EXPECT_EQ(FileNamePart(c.input), c.name) << c.input;
    }
    EXPECT_EQ(JoinPath(L"C:\\Games\\", L"a"), L"C:\\Games\\a");
    EXPECT_EQ(JoinPath(L"C:\\Games", L"a"), L"C:\\Games\\a");
    // An empty folder still gets the separator, so the result starts at the root of the current
    // drive and isn't a relative path.
    EXPECT_EQ(JoinPath(L"", L"a"), L"\\a");
    EXPECT_EQ(JoinPath(L"C:\\Games/", L"a"), L"C:\\Games/\\a");
}

TEST(Paths, MakeFoldersMakesMissingParentsAndRefusesWhatCannotBeAFolder) {
    ScratchFolder folder;
    std::wstring file = folder / L"file";
    WriteTestFile(file, "x");

    std::wstring nested = folder / L"a\\b\\c";
    EXPECT_TRUE(MakeFolders(nested));
    EXPECT_TRUE(GetFileAttributesW(nested.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(MakeFolders(nested));  // already there

    // A file may stand where the last folder should be or, in the next line, where a parent should
    // be; both give false and no exception.
    EXPECT_FALSE(MakeFolders(file));
    EXPECT_FALSE(MakeFolders(JoinPath(file, L"below")));
    EXPECT_FALSE(MakeFolders(L"relative"));
    EXPECT_FALSE(FileExists(L"relative"));

    DWORD drives = GetLogicalDrives();
    wchar_t missing = 0;
    for (wchar_t letter = L'Q'; letter <= L'Y' && !missing; ++letter) {
        // Bit 0 stands for A, so Q is bit 16. The first letter with a clear bit is a drive that
        // doesn't exist.
        if (!(drives & (1u << (letter - L'A')))) missing = letter;
    }
    ASSERT_NE(missing, 0);
    // With the root being its own parent, the climb from a missing drive has to end at the root
    // and give false.
    EXPECT_FALSE(MakeFolders(std::wstring(1, missing) + L":\\Games\\Drossmoor"));
}

TEST(Files, StatFileReportsFolderSizeAndLastWriteOrNothing) {
    ScratchFolder folder;
    FileInfo info;
    info.size = 77;
    // A missing parent and a missing file are different Windows errors (path not found, file not
    // found); both count as absence.
    EXPECT_FALSE(StatFile(folder / L"missing\\file", info));
    EXPECT_FALSE(StatFile(folder / L"file", info));
    EXPECT_EQ(info.size, 77u);  // untouched when nothing is there

    ASSERT_TRUE(StatFile(folder.Path(), info));
    EXPECT_TRUE(info.isFolder);

    std::wstring file = folder / L"file";
    WriteTestFile(file, "hello");
    const uint64_t when = 133466676956917610u;  // high half non-zero, low half above 2^31
    {
        ScopedHandle handle(CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        // FILETIME takes the low half first. The cast to DWORD keeps the low 32 bits, and the
        // shift brings down the high ones.
        FILETIME time{DWORD(when), DWORD(when >> 32)};
        ASSERT_TRUE(SetFileTime(handle.Get(), nullptr, nullptr, &time));
    }
    // Held open without sharing by another program: status is still readable.
    ScopedHandle other(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    // If this open failed, nothing would hold the file and the status read below would prove
    // nothing.
    ASSERT_TRUE(other.Valid());
    FileInfo found = StatExistingFile(file);
    EXPECT_FALSE(found.isFolder);
    EXPECT_EQ(found.size, 5u);
    EXPECT_EQ(found.lastWrite, when);

    std::wstring gone = folder / L"gone.dat";
    // StatFile answers absence with false, while StatExistingFile raises an Error that names the
    // path.
    EXPECT_EQ(MessageOf([&] { StatExistingFile(gone); }), L"This file has gone missing: " + gone);
}

TEST(Files, DeleteFileIfPresentIgnoresOnlyAbsence) {
    ScratchFolder folder;
    EXPECT_NO_THROW(DeleteFileIfPresent(folder / L"missing"));
    EXPECT_NO_THROW(DeleteFileIfPresent(folder / L"missing\\too"));

    std::wstring file = folder / L"file";
    WriteTestFile(file, "x");
    DeleteFileIfPresent(file);
    EXPECT_FALSE(FileExists(file));

    std::wstring sub = folder / L"sub";
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    std::wstring message = MessageOf([&] { DeleteFileIfPresent(sub); });
    EXPECT_TRUE(StartsWith(message, L"Can't delete " + sub + L": ")) << message;
    EXPECT_TRUE(EndsWith(message, L")")) << message;
    // FileExists is true for a folder too, so this shows that the refused delete left it in place.
    EXPECT_TRUE(FileExists(sub));
}

TEST(Files, TouchFileSetsOnlyTheLastWriteTime) {
    ScratchFolder folder;
    std::wstring file = folder / L"file";
    WriteTestFile(file, "contents");
    const uint64_t old = 133466676956917610u;
    {
        // The file was written a moment ago, so its date is already recent. Setting an old one
        // first makes the touch visible.
        ScopedHandle handle(CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        FILETIME time{DWORD(old), DWORD(old >> 32)};
        ASSERT_TRUE(SetFileTime(handle.Get(), nullptr, nullptr, &time));
    }
    FILETIME before;
    GetSystemTimeAsFileTime(&before);
    TouchFile(file);
    // Both times are counts of 100 ns, so the 20000000 added below allows 2 seconds, the step in
    // which FAT keeps write times.
    uint64_t start = (uint64_t(before.dwHighDateTime) << 32) | before.dwLowDateTime;
    FileInfo info = StatExistingFile(file);
    // Allow for file systems that keep the time more coarsely than 100 ns.
    EXPECT_GE(info.lastWrite + 20000000u, start);
    EXPECT_NE(info.lastWrite, old);
    EXPECT_EQ(ReadWholeFile(file), "contents");

    std::wstring sub = folder / L"sub";
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    std::wstring message = MessageOf([&] { TouchFile(sub); });
    EXPECT_TRUE(StartsWith(message, L"Can't change the date on " + sub + L": ")) << message;
    EXPECT_TRUE(EndsWith(message, L")")) << message;

    std::wstring missing = folder / L"missing";
    // The error code is known here, so the whole message can be compared. Unlike a delete, a touch
    // treats a missing file as a failure.
    EXPECT_EQ(MessageOf([&] { TouchFile(missing); }),
              L"Can't change the date on " + missing + L": " +
                  DescribeWindowsError(ERROR_FILE_NOT_FOUND));
}

TEST(Files, SaveFileSafelyReplacesTheTargetWithExactBytes) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.state";
    // Longer than the new contents, so a leftover tail would show if the target were overwritten
    // without being cut.
    WriteTestFile(path, "old contents that are longer than the new ones\n");
    // CR LF, a lone LF, a NUL and 0x1A are the bytes that text mode would alter or stop at. The
    // literal is split because "\x1Ad" would be read as one escape.
    const std::string bytes("a\r\nb\n\0c\x1A"
                            "d",
                            9);
    SaveFileSafely(path, bytes);
    EXPECT_EQ(ReadWholeFile(path), bytes);
    EXPECT_FALSE(FileExists(path + L".tmp"));

    SaveFileSafely(path, "");
    // ReadWholeFile gives "" for a missing file as well, so existence needs its own check.
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadWholeFile(path), "");
}

TEST(Files, SaveFileSafelyNamesTheTemporaryFileWhenItCannotBeWritten) {
    const std::string old = "number 1\n";
    // Shared by both cases: the error names the temporary file, and the target still has its old
    // contents because the failure comes before the move.
    auto expectUnwritable = [&](const std::wstring& path) {
        EXPECT_EQ(MessageOf([&] { SaveFileSafely(path, "number 2\n"); }),
                  L"Can't write " + path +
                      L".tmp. Check that the disk isn't full and the game folder isn't read-only.");
        EXPECT_EQ(ReadWholeFile(path), old);
    };
    {
        SCOPED_TRACE("a folder in the temporary file's place");
        ScratchFolder folder;
        std::wstring path = folder / L"DrossmoorUpdater.state";
        WriteTestFile(path, old);
        ASSERT_TRUE(CreateDirectoryW((path + L".tmp").c_str(), nullptr));
        expectUnwritable(path);
    }
    {
        SCOPED_TRACE("a read-only folder");
        ScratchFolder folder;
        std::wstring sub = folder / L"game";
        ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
        std::wstring path = JoinPath(sub, L"DrossmoorUpdater.state");
        WriteTestFile(path, old);
        ASSERT_TRUE(SetFileAttributesW(sub.c_str(), FILE_ATTRIBUTE_READONLY));
        std::wstring probe = JoinPath(sub, L"probe");
        // CREATE_NEW on an unused name in a folder just made: a failure here means that the system
        // honours the attribute.
        ScopedHandle written(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (written.Valid()) {
            // Windows ignores the attribute on folders, and Wine running as a privileged user
            // lets writes through; the folder case above covers the same path.
            written.Reset();
            // The probe was opened without sharing, so it can be deleted only after its handle is
            // closed.
            DeleteFileW(probe.c_str());
            GTEST_LOG_(INFO) << "this system still writes into a read-only folder; case skipped";
        } else {
            expectUnwritable(path);
        }
    }
}

TEST(Files, SaveFileSafelyKeepsTheTemporaryFileWhenTheMoveFails) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.state";
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));  // a file can't replace a folder
    // Writing the temporary file works and only the move fails, so the message names the target
    // and not the .tmp file.
    std::wstring message = MessageOf([&] { SaveFileSafely(path, "number 2\n"); });
    EXPECT_TRUE(StartsWith(message, L"Can't save " + path + L": ")) << message;
    EXPECT_TRUE(EndsWith(message, L")")) << message;
    EXPECT_EQ(ReadWholeFile(path + L".tmp"), "number 2\n");
}

TEST(Files, ReadWholeFileGivesEveryByteOrNothing) {
    ScratchFolder folder;
    EXPECT_EQ(ReadWholeFile(folder / L"missing"), "");
    EXPECT_EQ(ReadWholeFile(folder / L"missing\\too"), "");
    EXPECT_EQ(ReadWholeFile(folder.Path()), "");

    std::string big;
    // The running number makes the records differ, so a lost, repeated or swapped block can't go
    // unnoticed.
    for (int i = 0; big.size() < 200000; ++i)
        big += std::to_string(i) + std::string("\r\n\0\x1A", 4);
    big += std::string("\0\x1A", 2);
    std::wstring file = folder / L"big";
    WriteTestFile(file, big);
    // Another program writing the file with sharing does not stop the read.
    ScopedHandle writer(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    // The writer already has write access, so the read below gets through only if it allows others
    // to write.
    ASSERT_TRUE(writer.Valid());
    EXPECT_EQ(ReadWholeFile(file), big);
}

namespace {

// Closing succeeds but leaves another error behind, as some close calls may.
struct NoisyCloseTraits {
    using Type = int;
    // Zero is the empty value, so the 1 used in the test below counts as a held resource.
    static Type Invalid() { return 0; }
    static void Close(Type) { SetLastError(ERROR_INVALID_HANDLE); }
};

}  // namespace

TEST(Handles, ReleasingKeepsTheErrorOfTheCallThatFailed) {
    UniqueResource<NoisyCloseTraits> owner(1);
    SetLastError(ERROR_ACCESS_DENIED);
    owner.Reset();
    // Without saving and restoring the error around Close, this would be ERROR_INVALID_HANDLE, and
    // a message built after the cleanup would name the wrong cause.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(owner.Valid());
}
