// The parts of an update run that quiet mode cannot show from the outside: progress texts and
// fractions, shared downloads while installing, retries of moves and opens, and clean-up.
#include "update_run.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "download.h"
#include "error_text.h"
#include "files.h"
#include "handles.h"
#include "install.h"
#include "scratch_folder.h"
#include "signature.h"
#include "text.h"
#include "work_folder.h"

namespace {

// Takes size and digest from the content, so a test can write the same content as the part file
// and have it match the rule. Rules with equal content get equal digests whatever their kind and
// path, and so share one part file.
FileRule Rule(RuleKind kind, const std::string& content, const std::string& path) {
    Sha256Hasher hasher;
    hasher.Add(content.data(), content.size());
    return MakeFileRule(kind, content.size(), DigestText(hasher.Finish()), path);
}

// A run over a scratch game folder; connecting opens WinHTTP handles but sends nothing.
class RunParts : public ::testing::Test {
protected:
    // The job must be filled in before the last line, which makes the work folder and the run from
    // it. The progress callback records each report in order for the tests to inspect.
    RunParts() {
        job.folder = game.Path();
        job.updaterPath = game / L"DrossmoorUpdater.exe";
        job.onProgress = [this](const std::wstring& text, double fraction) {
            reports.emplace_back(text, fraction);
        };
        job.onInstallStart = [] {};
        run = std::make_unique<UpdateRun>(job, MakeWorkFolder(job));
    }

    // Members are destroyed in reverse order, so the run goes before the job it was built from and
    // before the scratch folder it works in.
    ScratchFolder game;
    UpdateJob job;
    std::unique_ptr<UpdateRun> run;
    std::vector<std::pair<std::wstring, double>> reports;
};

}  // namespace

TEST_F(RunParts, DownloadProgressTextsAndFractions) {
    const uint64_t mib = 1048576;
    struct Case {
        const char* name;
        uint64_t fileSize, fileBytes, finishedBytes, totalBytes, byteCount;
        const wchar_t* text;
        double fraction;
    };
    // The first case adds 1 MiB and 0.5 MiB: the text rounds 1.5 and 3.9 down to "1 of 3 MB",
    // while the fraction uses exact bytes, about 0.385. A total of 0 must give 1.0 rather than a
    // division by zero. In the third, 90 + 1000 is capped at the file's 100, and with the 50
    // finished bytes that makes 150 of 150.
    const Case cases[] = {
        {"1.5 of 3.9 MiB", 2 * mib, mib, 0, 3 * mib + 9 * mib / 10, mib / 2,
         L"Downloading data/a b.dat  (1 of 3 MB)",
         double(mib + mib / 2) / double(3 * mib + 9 * mib / 10)},
        {"nothing to download", 0, 0, 0, 0, 0, L"Downloading data/a b.dat  (0 of 0 MB)", 1.0},
        {"counts past the file's size are capped", 100, 90, 50, 150, 1000,
         L"Downloading data/a b.dat  (0 of 0 MB)", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileRule rule =
            MakeFileRule(RuleKind::Always, c.fileSize, std::string(64, 'a'), "data/a b.dat");
        // These are variables because the progress object counts in the caller's fileBytes, which
        // is checked after the call.
        uint64_t fileBytes = c.fileBytes, finished = c.finishedBytes, total = c.totalBytes;
        DownloadProgress progress{*run, rule, fileBytes, finished, total};
        // Leaves only this case's report, so the check for exactly one holds in each round.
        reports.clear();
        progress(c.byteCount);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].first, c.text);
        EXPECT_DOUBLE_EQ(reports[0].second, c.fraction);
        EXPECT_LE(fileBytes, c.fileSize);
    }
}

TEST_F(RunParts, InstallSharesOneDownloadBacksUpChangedFilesAndRecordsThem) {
    FileRule first = Rule(RuleKind::Always, "same", "a/one.txt");
    FileRule second = Rule(RuleKind::Once, "same", "b/c/two.txt");
    FileRule third = Rule(RuleKind::Always, "same", "three.txt");
    FileRule keys = Rule(RuleKind::Changed, "jump=space", "keys.cfg");
    // One part file has to serve the first three rules, which share a digest. Had installing the
    // first used it up, the other two would have nothing to install from.
    WriteTestFile(run->PartPath(first), "same");
    WriteTestFile(run->PartPath(keys), "jump=space");
    WriteTestFile(game / L"keys.cfg", "jump=w");

    run->InstallAll({first, second, third, keys});

    for (const FileRule& rule : {first, second, third}) {
        EXPECT_EQ(ReadWholeFile(run->LocalPath(rule)), "same") << rule.path;
    }
    EXPECT_EQ(ReadWholeFile(game / L"keys.cfg"), "jump=space");
    // Both the shared part file and the temporary copy must be gone once the last rule that needs
    // them is done.
    EXPECT_FALSE(FileExists(run->PartPath(first)));
    EXPECT_FALSE(FileExists(JoinPath(run->workFolder, L"copy.part")));
    std::vector<double> fractions;
    for (const auto& report : reports) fractions.push_back(report.second);
    // Each report comes before its file is installed and counts the files already done: 0/4, 1/4,
    // 2/4 and 3/4. InstallAll itself never reports 1.
    EXPECT_EQ(fractions, (std::vector<double>{0, 0.25, 0.5, 0.75}));
    EXPECT_EQ(reports[1].first, L"Installing b/c/two.txt");

    // Exactly one backup, beside the changed file, holding what the player had.
    WIN32_FIND_DATAW found;
    ScopedFindHandle search(FindFirstFileW((game / L"keys.cfg.*.bak").c_str(), &found));
    ASSERT_TRUE(search.Valid());
    EXPECT_EQ(ReadWholeFile(game / found.cFileName), "jump=w");
    EXPECT_FALSE(FindNextFileW(search.Get(), &found));

    // Loads the state from disk again, which shows that it was saved and not just held in memory.
    // Only the Changed rule's file is recorded as installed; the Always and Once files are not.
    UpdateState saved(game / L"DrossmoorUpdater.state");
    EXPECT_EQ(saved.installed, (std::map<std::string, std::string>{{"keys.cfg", keys.sha256}}));
    FileInfo placed = StatExistingFile(game / L"b\\c\\two.txt");
    // The cached digest is found by path, size and last write time, so the lookup needs the time
    // of the file as it was placed. The key keeps the rule's forward slashes.
    EXPECT_EQ(run->state.CachedHash("b/c/two.txt", 4, placed.lastWrite), second.sha256);
}

TEST_F(RunParts, CleanUpRemovesPartFilesOnly) {
    WriteTestFile(JoinPath(run->workFolder, L"aaaa.part"), "x");
    WriteTestFile(JoinPath(run->workFolder, L"copy.part"), "x");
    WriteTestFile(JoinPath(run->workFolder, L"notes.txt"), "x");
    // A folder whose name fits the pattern must survive, as must the file without the .part
    // ending.
    CreateDirectoryW(JoinPath(run->workFolder, L"folder.part").c_str(), nullptr);
    std::wstring stuck = JoinPath(run->workFolder, L"stuck.part");
    WriteTestFile(stuck, "x");
    // Windows won't delete a read-only file, so this stands for a deletion that fails. The
    // clean-up must go on without throwing.
    SetFileAttributesW(stuck.c_str(), FILE_ATTRIBUTE_READONLY);

    run->DeletePartFiles();

    EXPECT_FALSE(FileExists(JoinPath(run->workFolder, L"aaaa.part")));
    EXPECT_FALSE(FileExists(JoinPath(run->workFolder, L"copy.part")));
    EXPECT_TRUE(FileExists(JoinPath(run->workFolder, L"notes.txt")));
    EXPECT_TRUE(FileExists(JoinPath(run->workFolder, L"folder.part")));
    EXPECT_TRUE(FileExists(stuck));
    // The mask picks out the hidden bit, so other attributes of the folder don't matter.
    EXPECT_EQ(GetFileAttributesW(run->workFolder.c_str()) & FILE_ATTRIBUTE_HIDDEN,
              DWORD(FILE_ATTRIBUTE_HIDDEN));
}

TEST_F(RunParts, PathsOfARule) {
    FileRule rule =
        MakeFileRule(RuleKind::Always, 1, std::string(64, 'b'), "Data/Maps/World one.dat");
    // Slashes become backslashes, while case and spaces stay as they are. The part path below
    // comes from the digest alone, so the rule's path has no part in it.
    EXPECT_EQ(run->LocalPath(rule), game.Path() + L"\\Data\\Maps\\World one.dat");
    EXPECT_EQ(run->PartPath(rule), JoinPath(run->workFolder, std::wstring(64, L'b') + L".part"));
}

TEST_F(RunParts, UpdaterUnderAnotherNameOrWithItsOwnDigestStays) {
    WriteTestFile(job.updaterPath, "running updater");
    // The rule's digest equals that of the file on disk, so there is nothing to replace.
    FileRule own = Rule(RuleKind::Always, "running updater", "DrossmoorUpdater.exe");
    EXPECT_FALSE(run->UpdateSelf(Release{1, {own}}));

    // Now the digests differ, and only the file's name keeps it from being replaced by the rule
    // for DrossmoorUpdater.exe.
    job.updaterPath = game / L"Setup.exe";
    WriteTestFile(job.updaterPath, "downloaded under another name");
    FileRule other = Rule(RuleKind::Once, "newer updater", "DrossmoorUpdater.exe");
    EXPECT_FALSE(run->UpdateSelf(Release{1, {other}}));
    // No .old file means that the running program wasn't moved aside either.
    EXPECT_FALSE(FileExists(game / L"Setup.exe.old"));
}

TEST(InUse, MissingAndReadOnlyFilesAreFreeAndAnOpenOneIsNot) {
    ScratchFolder folder;
    EXPECT_FALSE(IsFileInUse(folder / L"missing.exe"));
    // A missing parent folder gives a different Windows error than a missing file, and both must
    // count as free.
    EXPECT_FALSE(IsFileInUse(folder / L"missing\\folder\\file.exe"));

    std::wstring readOnly = folder / L"read-only.dat";
    WriteTestFile(readOnly, "x");
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(IsFileInUse(readOnly));
    // The check has a side effect: it clears the read-only attribute, which would otherwise make
    // opening for writing fail as if the file were in use.
    EXPECT_EQ(GetFileAttributesW(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

    // Shares reading only, so an attempt to open the file for writing fails for as long as this
    // handle lives.
    ScopedHandle held(CreateFileW(readOnly.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.Valid());
    // Four tries have three waits between them, 1500 ms in all. The bound of 1400 leaves room for
    // the coarse steps of the tick count.
    ULONGLONG started = GetTickCount64();
    EXPECT_TRUE(IsFileInUse(readOnly));
    EXPECT_GE(GetTickCount64() - started, 1400u);  // four tries, 500 ms apart
}

TEST(MoveIntoPlace, RetriesWhileTheTargetIsHeldThenGivesUp) {
    ScratchFolder folder;
    std::wstring source = folder / L"new.part";
    std::wstring target = folder / L"game.dat";
    WriteTestFile(target, "old");
    // The handle doesn't share deletion or writing, so the target can't be replaced while it is
    // open, yet the test can still read it.
    auto holdTarget = [&] {
        return ScopedHandle(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    };

    // Held for 1.2 seconds: the fourth try gets through.
    WriteTestFile(source, "new");
    ScopedHandle held = holdTarget();
    ASSERT_TRUE(held.Valid());
    // The handle is released from a second thread because MoveIntoPlace blocks this one while it
    // waits between tries.
    std::thread release([&] {
        Sleep(1200);
        held.Reset();
    });
    MoveIntoPlace(source, target);
    // The thread must be joined before it is destroyed, or the program would be terminated; it
    // also uses held by reference.
    release.join();
    EXPECT_EQ(ReadWholeFile(target), "new");
    EXPECT_FALSE(FileExists(source));

    // Held for longer than the five tries.
    WriteTestFile(source, "newer");
    ScopedHandle heldLonger = holdTarget();
    std::wstring message = MessageOf([&] { MoveIntoPlace(source, target); });
    EXPECT_TRUE(StartsWith(message, L"Can't replace " + target + L": ")) << message;
    // Giving up must leave both files whole: the target keeps its old content and the source is
    // still there for another attempt.
    EXPECT_EQ(ReadWholeFile(target), "new");
    EXPECT_EQ(ReadWholeFile(source), "newer");
}
