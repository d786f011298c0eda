/*
 * Serves game files from two sources: loose files on the host's file system and ZIP archives kept
 * open in one process-wide list. A load tries the loose file first and asks the archives, in the
 * order they were registered, only while the outcome is still Missing. Both readers fill a local
 * buffer through ReadChunks and hand it over only once it is complete. The pack list is shared by
 * all FileManager objects, while the loaded bytes and the output buffer belong to each object.
 */
#include "engine/file_manager.h"

#include "drossmoor/titles.h"
#include "engine/crash_notice.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/text.h"
#include "platform/platform.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

// Missing alone lets the search go on to the next source. Refused ends it, so a damaged or
// oversized file is not silently replaced by another pack's copy.
enum class LoadOutcome { Loaded, Missing, Refused };

// Discarding closes the archive without writing; unlike zip_close it cannot fail and leave the
// archive open.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct DataPack {
    std::string path;
    std::unique_ptr<zip_t, ZipCloser> archive;
};

// Built on first use, so it is ready whenever the first pack is registered. Adding or clearing
// packs invalidates pointers into the elements, such as FirstPackHolding's result.
std::vector<DataPack>& Packs()
{
    static std::vector<DataPack> packs;
    return packs;
}

constexpr const char* kLoadFile = "FileManager::LoadFile";

// Appends what `read` (a chunk reader giving the bytes it read, 0 at the end, -1 on an error)
// gives, until the end. Past `limit` bytes it stops and gives false, so a file never costs more
// than its budget, whatever it declared.
template <typename Read>
bool ReadChunks(Read read, uint64_t limit, std::vector<uint8_t>& bytes, bool& tooLong)
{
    uint8_t chunk[65536];
    tooLong = false;
    for (;;) {
        const int64_t got = read(chunk, sizeof(chunk));
        // A read error returns false with tooLong still false, which is how callers tell it from
        // an exceeded limit.
        if (got <= 0)
            return got == 0;
        // Checked before the insert, so the buffer never passes the limit. With a limit of 100000,
        // 65536 bytes held and 30000 more read, the new capacity is min(100000, max(95536,
        // 131072)) = 100000.
        const uint64_t size = bytes.size() + static_cast<uint64_t>(got);
        if (size > limit) {
            tooLong = true;
            return false;
        }
        // Growth by doubling would ask for up to twice the budget at once.
        if (size > bytes.capacity())
            bytes.reserve(static_cast<size_t>(
                std::min(limit, std::max<uint64_t>(size, 2 * bytes.capacity()))));
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

// A failed open gives an empty pointer, for which unique_ptr does not call fclose.
std::unique_ptr<FILE, int (*)(FILE*)> OpenLooseFile(const std::string& enginePath)
{
    return {Platform::OpenFile(ToHostPath(enginePath), "rb"), std::fclose};
}

LoadOutcome ReadLooseFile(const std::string& enginePath, std::vector<uint8_t>& out)
{
    auto file = OpenLooseFile(enginePath);
    if (!file)
        return LoadOutcome::Missing;
    std::vector<uint8_t> bytes;
    bool tooLong = false;
    // The size the file has now sizes the one allocation; reading still stops at the budget,
    // should the file grow or not tell its size (past 2 GiB, a 32-bit ftell gives -1).
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file.get());
        // The sign test comes before the cast; otherwise a size of -1 would become a huge unsigned
        // number and the file would be refused.
        tooLong = size > 0 && static_cast<uint64_t>(size) > FileManager::kMaxFileBytes;
        if (size > 0 && !tooLong)
            bytes.reserve(static_cast<size_t>(size));
        // Without this, reading would start at the end and give an empty file.
        std::rewind(file.get());
    }
    auto read = [&](uint8_t* chunk, size_t size) -> int64_t {
        const size_t got = std::fread(chunk, 1, size, file.get());
        // fread gives 0 both at the end and on failure, so ferror decides. Bytes that arrive
        // before an error are still passed on first.
        return got == 0 && std::ferror(file.get()) ? -1 : static_cast<int64_t>(got);
    };
    // A file already known to be too long is not read at all; ReadChunks sets the same flag, so
    // both cases get the budget message.
    if (tooLong || !ReadChunks(read, FileManager::kMaxFileBytes, bytes, tooLong)) {
        if (tooLong)
            WriteLogF(kLoadFile, " - File<%s> is larger than the budget of <%u> bytes.\n",
                      enginePath.c_str(), FileManager::kMaxFileBytes);
        else
            WriteLogF(kLoadFile, " - File<%s> is unreadable.\n", enginePath.c_str());
        return LoadOutcome::Refused;
    }
    out = std::move(bytes);
    return LoadOutcome::Loaded;
}

zip_int64_t LocatePackEntry(zip_t* archive, const std::string& engineName)
{
    // Entry names inside a ZIP use forward slashes.
    std::string entry = engineName;
    std::replace(entry.begin(), entry.end(), '\\', '/');
    return zip_name_locate(archive, entry.c_str(), ZIP_FL_NOCASE);
}

// Stands for "no bound known": every declared size passes the comparison, and ReadPackEntry then
// reserves nothing up front.
constexpr uint64_t kUnbounded = std::numeric_limits<uint64_t>::max();

// The most bytes an entry's compressed bytes can become: stored bytes stay what they are, and
// deflate's shortest code (a 258-byte match in two bits) makes at most 1032 bytes of one. Other
// methods are bounded by the budget alone.
uint64_t ProducibleBytes(const zip_stat_t& stat)
{
    // libzip flags which fields it filled in; a field without its flag must not be used.
    if (!(stat.valid & ZIP_STAT_COMP_SIZE) || !(stat.valid & ZIP_STAT_COMP_METHOD))
        return kUnbounded;
    constexpr uint64_t kDeflateMaxRatio = 1032;
    switch (stat.comp_method) {
    case ZIP_CM_STORE: return stat.comp_size;
    case ZIP_CM_DEFLATE:
        // The division test keeps the product from wrapping around. Ten deflated bytes, for
        // example, give a bound of 10320.
        return stat.comp_size > kUnbounded / kDeflateMaxRatio ? kUnbounded
                                                              : stat.comp_size * kDeflateMaxRatio;
    default: return kUnbounded;
    }
}

// The entry's declared size is checked in 64 bits against the budget and against what its
// compressed bytes can become before anything is allocated or narrowed to size_t.
LoadOutcome ReadPackEntry(const DataPack& pack, const std::string& engineName,
                          std::vector<uint8_t>& out)
{
    zip_t* archive = pack.archive.get();
    // Only a failed lookup counts as Missing. From here on the entry exists in this pack, so each
    // failure is Refused and later packs are not asked.
    const zip_int64_t index = LocatePackEntry(archive, engineName);
    if (index < 0)
        return LoadOutcome::Missing;
    const char* entry = engineName.c_str();
    const char* packPath = pack.path.c_str();
    zip_stat_t stat;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE)) {
        WriteLogF(kLoadFile, " - File<%s> of data pack<%s> is unreadable, error<%s>.\n", entry,
                  packPath, zip_strerror(archive));
        return LoadOutcome::Refused;
    }
    const unsigned long long declared = stat.size;
    if (declared > FileManager::kMaxFileBytes) {
        WriteLogF(kLoadFile,
                  " - File<%s> of data pack<%s> declares <%llu> bytes, over the budget of <%u> "
                  "bytes.\n",
                  entry, packPath, declared, FileManager::kMaxFileBytes);
        return LoadOutcome::Refused;
    }
    // For example, 100 deflated bytes can become at most 103200, so an entry of that size
    // declaring 200000 is refused here.
    const uint64_t producible = ProducibleBytes(stat);
    if (declared > producible) {
        WriteLogF(kLoadFile,
                  " - File<%s> of data pack<%s> declares <%llu> bytes, more than its <%llu> "
                  "compressed bytes can hold.\n",
                  entry, packPath, declared, static_cast<unsigned long long>(stat.comp_size));
        return LoadOutcome::Refused;
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
        zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0), zip_fclose);
    if (!file) {
        WriteLogF(kLoadFile, " - File<%s> of data pack<%s> is unreadable, error<%s>.\n", entry,
                  packPath, zip_strerror(archive));
        return LoadOutcome::Refused;
    }
    std::vector<uint8_t> bytes;
    // The full size is reserved only when the compressed size supports it; otherwise the buffer
    // grows as data really arrives.
    if (producible != kUnbounded)
        bytes.reserve(static_cast<size_t>(declared));
    bool tooLong = false;
    auto read = [&](uint8_t* chunk, size_t size) -> int64_t {
        return zip_fread(file.get(), chunk, size);
    };
    // Reading to the end is what makes libzip check the entry's CRC.
    std::string why;
    // The limit is the declared size, not the budget, so surplus data is noticed as soon as it
    // appears. The error text belongs to the open entry and is copied into the string while that
    // is still open.
    if (!ReadChunks(read, declared, bytes, tooLong))
        why = tooLong ? "holds more than the " + std::to_string(declared) + " bytes it declares"
                      : zip_file_strerror(file.get());
    else if (bytes.size() != declared)
        why = "ends before the " + std::to_string(declared) + " bytes it declares";
    if (!why.empty()) {
        WriteLogF(kLoadFile, " - File<%s> of data pack<%s> is unreadable, error<%s>.\n", entry,
                  packPath, why.c_str());
        return LoadOutcome::Refused;
    }
    out = std::move(bytes);
    return LoadOutcome::Loaded;
}

}  // namespace

// The archive stays open until ClearDataFiles or program exit. A failure leaves the list as it
// was.
bool FileManager::LoadDataFile(const std::string& packPath)
{
    int error = 0;
    zip_t* archive = zip_open(ToHostPath(packPath).c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        zip_error_t zipError;
        // zip_open reports only a code, so a temporary error object makes the text; it owns that
        // text and must outlive the log call.
        zip_error_init_with_code(&zipError, error);
        WriteLogF("FileManager::LoadDataFile", " - Can't open data pack<%s>, error<%s>.\n",
                  packPath.c_str(), zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return false;
    }
    Packs().push_back(DataPack{packPath, std::unique_ptr<zip_t, ZipCloser>(archive)});
    return true;
}

// Errors go into an error code instead of being thrown; a folder that cannot be listed yields no
// names and therefore counts as success.
bool FileManager::InitDataFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(ToFsPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().u8string();
        // Lower-casing accepts "A.ZIP" too, and the file test keeps out a directory with such a
        // name.
        if (LowerAscii(it->path().extension().u8string()) == ".zip" && it->is_regular_file(error))
            names.push_back(name);
    }
    // Directory order is unspecified, and the first pack holding a file wins, so sorting fixes the
    // priority. The comparison is by bytes: "B.zip" comes before "a.zip".
    std::sort(names.begin(), names.end());
    // An empty folder stays empty, since a lone backslash would change which path is meant.
    std::string prefix = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
    std::string unusable;
    // Each pack is tried even after a failure, so the message names all the bad ones. Those that
    // did open stay registered.
    for (const std::string& name : names)
        if (!LoadDataFile(prefix + name))
            unusable += (unusable.empty() ? "" : ", ") + prefix + name;
    if (unusable.empty())
        return true;
    // The player learns which pack stops the start-up; the log has each one's reason.
    const std::string message =
        (CrashNoticeIsRussian() ? "Drossmoor не может запуститься, не открываются файлы данных: "
                                : "Drossmoor cannot start, these data files cannot be opened: ") +
        unusable + ".";
    // Passed as an argument, so a percent sign in a file name is not read as a format.
    WriteLog("%s\n", message.c_str());
    ShowUserMessage(message.c_str());
    return false;
}

void FileManager::ClearDataFiles()
{
    Packs().clear();
}

bool FileManager::LoadFile(const std::string& name, int pathType)
{
    // Cleared first, so a failed load leaves no bytes of the previous file; the readers write to
    // it only on success.
    data.clear();
    missing = true;
    if (name.empty() || pathType < 0 || pathType >= PATH_TYPE_COUNT)
        return false;
    // The path without the data folder is the key inside packs; the loose lookup puts the data
    // folder in front of it.
    const std::string relative = NormalizePath(std::string(GetPathTypeFolder(pathType)) + name);
    LoadOutcome outcome = ReadLooseFile(NormalizePath(GetDataPath(pathType) + relative), data);
    // The first pack that holds the file decides, as FirstPackHolding tells.
    for (auto pack = Packs().begin(); outcome == LoadOutcome::Missing && pack != Packs().end();
         ++pack)
        outcome = ReadPackEntry(*pack, relative, data);
    missing = outcome == LoadOutcome::Missing;
    return outcome == LoadOutcome::Loaded;
}

bool FileManager::IsLooseFile(const std::string& enginePath)
{
    // Really opening the file treats one that cannot be opened as absent, just as ReadLooseFile
    // does. The temporary handle closes at once.
    return OpenLooseFile(enginePath) != nullptr;
}

// Size and contents are not checked, so a file reported here can still be refused by LoadFile.
bool FileManager::FileExists(const std::string& name, int pathType)
{
    if (name.empty() || pathType < 0 || pathType >= PATH_TYPE_COUNT)
        return false;
    std::string relative = NormalizePath(std::string(GetPathTypeFolder(pathType)) + name);
    return IsLooseFile(NormalizePath(GetDataPath(pathType) + relative)) ||
           FirstPackHolding(relative) != nullptr;
}

// The result points into the pack list, so copy it before packs are added or cleared.
const std::string* FileManager::FirstPackHolding(const std::string& relativePath)
{
    for (DataPack& pack : Packs())
        if (LocatePackEntry(pack.archive.get(), relativePath) >= 0)
            return &pack.path;
    return nullptr;
}

// The visitor must not add or clear packs, as the loop is walking that list. Names belong to the
// archive, so copy any that must outlast it.
void FileManager::ForEachPackEntry(const std::function<void(const char* entryName)>& visit)
{
    for (DataPack& pack : Packs()) {
        const zip_int64_t count = zip_get_num_entries(pack.archive.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i)
            if (const char* name =
                    zip_get_name(pack.archive.get(), static_cast<zip_uint64_t>(i), 0))
                visit(name);
    }
}

void FileManager::AppendOutText(std::string_view text)
{
    outBuf.append(text);
}

// The buffer is not emptied afterwards; a later save writes the same text again plus whatever was
// appended since.
bool FileManager::SaveOutBufToFile(const std::string& name, int pathType)
{
    if (pathType < 0 || pathType >= PATH_TYPE_COUNT)
        return false;
    std::string path = GetDataPath(pathType) + GetPathTypeFolder(pathType) + name;
    FILE* file = Platform::OpenFile(ToHostPath(path), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(outBuf.data(), 1, outBuf.size(), file) == outBuf.size();
    // The close runs even after a short write, so the handle is not leaked. Its result counts
    // because buffered bytes may reach the file only then.
    bool closed = std::fclose(file) == 0;
    return written && closed;
}
