#pragma once
// What the updater remembers between runs, in DrossmoorUpdater.state in the game folder.
//   HashEntry    one cached digest with the size and last-write time the file had then
//   UpdateState  the last accepted release, installed versions of "changed" files, digest cache
#include <cstdint>
#include <map>
#include <string>

struct HashEntry {
    uint64_t size = 0;
    uint64_t lastWrite = 0;
    std::string sha256;
};

// Keys of both maps are release paths lowered by the callers; entries are never removed.
// Used by one thread at a time; nothing is saved unless Save is called.
struct UpdateState {
    uint64_t number = 0;
    std::map<std::string, std::string> installed;
    std::wstring path;
    std::map<std::string, HashEntry> hashes;

    // Loads what it can read from the file; a missing or malformed file never raises.
    explicit UpdateState(std::wstring statePath);

    // Rewrites the whole file through a temporary; raises the Error of SaveFileSafely.
    void Save() const;

    // The cached digest only while size and last-write time are exactly as when it was hashed;
    // empty otherwise.
    std::string CachedHash(const std::string& key, uint64_t size, uint64_t lastWrite) const;
    void RememberHash(const std::string& key, uint64_t size, uint64_t lastWrite,
                      const std::string& digest);
};
