#pragma once
// Bringing release files into the work folder as complete, verified partial files: disk-space
// check, resumed downloads, digest check, retries and progress.
#include <cstdint>

#include "release_list.h"
#include "update_run.h"

// The counts of one file's download; the counts belong to UpdateRun::DownloadAll.
struct DownloadProgress {
    UpdateRun& run;
    const FileRule& fileRule;
    uint64_t& fileBytes;
    uint64_t& finishedBytes;
    uint64_t& totalBytes;

    void operator()(uint64_t byteCount) { run.ReportDownloadProgress(*this, byteCount); }
};

// The free space kept beyond the downloads themselves.
inline constexpr uint64_t diskSpaceMargin = 52428800;

// The "Not enough disk space" message for the given shortfall in bytes (greater than 0).
std::wstring DiskShortfallText(uint64_t shortfallBytes);
