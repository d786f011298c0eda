/*
 * Turns art names into sprites: a colour name is drawn pixel by pixel as a hex or an ellipse, and
 * other names are loaded as image files. LoadMapArt looks in the caller's cache first, then picks
 * the case by the slash and the colour syntax. The drawing helpers fill a buffer that starts fully
 * transparent and hand it to SprMngr for an id.
 */
#include "engine/map_art.h"

#include "engine/game_options.h"
#include "engine/images/frame_set.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render/sprite_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

bool ParseColor(const std::string& text, uint32_t& color)
{
    if (text.size() != 9 || text[0] != '#')
        return false;
    // Checked digit by digit because strtoul would also take spaces, a sign or a 0x prefix. Eight
    // hex digits always fit 32 bits.
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    color = static_cast<uint32_t>(std::strtoul(text.c_str() + 1, nullptr, 16));
    return true;
}

// Three digits a side at most keep atoi in range before the 512 limit is applied. 64x96 gives 64
// and 96; x96, 64x and 0064x96 are refused.
bool ParseSize(const std::string& text, int& w, int& h)
{
    size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 3 ||
        text.size() - x - 1 > 3)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    w = std::atoi(text.substr(0, x).c_str());
    h = std::atoi(text.substr(x + 1).c_str());
    return w >= 1 && h >= 1 && w <= 512 && h <= 512;
}

// Scales the three colour bytes and keeps alpha: 0xFF804020 at 60 percent becomes 0xFF4C2613.
uint32_t Shade(uint32_t color, int percent)
{
    uint32_t out = color & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int c = static_cast<int>((color >> shift) & 0xFF) * percent / 100;
        out |= static_cast<uint32_t>(std::min(255, c)) << shift;
    }
    return out;
}

// Inside the pointy-top hex that fills a w x h box, with the rim `edge` pixels wide.
int HexDepth(int x, int y, int w, int h)
{
    const float cx = (w - 1) / 2.0f;
    const float quarter = h / 4.0f;
    float dx = std::abs(x + 0.5f - (cx + 0.5f));
    float half = w / 2.0f;
    float fy = y + 0.5f;
    float limit = half;
    if (fy < quarter)
        limit = half * fy / quarter;
    else if (fy > h - quarter)
        limit = half * (h - fy) / quarter;
    // Distance to the nearest edge along the axes; -1 is outside, 0 the one-pixel rim. In a 32 x
    // 16 box, pixel 0,8 is 0.5 deep and gives 0, while pixel 0,0 is outside.
    float depth = std::min(limit - dx, std::min(fy, h - fy));
    return depth < 0 ? -1 : static_cast<int>(depth);
}

uint32_t MakeFigure(uint32_t color, int w, int h)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    const float cx = w / 2.0f, cy = h / 2.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float nx = (x + 0.5f - cx) / cx, ny = (y + 0.5f - cy) / cy;
            float d = nx * nx + ny * ny;
            // Inside the unit circle of the scaled coordinates. The outer band is darkened to 60
            // percent; the rest fades from 100 at the top towards 70 at the bottom.
            if (d <= 1.0f)
                pixels[static_cast<size_t>(y) * w + x] =
                    Shade(color, d > 0.8f ? 60 : 100 - y * 30 / h);
        }
    return SprMngr.LoadSpriteFromPixels(w, h, pixels.data());
}

}  // namespace

uint32_t MakeHexSprite(uint32_t color, bool rimOnly)
{
    const int w = std::max(2, GameOpt.MapHexWidth), h = std::max(2, GameOpt.MapHexHeight);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int depth = HexDepth(x, y, w, h);
            if (depth < 0 || (rimOnly && depth > 0))
                continue;
            pixels[static_cast<size_t>(y) * w + x] =
                depth == 0 && !rimOnly ? Shade(color, 70) : color;
        }
    uint32_t id = SprMngr.LoadSpriteFromPixels(w, h, pixels.data());
    return id;
}

std::vector<uint32_t> LoadMapArt(const std::vector<std::string>& names, MapArtCache& made)
{
    std::vector<uint32_t> ids;
    ids.reserve(names.size());
    for (const std::string& name : names) {
        auto found = made.find(name);
        if (found != made.end()) {
            ids.push_back(found->second);
            continue;
        }
        uint32_t color = 0;
        int w = 0, h = 0;
        uint32_t id = 0;
        // A malformed colour such as #FFF is not refused here: it falls through and is tried as an
        // image name.
        size_t slash = name.find('/');
        if (slash == std::string::npos && ParseColor(name, color))
            id = MakeHexSprite(color, false);
        else if (slash != std::string::npos && ParseColor(name.substr(0, slash), color) &&
                 ParseSize(name.substr(slash + 1), w, h))
            id = MakeFigure(color, w, h);
        else if (std::unique_ptr<AnyFrames> anim =
                     SprMngr.LoadAnimation(name.c_str(), PT_ART_TILES))
            id = anim->GetSprId(0);  // the set does not own its sprites
        if (!id)
            WriteLogF("LoadMapArt", " - Art<%s> not found.\n", name.c_str());
        // Failures are not cached, so a missing name is tried and logged again when it next
        // occurs.
        if (id)
            made[name] = id;
        // Pushed even when 0, so that ids keeps the same indexes as names.
        ids.push_back(id);
    }
    return ids;
}
