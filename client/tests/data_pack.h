// Writes data packs (ZIP archives) for tests of the file manager: honest ones through libzip,
// and raw ones whose entries declare whatever a hostile pack may declare.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

inline void MakePack(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& files)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : files) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// One entry of a raw pack: the bytes as they sit in the pack and what the headers declare.
struct RawEntry {
    std::string name;
    std::string stored;
    uint16_t method = 0;  // 0 stored, 8 deflate
    uint64_t size = 0;    // declared uncompressed size; 2^32 - 1 and more go in ZIP64 fields
    uint32_t crc = 0;
};

inline uint32_t Crc32Of(const std::string& bytes)
{
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Raw deflate, as ZIP stores it.
inline std::string Deflated(const std::string& bytes)
{
    z_stream z = {};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// An honest entry: stored, or deflated when `method` is 8.
inline RawEntry HonestEntry(const std::string& name, const std::string& content,
                            uint16_t method = 0)
{
    return RawEntry{name, method == 8 ? Deflated(content) : content, method, content.size(),
                    Crc32Of(content)};
}

inline std::string RawPack(const std::vector<RawEntry>& entries)
{
    auto put = [](std::string& out, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; i++)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string pack, directory;
    for (const RawEntry& e : entries) {
        const bool zip64 = e.size >= 0xFFFFFFFFu;
        const uint64_t offset = pack.size();
        std::string extra;
        if (zip64) {
            put(extra, 0x0001, 2);
            put(extra, 16, 2);
            put(extra, e.size, 8);
            put(extra, e.stored.size(), 8);
        }
        auto header = [&](std::string& out, bool central) {
            put(out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central)
                put(out, 45, 2);  // made by
            put(out, zip64 ? 45 : 20, 2);
            put(out, 0, 2);  // flags
            put(out, e.method, 2);
            put(out, 0, 2);     // time
            put(out, 0x21, 2);  // 1980-01-01
            put(out, e.crc, 4);
            put(out, zip64 ? 0xFFFFFFFFu : e.stored.size(), 4);
            put(out, zip64 ? 0xFFFFFFFFu : e.size, 4);
            put(out, e.name.size(), 2);
            put(out, extra.size(), 2);
            if (central) {
                put(out, 0, 2);  // comment
                put(out, 0, 2);  // disk
                put(out, 0, 2);  // internal attributes
                put(out, 0, 4);  // external attributes
                put(out, offset, 4);
            }
            out += e.name + extra;
        };
        header(pack, false);
        pack += e.stored;
        header(directory, true);
    }
    const uint64_t directoryAt = pack.size();
    pack += directory;
    put(pack, 0x06054b50, 4);
    put(pack, 0, 4);  // disks
    put(pack, entries.size(), 2);
    put(pack, entries.size(), 2);
    put(pack, directory.size(), 4);
    put(pack, directoryAt, 4);
    put(pack, 0, 2);
    return pack;
}

inline void MakeRawPack(const std::string& path, const std::vector<RawEntry>& entries)
{
    const std::filesystem::path file(path);
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << RawPack(entries);
}
