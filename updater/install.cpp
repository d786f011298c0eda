/*
 * Replaces files in the game folder with their downloaded partial files, one rule at a time.
 * CheckNothingInUse belongs before InstallAll: it finds locked files while nothing has been
 * replaced yet, and it clears read-only attributes that would block the later moves. For each rule
 * InstallAll makes the folder, picks or copies the source, backs up where needed, moves, and
 * records the result in state. An error stops the loop and leaves the files already moved in
 * place.
 */
#include "install.h"

#include <windows.h>

#include <map>

#include "errors.h"
#include "files.h"
#include "handles.h"
#include "log.h"
#include "text.h"

bool IsFileInUse(const std::wstring& path) {
    for (int attempt = 1; attempt <= 4; ++attempt) {
        if (attempt > 1) Sleep(500);
        // A read-only file would refuse the write access asked for below and look as if it were in
        // use.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        // Share mode 0 makes the open fail while another handle has the file open for reading or
        // writing.
        ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        if (file.Valid()) return false;
        DWORD code = GetLastError();
        // A missing file can't be in use, so there is nothing to wait for. Other errors, such as
        // access denied, lead to another try.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
    }
    return true;
}

void UpdateRun::CheckNothingInUse(const std::vector<FileRule>& rules) {
    for (const wchar_t* program : gamePrograms) {
        if (IsFileInUse(JoinPath(job.folder, program))) {
            throw Error(L"Close the game, then try again.");
        }
    }
    for (const FileRule& rule : rules) {
        if (IsFileInUse(LocalPath(rule))) {
            throw Error(L"Another program is using " + Utf8ToWide(rule.path) +
                        L". Close it, then try again.");
        }
    }
}

void BackUpFile(const std::wstring& target) {
    std::wstring backup = target + FormatLocalTime(L".%04u%02u%02u-%02u%02u%02u.bak");
    // The true refuses to overwrite, so a second backup within the same second fails instead of
    // replacing the first.
    if (!CopyFileFlushed(target, backup, true)) {
        throw WindowsError(GetLastError(), L"Can't back up ", target);
    }
    LogLine(L"Backed up " + FileNamePart(target) + L" to " + FileNamePart(backup));
}

void MoveIntoPlace(const std::wstring& source, const std::wstring& target) {
    // Done before the move because a rename keeps the last-write time, so the file arrives with
    // its new date.
    TouchFile(source);
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return;
        }
        DWORD code = GetLastError();
        // Four waits come before the fifth failure, so a locked target holds things up for about
        // two seconds before the throw.
        if (attempt == 5) throw WindowsError(code, L"Can't replace ", target);
        Sleep(500);
    }
}

void UpdateRun::InstallAll(const std::vector<FileRule>& rules) {
    // Counts how many rules still need each digest, since rules with equal digests share one
    // partial file. For digests A, A, B the first A is copied, and the second A and B are moved.
    std::map<std::string, size_t> rulesLeft;
    for (const FileRule& rule : rules) ++rulesLeft[rule.sha256];
    const size_t count = rules.size();
    for (size_t i = 0; i < count; ++i) {
        const FileRule& rule = rules[i];
        std::wstring target = LocalPath(rule);
        std::wstring source = PartPath(rule);
        job.onProgress(L"Installing " + Utf8ToWide(rule.path), double(i) / double(count));
        if (!MakeFolders(ParentFolder(target))) {
            throw Error(L"Can't make the folder for " + target);
        }
        // Only the last rule of a digest may take the partial file itself.
        if (--rulesLeft[rule.sha256] > 0) {
            // One name serves all copies: each is moved away before the next is made, and a
            // leftover may be overwritten.
            std::wstring copy = JoinPath(workFolder, L"copy.part");
            if (!CopyFileFlushed(source, copy, false)) {
                throw WindowsError(GetLastError(), L"Can't copy ", source);
            }
            source = copy;
        }
        FileInfo existing;
        // The StatFile call just tests for existence: a first install has nothing to back up.
        if (rule.rule == RuleKind::Changed && StatFile(target, existing)) BackUpFile(target);
        MoveIntoPlace(source, target);
        LogLine(L"Installed " + Utf8ToWide(rule.path));
        // Read after the move, so the date remembered with the hash is that of the file in place.
        FileInfo placed = StatExistingFile(target);
        state.RememberHash(rule.key, rule.size, placed.lastWrite, rule.sha256);
        if (rule.rule == RuleKind::Changed) {
            state.installed[rule.key] = rule.sha256;
            // Saved after each such file rather than at the end, so a failure on a later rule
            // doesn't lose this record.
            state.Save();
        }
    }
}

bool UpdateRun::RefreshManifestDates(const Release& release) {
    // "Game.exe.manifest" belongs to "Game.exe": the program's name is the manifest's without
    // its last suffix.
    const std::string manifestSuffix = ".manifest";
    const std::string suffix = ".exe" + manifestSuffix;
    bool changed = false;
    for (const FileRule& rule : release.rules) {
        const std::string& key = rule.key;
        // The length test comes first because the subtraction would wrap for a key shorter than
        // the 13-character suffix.
        if (key.size() < suffix.size() ||
            key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        std::wstring manifest = LocalPath(rule);
        std::wstring program = manifest.substr(0, manifest.size() - manifestSuffix.size());
        FileInfo manifestInfo;
        FileInfo programInfo;
        if (!StatFile(manifest, manifestInfo) || !StatFile(program, programInfo)) continue;
        // Touching the program makes it newer than its manifest, so the next run stops here and
        // changes nothing.
        if (manifestInfo.lastWrite <= programInfo.lastWrite) continue;
        TouchFile(program);
        LogLine(L"Changed the date on " + FileNamePart(program) +
                L" so Windows uses its new manifest");
        changed = true;
    }
    return changed;
}
