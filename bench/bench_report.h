#pragma once
// Timing and memory figures that both benchmark programs print the same way.
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>

inline double SecondsNow() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

// One line: label, bytes, seconds, MiB/s, peak working set and peak private bytes in MiB.
inline void Report(const char* label, uint64_t bytes, double seconds) {
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    std::printf("%s bytes=%llu seconds=%.3f mib_per_s=%.1f peak_working_set_mib=%.1f "
                "peak_private_mib=%.1f\n",
                label, (unsigned long long)bytes, seconds, bytes / 1048576.0 / seconds,
                memory.PeakWorkingSetSize / 1048576.0, memory.PeakPagefileUsage / 1048576.0);
}
