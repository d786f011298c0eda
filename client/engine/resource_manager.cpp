#include "resource_manager.h"

#include "paths.h"
#include "render/sprite_manager.h"
#include "text.h"

ResourceManager ResMngr;

uint32_t ResourceManager::HashName(std::string_view name)
{
    std::string key = LowerAscii(name);
    for (char& c : key)
        if (c == '/')
            c = '\\';
    uint32_t hash = 2166136261u;
    for (char c : key) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    names.emplace(hash, std::string(name));
    return hash;
}

AnyFrames* ResourceManager::GetAnim(uint32_t nameHash, int dir, int resType)
{
    (void)resType;  // every type's textures follow SpritesFiltering (render/atlas.cpp)
    auto cached = loaded.find({nameHash, dir});
    if (cached != loaded.end())
        return cached->second.get();
    auto name = names.find(nameHash);
    if (name == names.end())
        return nullptr;
    std::unique_ptr<AnyFrames> anim =
        SprMngr.LoadAnimation(name->second.c_str(), PT_DATA, static_cast<uint32_t>(dir) & 0xFF);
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
}
