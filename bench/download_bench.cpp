// Downloads one file with the updater's own transfer code and reports speed and peak memory.
// Usage: download_bench <base url> <server path> <partial file> <size>
#include <cstdio>
#include <cstdlib>

#include "bench_report.h"
#include "transfer.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) return 2;
    uint64_t size = _wcstoui64(argv[4], nullptr, 10);
    DeleteFileIfPresent(argv[3]);
    try {
        ServerConnection connection(WideToUtf8(argv[1]));
        uint64_t bytes = 0;
        double start = SecondsNow();
        connection.DownloadFile(WideToUtf8(argv[2]), argv[3], size,
                                [&](uint64_t count) { bytes += count; });
        Report("DownloadFile", bytes, SecondsNow() - start);
    } catch (const Error& e) {
        std::fwprintf(stderr, L"%ls\n", e.message.c_str());
        return 1;
    }
    return 0;
}
