// The engine's resource manager: animations by name hash, each loaded once.
//
// Glossary
//   name hash          the engine's number for a file name (relative to the data folder):
//                      32-bit FNV-1a of the name lower-cased (A to Z) with '/' made '\\'
//   HashName           gives a name's hash and remembers the name, so the hash can name the
//                      file later
//   art index          the names of the files under "art\\" (loose in the data folder and in the
//                      data packs), by hash: made on the first lookup of a hash no HashName
//                      gave, so start-up pays nothing for it and only callers by hash (plug-ins)
//                      do, once; a name HashName gave wins over an indexed one of the same hash
//   RES_*              resource types: which art an animation is, passed on by callers
//   GetAnim            the animation of a name hash and direction: from the cache when it was
//                      loaded before, else loaded by the sprite manager (which logs failures)
//                      and cached; null when the hash names no file or the load fails
//   Finish             forgets the cache, the names and the index; the sprites stay with the
//                      sprite manager
#pragma once

#include "engine/images/frame_set.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

constexpr int RES_NONE = 0;
constexpr int RES_IFACE = 1;
constexpr int RES_CRITTERS = 2;
constexpr int RES_ITEMS = 3;  // map art: items and tiles
constexpr int RES_SCRIPT = 4;

class ResourceManager {
public:
    static uint32_t NameHash(std::string_view name);
    uint32_t HashName(std::string_view name);
    AnyFrames* GetAnim(uint32_t nameHash, int dir, int resType);
    void Finish();

private:
    const std::string* FindName(uint32_t nameHash);
    void IndexArtFiles();

    std::map<uint32_t, std::string> names;
    std::map<uint32_t, std::string> artIndex;
    bool artIndexed = false;
    std::map<std::pair<uint32_t, int>, std::unique_ptr<AnyFrames>> loaded;
};

extern ResourceManager ResMngr;
