/*
 * Fetches the listed files one after another into partial files and accepts each when its digest
 * matches the rule. The disk check runs before the first transfer, so a full disk is reported
 * before time is spent downloading. Bytes already in a partial file count as done, both for the
 * space needed and for the progress shown. A failed transfer or a wrong digest is retried, while
 * other errors end the whole run.
 */
#include "download.h"

#include <windows.h>

#include <algorithm>

#include "errors.h"
#include "files.h"
#include "log.h"
#include "signature.h"
#include "text.h"

namespace {

constexpr uint64_t mebibyte = 1048576;
constexpr int downloadAttempts = 4;

// A missing partial file counts as 0 bytes; any other failure to look at it is thrown by StatFile.
uint64_t PartialBytes(const std::wstring& partPath) {
    FileInfo info;
    return StatFile(partPath, info) ? info.size : 0;
}

// Sizes come from the release list, up to 18 digits each: a sum that wrapped around would
// make a full disk look free.
uint64_t AddSaturating(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

}  // namespace

// Adding 1 after the division keeps the request from being too small: a shortfall of 1 byte asks
// for 1 MB, and exactly 1048576 bytes asks for 2.
std::wstring DiskShortfallText(uint64_t shortfallBytes) {
    return L"Not enough disk space. Free up another " +
           FormatNumber(shortfallBytes / mebibyte + 1) + L" MB and try again.";
}

void UpdateRun::DownloadAll(const std::vector<FileRule>& rules) {
    CheckDiskSpace(rules);
    uint64_t totalBytes = 0;
    for (const FileRule& rule : rules) totalBytes += rule.size;
    uint64_t finishedBytes = 0;
    for (const FileRule& rule : rules) {
        uint64_t fileBytes = std::min(PartialBytes(PartPath(rule)), rule.size);
        // progress refers to these local counts instead of copying them, so it must not outlive
        // this pass of the loop.
        DownloadProgress progress{*this, rule, fileBytes, finishedBytes, totalBytes};
        // Shows the resumed amount before new bytes arrive: a lone 1000-byte file with 400 present
        // starts at 0.4.
        ReportDownloadProgress(progress, 0);
        DownloadWithRetries(rule, [&progress](uint64_t byteCount) { progress(byteCount); });
        finishedBytes += rule.size;
    }
}

void UpdateRun::CheckDiskSpace(const std::vector<FileRule>& rules) {
    uint64_t needed = diskSpaceMargin;
    for (const FileRule& rule : rules) {
        // The inner minimum keeps the unsigned subtraction from wrapping when a partial file is
        // larger than its rule says.
        needed =
            AddSaturating(needed, rule.size - std::min(rule.size, PartialBytes(PartPath(rule))));
    }
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(job.folder.c_str(), &available, nullptr, nullptr)) {
        throw WindowsError(GetLastError(), L"Can't check the free disk space");
    }
    if (available.QuadPart >= needed) return;
    throw Error(DiskShortfallText(needed - available.QuadPart));
}

void UpdateRun::DownloadWithRetries(const FileRule& rule,
                                    const std::function<void(uint64_t)>& onBytes) {
    std::wstring partPath = PartPath(rule);
    std::string serverName = "file-" + rule.sha256 + ".bin";
    for (int attempt = 1;; ++attempt) {
        try {
            connection.DownloadFile(serverName, partPath, rule.size, onBytes);
            if (HashFileQuietly(partPath) == rule.sha256) return;
            // Deleted so that the next attempt can't build on the damaged bytes. The throw lands
            // in the catch below and uses up an attempt like a failed transfer.
            DeleteFileIfPresent(partPath);
            throw DownloadError(L"The download of " + Utf8ToWide(rule.path) + L" was damaged.");
        } catch (const DownloadError& error) {
            LogLine(L"Attempt " + FormatNumber(attempt) + L" for " + Utf8ToWide(rule.path) + L": " +
                    error.message);
            // The fourth failure goes on to the caller unchanged; before that the waits are 1, 2
            // and 3 seconds.
            if (attempt == downloadAttempts) throw;
            Sleep(DWORD(attempt) * 1000);
        }
    }
}

void UpdateRun::ReportDownloadProgress(DownloadProgress& progress, uint64_t byteCount) {
    const uint64_t fileSize = progress.fileRule.size;
    // Capped at the file's size, so bytes fetched again by a retry can't push the total past this
    // file's share.
    progress.fileBytes = std::min(fileSize, progress.fileBytes + std::min(fileSize, byteCount));
    uint64_t current = progress.finishedBytes + progress.fileBytes;
    std::wstring text = L"Downloading " + Utf8ToWide(progress.fileRule.path) + L"  (" +
                        FormatNumber(current / mebibyte) + L" of " +
                        FormatNumber(progress.totalBytes / mebibyte) + L" MB)";
    // With nothing to download by size, the division would be 0 by 0, so it reports finished.
    double fraction =
        progress.totalBytes == 0 ? 1.0 : double(current) / double(progress.totalBytes);
    job.onProgress(text, fraction);
}
