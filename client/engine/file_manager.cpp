#include "file_manager.h"

#include "crash_notice.h"
#include "log.h"
#include "paths.h"
#include "platform/platform.h"
#include "text.h"
#include "titles.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct DataPack {
    std::string path;
    std::unique_ptr<zip_t, ZipCloser> archive;
};

std::vector<DataPack>& Packs()
{
    static std::vector<DataPack> packs;
    return packs;
}

bool ReadLooseFile(const std::string& enginePath, std::vector<uint8_t>& out)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(Platform::OpenFile(ToHostPath(enginePath), "rb"),
                                               std::fclose);
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (std::ferror(file.get()))
        return false;
    out = std::move(bytes);
    return true;
}

zip_int64_t LocatePackEntry(zip_t* archive, const std::string& engineName)
{
    // Entry names inside a ZIP use forward slashes.
    std::string entry = engineName;
    std::replace(entry.begin(), entry.end(), '\\', '/');
    return zip_name_locate(archive, entry.c_str(), ZIP_FL_NOCASE);
}

bool ReadPackEntry(zip_t* archive, const std::string& engineName, std::vector<uint8_t>& out)
{
    zip_int64_t index = LocatePackEntry(archive, engineName);
    if (index < 0)
        return false;
    zip_stat_t stat;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        return false;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(stat.size));
    zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    if (got != static_cast<zip_int64_t>(bytes.size()))
        return false;
    out = std::move(bytes);
    return true;
}

}  // namespace

bool FileManager::LoadDataFile(const std::string& packPath)
{
    int error = 0;
    zip_t* archive = zip_open(ToHostPath(packPath).c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, error);
        WriteLogF("FileManager::LoadDataFile", " - Can't open data pack<%s>, error<%s>.\n",
                  packPath.c_str(), zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return false;
    }
    Packs().push_back(DataPack{packPath, std::unique_ptr<zip_t, ZipCloser>(archive)});
    return true;
}

bool FileManager::InitDataFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(ToFsPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().u8string();
        if (LowerAscii(it->path().extension().string()) == ".zip" && it->is_regular_file(error))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string prefix = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
    std::string unusable;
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
    data.clear();
    if (name.empty() || pathType < 0 || pathType >= PATH_TYPE_COUNT)
        return false;
    std::string relative = NormalizePath(std::string(GetPathTypeFolder(pathType)) + name);
    if (ReadLooseFile(NormalizePath(GetDataPath(pathType) + relative), data))
        return true;
    for (DataPack& pack : Packs())
        if (ReadPackEntry(pack.archive.get(), relative, data))
            return true;
    return false;
}

bool FileManager::FileExists(const std::string& name, int pathType)
{
    if (name.empty() || pathType < 0 || pathType >= PATH_TYPE_COUNT)
        return false;
    std::string relative = NormalizePath(std::string(GetPathTypeFolder(pathType)) + name);
    std::string loose = ToHostPath(NormalizePath(GetDataPath(pathType) + relative));
    if (std::FILE* file = std::fopen(loose.c_str(), "rb")) {
        std::fclose(file);
        return true;
    }
    return FirstPackHolding(relative) != nullptr;
}

const std::string* FileManager::FirstPackHolding(const std::string& relativePath)
{
    for (DataPack& pack : Packs())
        if (LocatePackEntry(pack.archive.get(), relativePath) >= 0)
            return &pack.path;
    return nullptr;
}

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

bool FileManager::SaveOutBufToFile(const std::string& name, int pathType)
{
    if (pathType < 0 || pathType >= PATH_TYPE_COUNT)
        return false;
    std::string path = GetDataPath(pathType) + GetPathTypeFolder(pathType) + name;
    FILE* file = Platform::OpenFile(ToHostPath(path), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(outBuf.data(), 1, outBuf.size(), file) == outBuf.size();
    bool closed = std::fclose(file) == 0;
    return written && closed;
}
