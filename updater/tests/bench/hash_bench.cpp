// Throughput of HashFile against hashing the same bytes from memory with the same CNG hasher.
// Usage: hash_bench FILE [ROUNDS]. Prints one line per method: name, digest, best seconds, MiB/s.
// The rounds alternate between the methods so that both see the same machine state.
#include "errors.h"
#include "handles.h"
#include "signature.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::string HashMemory(const std::vector<char>& bytes) {
    // Same 1 MiB blocks as HashFile, so the difference is the reading alone.
    const size_t block = 1048576;
    Sha256Hasher hasher;
    for (size_t at = 0; at < bytes.size(); at += block)
        hasher.Add(bytes.data() + at, std::min(block, bytes.size() - at));
    return DigestText(hasher.Finish());
}

std::vector<char> ReadAll(const std::wstring& path) {
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &size)) return {};
    std::vector<char> bytes(static_cast<size_t>(size.QuadPart));
    size_t at = 0;
    while (at < bytes.size()) {
        DWORD read = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1 << 24));
        if (!ReadFile(file.Get(), bytes.data() + at, want, &read, nullptr) || read == 0) return {};
        at += read;
    }
    return bytes;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hash_bench FILE [ROUNDS]\n");
        return 2;
    }
    const std::wstring path = argv[1];
    const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5;
    try {
        std::vector<char> bytes = ReadAll(path);
        if (bytes.empty()) {
            std::fprintf(stderr, "can't read the file\n");
            return 1;
        }
        const double mib = static_cast<double>(bytes.size()) / 1048576.0;
        double bestMemory = 1e30, bestFile = 1e30;
        std::string memoryDigest, fileDigest;
        for (int round = 0; round < rounds; ++round) {
            double start = Now();
            memoryDigest = HashMemory(bytes);
            bestMemory = std::min(bestMemory, Now() - start);
            start = Now();
            fileDigest = HashFileQuietly(path);
            bestFile = std::min(bestFile, Now() - start);
        }
        std::printf("memory %s %.4f %.1f\n", memoryDigest.c_str(), bestMemory, mib / bestMemory);
        std::printf("hashfile %s %.4f %.1f\n", fileDigest.c_str(), bestFile, mib / bestFile);
        return memoryDigest == fileDigest ? 0 : 1;
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", WideToUtf8(e.message).c_str());
        return 1;
    }
}
