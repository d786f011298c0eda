// libFuzzer harness of the pack reader: each input is written as a data pack, registered with
// the file manager, and every entry it names is looked up, tested and read through
// FileManager::LoadFile. Built and run by scripts/fuzz-pack-reader.sh under the address and
// undefined-behaviour checkers, never by ctest.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/file_manager.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/paths.h"

namespace {

// One pack file per fuzzing process: parallel jobs share the working folder.
const std::string kPack = "fuzz-pack-" + std::to_string(getpid()) + ".zip";

// Entry names that could reach outside the empty data folder through its loose-file lookup.
bool StaysInside(const std::string& name)
{
    return !name.empty() && name[0] != '/' && name[0] != '\\' &&
           name.find("..") == std::string::npos && name.find(':') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Loose files are looked for first, in a data folder that holds nothing.
    GameOpt.DaDataPath = "fuzz-empty-data";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (std::FILE* file = std::fopen(kPack.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    FileManager::ClearDataFiles();
    if (!FileManager::LoadDataFile(kPack))
        return 0;
    // The names come from the pack itself, as the engine's callers would ask for them.
    int error = 0;
    zip_t* archive = zip_open(kPack.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return 0;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    FileManager reader;
    for (zip_int64_t i = 0; i < entries && i < 64; i++) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (!name || !StaysInside(name))
            continue;
        FileManager::FileExists(name, PT_DATA);
        if (reader.LoadFile(name, PT_DATA) && reader.GetFsize() > FileManager::kMaxFileBytes)
            __builtin_trap();
    }
    zip_discard(archive);
    FileManager::ClearDataFiles();
    return 0;
}
