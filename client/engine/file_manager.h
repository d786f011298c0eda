// The engine's file manager: reads files of a path type from loose files first, then from the
// registered data packs (ZIP archives), and writes an output buffer to a file.
//
// Glossary
//   FileManager::LoadDataFile(pack)   registers a data pack (engine path); searched in order
//   FileManager::InitDataFiles(dir)   registers every "*.zip" in dir, in name order
//   FileManager::ClearDataFiles()     forgets every pack
//   LoadFile(name, pathType)          loose `GetDataPath(pt)+folder+name`, else the first pack
//                                     holding `folder+name` (letter case ignored in packs);
//                                     a file there but over kMaxFileBytes or unreadable is
//                                     refused, and LoadFile logs why
//   Missing()                         after a failed LoadFile: no loose file or pack held it
//                                     (false when it was there and refused)
//   kMaxFileBytes                     the budget of one file, loose or packed
//   IsLooseFile(enginePath)           whether a loose file opens for reading (UTF-8 paths too)
//   FileExists(name, pathType)        whether LoadFile would find the file; reads nothing
//   FirstPackHolding(relative)        the path of the first pack holding `folder+name`, the
//                                     one LoadFile would read it from; null when none does
//   IsFileInPackNamed                 the product's pack test (drossmoor/art_modes.h)
//   ForEachPackEntry(visit)           every entry name of every pack, in pack order, as stored
//                                     (forward slashes); directories included
//   GetBuf/GetFsize                   the bytes of the last LoadFile
//   Free()                            forgets them early, before a loader makes its own copy
//   AppendOutText(text)               grows the output buffer, bytes taken literally
//   SaveOutBufToFile(name, pathType)  writes the output buffer to the file, creating or
//                                     truncating it; false when it cannot be opened or fully
//                                     written
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class FileManager {
public:
    static bool LoadDataFile(const std::string& packPath);
    static bool InitDataFiles(const std::string& folder);
    static void ClearDataFiles();

    // Room for an uncompressed 32-bit TGA of the largest image (8192 x 8192) and its headers.
    static constexpr uint32_t kMaxFileBytes = 272u << 20;

    bool LoadFile(const std::string& name, int pathType);
    bool Missing() const { return missing; }
    static bool IsLooseFile(const std::string& enginePath);
    static bool FileExists(const std::string& name, int pathType);
    static const std::string* FirstPackHolding(const std::string& relativePath);
    static bool IsFileInPackNamed(const char* name, int pathType, const char* word);
    static void ForEachPackEntry(const std::function<void(const char* entryName)>& visit);
    const uint8_t* GetBuf() const { return data.data(); }
    uint32_t GetFsize() const { return static_cast<uint32_t>(data.size()); }
    const std::vector<uint8_t>& GetData() const { return data; }
    void Free() { std::vector<uint8_t>().swap(data); }

    void AppendOutText(std::string_view text);
    const std::string& GetOutBuf() const { return outBuf; }
    bool SaveOutBufToFile(const std::string& name, int pathType);

private:
    std::vector<uint8_t> data;
    bool missing = true;
    std::string outBuf;
};
