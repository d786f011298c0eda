/*
 * Checks how UpdateState keeps a release number, the digests of installed files and a cache of
 * file hashes in one text file. The constructor loads the file at the given path, the tests change
 * the public members or call RememberHash, and Save writes everything back. Loading is lenient and
 * skips lines it can't read, while a failed Save raises an Error. Files are compared byte for
 * byte, so order, blanks and line ends are part of what is fixed here.
 */
#include "state.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "files.h"
#include "scratch_folder.h"

namespace {

const std::string kDigestA = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
const std::string kDigestB = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

}  // namespace

TEST(State, MissingFileGivesAnEmptyStateAndTheFirstSaveCreatesIt) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.state";
    // A missing file is the normal first start, not an error.
    UpdateState state(path);
    EXPECT_EQ(state.path, path);
    EXPECT_EQ(state.number, 0u);
    EXPECT_TRUE(state.installed.empty());
    EXPECT_TRUE(state.hashes.empty());

    state.Save();
    // The number line is written even when there is nothing else to save.
    EXPECT_EQ(ReadWholeFile(path), "number 0\n");
}

TEST(State, SavesTheExactLinesAndLoadsThemBackByteForByte) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.state";
    {
        // The inner block ends this object's life before the file is loaded again, so the second
        // state can know only what the file holds.
        UpdateState state(path);
        state.number = 42;
        state.installed["data/config.ini"] = kDigestA;
        // The largest 64-bit size and a time above 32 bits would show any narrowing on the way to
        // the file or back. Both are stored in decimal, here as 18446744073709551615 and
        // 133466676956917616. The path holds blanks, which works because it is the last field and
        // takes the rest of its line.
        state.RememberHash("data/my maps/big hall.map", 18446744073709551615u, 0x01DA2B3C4D5E6F70u,
                           kDigestB);
        state.Save();
    }
    // State texts stand one file line to a source line; the formatter would join them.
    // clang-format off
    const std::string expected =
        "number 42\n"
        "installed " + kDigestA + " data/config.ini\n"
        "hash 18446744073709551615 133466676956917616 " + kDigestB + " data/my maps/big hall.map\n";
    // clang-format on
    EXPECT_EQ(ReadWholeFile(path), expected);

    UpdateState loaded(path);
    EXPECT_EQ(loaded.number, 42u);
    ASSERT_EQ(loaded.installed.size(), 1u);
    EXPECT_EQ(loaded.installed["data/config.ini"], kDigestA);
    ASSERT_EQ(loaded.hashes.size(), 1u);
    const HashEntry& entry = loaded.hashes["data/my maps/big hall.map"];
    EXPECT_EQ(entry.size, 18446744073709551615u);
    EXPECT_EQ(entry.lastWrite, 0x01DA2B3C4D5E6F70u);
    EXPECT_EQ(entry.sha256, kDigestB);

    // Saving what was just loaded must give the same bytes, or the file would change without any
    // update.
    loaded.Save();
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST(State, WritesEntriesInAscendingByteOrderOfTheirKeys) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.state";
    UpdateState state(path);
    state.number = 7;
    // Added out of order on purpose. Keys are compared as bytes, so B (0x42) comes before a
    // (0x61), and z (0x7A) before the byte 0xC3. The hash lines follow all installed lines and are
    // sorted among themselves.
    state.installed["z.dat"] = "d3";
    state.installed["a.dat"] = "d1";
    state.installed["\xC3\xA4.dat"] = "d4";  // bytes from 0x80 sort after ASCII
    state.installed["B.dat"] = "d2";
    state.RememberHash("b", 2, 2, "h2");
    state.RememberHash("a", 1, 1, "h1");
    state.Save();
    // clang-format off
    EXPECT_EQ(ReadWholeFile(path),
              "number 7\n"
              "installed d2 B.dat\n"
              "installed d1 a.dat\n"
              "installed d3 z.dat\n"
              "installed d4 \xC3\xA4.dat\n"
              "hash 1 1 h1 a\n"
              "hash 2 2 h2 b\n");
    // clang-format on
}

TEST(State, IgnoresMalformedLinesAndKeepsWhatItCanRead) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.state";
    // clang-format off
    WriteTestFile(path,
                  "number 12\n"
                  "number abc\n"                       // not a number: 12 stays
                  "number\n"
                  "number -3\n"
                  "number 99999999999999999999999\n"   // does not fit: 12 stays
                  "\n"
                  "installed " + kDigestA + "\n"       // digest but no path
                  "installed\n"
                  "installed " + kDigestA + " good.dat\n"
                  "hash x 5 " + kDigestA + " bad-size.dat\n"
                  "hash 5 y " + kDigestA + " bad-time.dat\n"
                  "hash 5 6 " + kDigestA + "\n"        // no path
                  "hash 5 6\n"
                  "hash 3 4 " + kDigestB + " good.dat\n"
                  "numbers 77\n"
                  "Number 78\n"
                  "whatever else\n"
                  "  installed  anything   spaced key \n"
                  "hash 1 2 not-a-digest unchecked.dat");  // last line without a line feed
    // clang-format on
    UpdateState state(path);
    // The number lines after the first can't be read as a number that fits, and they leave 12
    // alone instead of resetting it. "numbers" and "Number" don't count either: the word must
    // match whole and in this case.
    EXPECT_EQ(state.number, 12u);
    // Blanks before and between the fields are skipped, but the one at the end belongs to the
    // path, which gives the key "spaced key ".
    EXPECT_EQ(state.installed, (std::map<std::string, std::string>{{"good.dat", kDigestA},
                                                                   {"spaced key ", "anything"}}));
    // A hash line with an unreadable size or time, or without a path, is dropped whole and leaves
    // no half-filled entry.
    ASSERT_EQ(state.hashes.size(), 2u);
    EXPECT_EQ(state.hashes["good.dat"].size, 3u);
    EXPECT_EQ(state.hashes["good.dat"].lastWrite, 4u);
    EXPECT_EQ(state.hashes["good.dat"].sha256, kDigestB);
    // The last line counts even without a line feed, and the digest text is taken as it stands,
    // with no check of its form.
    EXPECT_EQ(state.hashes["unchecked.dat"].sha256, "not-a-digest");
}

TEST(State, ALaterLineForTheSameKeyWinsAndIsSavedOnce) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.state";
    // clang-format off
    WriteTestFile(path,
                  "number 5\n"
                  "installed " + kDigestA + " data/a.dat\n"
                  "hash 1 1 " + kDigestA + " data/a.dat\n"
                  "number 6\n"
                  "installed " + kDigestB + " data/a.dat\n"
                  "hash 2 2 " + kDigestB + " data/a.dat\n");
    // clang-format on
    UpdateState state(path);
    // Lines are applied from top to bottom and each key has one entry, so the second set replaces
    // the first and only that one is written.
    state.Save();
    // clang-format off
    EXPECT_EQ(ReadWholeFile(path), "number 6\n"
                                   "installed " + kDigestB + " data/a.dat\n"
                                   "hash 2 2 " + kDigestB + " data/a.dat\n");
    // clang-format on
}

TEST(State, CarriageReturnsAreNotLineEnds) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.state";
    // clang-format off
    WriteTestFile(path,
                  "number 9\r\n"
                  "installed " + kDigestA + " data/a.dat\r\n"
                  "hash 1 2 " + kDigestB + " data/b.dat\r\n");
    // clang-format on
    UpdateState state(path);
    // The number is read in spite of the carriage return behind it. A path runs to the line feed,
    // so there the carriage return becomes part of the key.
    EXPECT_EQ(state.number, 9u);
    // Uses count because operator[] would add the missing key to the map.
    EXPECT_EQ(state.installed.count("data/a.dat"), 0u);
    EXPECT_EQ(state.installed["data/a.dat\r"], kDigestA);
    EXPECT_EQ(state.CachedHash("data/b.dat", 1, 2), "");
    EXPECT_EQ(state.CachedHash("data/b.dat\r", 1, 2), kDigestB);
}

TEST(State, CachedHashNeedsTheExactSizeAndLastWriteTime) {
    // Save isn't called in this test, so the cache is checked in memory alone.
    UpdateState state(L"");
    const uint64_t size = 5000000000u;  // above 32 bits, like the time below
    const uint64_t time = 0x01DA2B3C4D5E6F70u;
    state.RememberHash("data/a.dat", size, time, kDigestA);

    struct Case {
        const char* name;
        std::string key;
        uint64_t size;
        uint64_t lastWrite;
        std::string expected;
    };
    // An empty text means that no cached hash fits. The rows for the high half flip a single upper
    // bit: 5000000000 becomes 705032704, which has the same low 32 bits, so comparing only those
    // would wrongly match. Keys are compared with case.
    const Case cases[] = {
        {"exact match", "data/a.dat", size, time, kDigestA},
        {"one byte larger", "data/a.dat", size + 1, time, ""},
        {"one byte smaller", "data/a.dat", size - 1, time, ""},
        {"size differs in the high half only", "data/a.dat", size ^ (uint64_t(1) << 32), time, ""},
        {"100 ns later", "data/a.dat", size, time + 1, ""},
        {"time differs in the high half only", "data/a.dat", size, time ^ (uint64_t(1) << 40), ""},
        {"key not cached", "data/b.dat", size, time, ""},
        {"key in other case", "DATA/A.DAT", size, time, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state.CachedHash(c.key, c.size, c.lastWrite), c.expected) << c.name;
    }

    // Remembering a key again replaces its entry, so the old size no longer matches and the map
    // doesn't grow.
    state.RememberHash("data/a.dat", size + 1, time, kDigestB);
    EXPECT_EQ(state.CachedHash("data/a.dat", size, time), "");
    EXPECT_EQ(state.CachedHash("data/a.dat", size + 1, time), kDigestB);
    EXPECT_EQ(state.hashes.size(), 1u);
}

TEST(State, AFailedSaveRaisesTheTemporaryFileErrorAndKeepsTheOldFile) {
    ScratchFolder folder;
    std::wstring path = folder / L"DrossmoorUpdater.state";
    WriteTestFile(path, "number 3\n");
    // A folder where the temporary file should go makes its creation fail on any file system.
    ASSERT_TRUE(CreateDirectoryW((path + L".tmp").c_str(), nullptr));
    UpdateState state(path);
    // Differs from the number on disk, so the last check would notice if the failed Save had
    // touched the old file.
    state.number = 4;
    try {
        state.Save();
        FAIL() << "Save did not raise";
    } catch (const Error& error) {
        // The message names the .tmp file, because Save writes there first and the old file stays
        // whole when that step fails.
        EXPECT_EQ(error.message, L"Can't write " + path +
                                     L".tmp. Check that the disk isn't full and the game folder "
                                     L"isn't read-only.");
    }
    EXPECT_EQ(ReadWholeFile(path), "number 3\n");
}
