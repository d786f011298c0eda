// A TrueType face rasterised once into an atlas texture of white glyphs (coverage in alpha).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/render/sprite_manager.h"

struct Font {
    struct Glyph {
        float UV[4] = {};  // u0, v0, u1, v1
        int Width = 0;     // of the glyph's cell
        int Height = 0;
        int Advance = 0;
    };
    std::unique_ptr<Texture> Page;
    std::map<uint32_t, Glyph> Glyphs;
    int LineHeight = 0;
    int LineSpacing = 0;
    int SpaceAdvance = 0;
};
