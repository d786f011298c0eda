/*
 * Resolves a name hash to a file name and then to a cached animation. GetAnim tries its cache
 * first; on a miss FindName searches the remembered names, then the art index, and the sprite
 * manager loads the file found. The index is built once, so data paths and packs must be in place
 * before the first lookup that needs it. The cache owns the animations: pointers from GetAnim hold
 * until Finish.
 */
#include "engine/resource_manager.h"

#include "engine/file_manager.h"
#include "engine/paths.h"
#include "engine/render/sprite_manager.h"
#include "engine/text.h"

#include <filesystem>

ResourceManager ResMngr;

namespace {

constexpr std::string_view kArtFolder = "art\\";

}  // namespace

uint32_t ResourceManager::NameHash(std::string_view name)
{
    std::string key = LowerAscii(name);
    for (char& c : key)
        if (c == '/')
            c = '\\';
    uint32_t hash = 2166136261u;
    for (char c : key) {
        // Where char is signed, a byte above 0x7F would sign-extend and alter the upper hash bits;
        // the cast keeps it to 0..255.
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

uint32_t ResourceManager::HashName(std::string_view name)
{
    const uint32_t hash = NameHash(name);
    // emplace keeps an existing entry, so of two names with one hash the first stays.
    names.emplace(hash, std::string(name));
    return hash;
}

const std::string* ResourceManager::FindName(uint32_t nameHash)
{
    auto name = names.find(nameHash);
    if (name != names.end())
        return &name->second;
    if (!artIndexed)
        IndexArtFiles();
    auto indexed = artIndex.find(nameHash);
    return indexed != artIndex.end() ? &indexed->second : nullptr;
}

// Loose files first, then the packs in order: of two names with one hash, the file LoadFile
// would read first names it.
void ResourceManager::IndexArtFiles()
{
    namespace fs = std::filesystem;
    // Set before the walk, so even a missing or partly read folder is not walked again for each
    // unknown hash.
    artIndexed = true;
    const fs::path art = ToFsPath(GetDataPath(PT_DATA) + std::string(kArtFolder));
    std::error_code error;
    for (fs::recursive_directory_iterator it(art, error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from `error`, so one entry that cannot be examined is skipped without ending
        // the walk.
        std::error_code unreadable;
        if (!it->is_regular_file(unreadable))
            continue;
        std::string name = NormalizePath(std::string(kArtFolder) +
                                         it->path().lexically_relative(art).generic_u8string());
        // std::move is only a cast here; the string is moved when the map node is built, after
        // NameHash has read it.
        artIndex.emplace(NameHash(name), std::move(name));
    }
    FileManager::ForEachPackEntry([this](const char* entry) {
        // Normalised first: a name that climbs out of the art folder is no longer in it.
        std::string name = NormalizePath(entry);
        // The size test drops the folder itself, and the trailing backslash test drops directory
        // entries.
        if (name.size() > kArtFolder.size() && name.back() != '\\' &&
            EqualsNoCase(std::string_view(name).substr(0, kArtFolder.size()), kArtFolder))
            artIndex.emplace(NameHash(name), std::move(name));
    });
}

AnyFrames* ResourceManager::GetAnim(uint32_t nameHash, int dir, int resType)
{
    (void)resType;  // every type's textures follow SpritesFiltering (render/atlas.cpp)
    auto cached = loaded.find({nameHash, dir});
    if (cached != loaded.end())
        return cached->second.get();
    const std::string* name = FindName(nameHash);
    if (!name)
        return nullptr;
    // The mask keeps `dir` out of the flag bits: 0x101 loads direction 1 without asking for the
    // placeholder, though it is cached under its own key.
    std::unique_ptr<AnyFrames> anim =
        SprMngr.LoadAnimation(name->c_str(), PT_DATA, static_cast<uint32_t>(dir) & 0xFF);
    // Failures are not cached, so the next call for this hash tries the load again.
    if (!anim)
        return nullptr;
    AnyFrames* result = anim.get();
    loaded[{nameHash, dir}] = std::move(anim);
    return result;
}

void ResourceManager::Finish()
{
    loaded.clear();
    names.clear();
    artIndex.clear();
    artIndexed = false;
}
