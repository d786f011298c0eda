// The art the client makes itself or loads for its own drawing: the background tile, the
// interface panel (the game's "art\\intrface\\panel.png" or a drawn one) and the strip of the
// additional message window, the cursor and scroll pictures, the hex cursor, the look and shoot
// borders and the group mark, and the fonts of the frame's texts.
#include "engine/client.h"

#include "drossmoor/info_panel_block.h"
#include "engine/file_manager.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/map_art.h"
#include "engine/paths.h"
#include "engine/render/sprite_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int tileSize = 64;
constexpr int panelWidth = 160;
constexpr int panelHeight = 90;
// Shipped in the client's data (data\\fonts\\), loose or in a data pack.
constexpr char fontFile[] = "DejaVuSans.ttf";
constexpr uint32_t lookBorderColor = 0xFF60E060;
constexpr uint32_t shootBorderColor = 0xFFE05050;
constexpr uint32_t groupMarkColor = 0xFF40B0FF;

// The panel of a game folder without panel art: its one-pixel checkerboard shows how interface
// pixels reach the screen.
uint32_t DrawnPanel()
{
    std::vector<uint32_t> panel(panelWidth * panelHeight);
    for (int y = 0; y < panelHeight; ++y)
        for (int x = 0; x < panelWidth; ++x) {
            bool border = x < 2 || y < 2 || x >= panelWidth - 2 || y >= panelHeight - 2;
            bool checker = x >= 8 && x < 40 && y >= 8 && y < 40;
            uint32_t fill = 0xE0403020;
            if (checker)
                fill = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
            panel[y * panelWidth + x] = border ? 0xFFD8B060 : fill;
        }
    return SprMngr.LoadSpriteFromPixels(panelWidth, panelHeight, panel.data());
}

// A cursor picture of one colour: an arrow (a right triangle) or a ring, with a dark rim.
uint32_t MakeCursorPicture(int w, int h, uint32_t color, bool ring)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inside, rim;
            if (ring) {
                const int dx = 2 * x + 1 - w, dy = 2 * y + 1 - h;
                const int d = dx * dx + dy * dy, r = w * w;
                inside = d <= r && d >= r / 3;
                rim = inside && (d >= r * 8 / 10 || d <= r / 2);
            } else {
                inside = x * h <= y * w;
                rim = inside && (x == 0 || y == h - 1 || (x + 1) * h > y * w);
            }
            if (inside)
                pixels[static_cast<size_t>(y) * w + x] = rim ? 0xFF101010 : color;
        }
    return SprMngr.LoadSpriteFromPixels(w, h, pixels.data());
}

// A scroll arrow: a triangle pointing up or down, with a dark rim.
uint32_t MakeScrollArrow(int w, int h, uint32_t color, bool up)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int row = up ? y : h - 1 - y;  // rows from the point
            const int half = std::abs(2 * x + 1 - w);
            if (half * h > (2 * row + 1) * w)
                continue;
            const bool rim = row == h - 1 || (half + 2) * h > (2 * row + 1) * w;
            pixels[static_cast<size_t>(y) * w + x] = rim ? 0xFF101010 : color;
        }
    return SprMngr.LoadSpriteFromPixels(w, h, pixels.data());
}

// A flat ring the size of a hex: the mark at a critter's feet.
uint32_t MakeGroupMark()
{
    const int w = std::max(4, GameOpt.MapHexWidth), h = std::max(4, GameOpt.MapHexHeight);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (2.0 * x + 1 - w) / w, dy = (2.0 * y + 1 - h) / h;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d <= 1.0 && d >= 0.7)
                pixels[static_cast<size_t>(y) * w + x] = groupMarkColor;
        }
    return SprMngr.LoadSpriteFromPixels(w, h, pixels.data());
}

}  // namespace

// The frame art: a drawn tile for the real-size background, and the interface panel from the
// game's art ("art\\intrface\\panel.png", sharper forms at whole UI scales) or drawn.
bool DAClient::LoadFrameArt()
{
    std::vector<uint32_t> tile(tileSize * tileSize);
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            bool grid = x == 0 || y == 0;
            bool dark = (x / 32 + y / 32) % 2 == 0;
            tile[y * tileSize + x] = grid ? 0xFF5A6E82 : dark ? 0xFF1E2A36 : 0xFF26333F;
        }
    backgroundTile = SprMngr.LoadSpriteFromPixels(tileSize, tileSize, tile.data());

    if (std::unique_ptr<AnyFrames> art = SprMngr.LoadAnimation("panel.png", PT_ART_INTRFACE))
        interfacePanel = art->GetSprId(0);
    else
        interfacePanel = DrawnPanel();
    MainPanel.X = MainPanel.Y = 10;
    MainPanel.SprId = interfacePanel;
    if (const SpriteInfo* si = SprMngr.GetSpriteInfo(interfacePanel)) {
        MainPanel.W = si->Width;
        MainPanel.H = si->Height;
    }
    LoadInterfaceArt();

    HexMngr.hexOutlineSprId = MakeHexSprite(0x90E0E0E0, true);
    HexMngr.cornerMarkerSprId = MakeHexSprite(0xFFFF4040, false);

    // Font 0 draws the frame's texts, font 8 the help texts; both from the one file.
    FileManager font;
    for (int index : {0, InfoPanelFont}) {
        if (SprMngr.GetFont(index))
            continue;
        bool read = !font.GetData().empty() || font.LoadFile(fontFile, PT_FONTS);
        if (!read || !SprMngr.LoadFontTTF(index, fontFile, font.GetData(), 11)) {
            WriteLog("Font<%s%s> not loaded, the frame shows no text.\n",
                     GetPathTypeFolder(PT_FONTS), fontFile);
            break;
        }
    }
    return backgroundTile && interfacePanel;
}

void DAClient::LoadInterfaceArt()
{
    cursorPictures[CUR_DEFAULT] = MakeCursorPicture(16, 24, 0xFFE0E0E0, false);
    cursorPictures[CUR_MOVE] = MakeCursorPicture(16, 24, 0xFF40C040, false);
    cursorPictures[CUR_USE_ITEM] = MakeCursorPicture(24, 24, 0xFFE0C040, true);
    cursorPictures[CUR_USE_WEAPON] = MakeCursorPicture(24, 24, 0xFFE04040, true);
    cursorPictures[CUR_USE_SKILL] = cursorPictures[CUR_USE_ITEM];
    cursorPictures[CUR_WAIT] = MakeCursorPicture(20, 20, 0xFF4080E0, true);
    cursorPictures[CUR_HAND] = MakeCursorPicture(20, 24, 0xFFB08060, false);
    for (uint32_t& picture : scrollPictures)
        picture = MakeCursorPicture(20, 20, 0xFFFF9020, false);
    messScrollUp = MakeScrollArrow(20, 16, 0xFF70F0D0, true);
    messScrollDown = MakeScrollArrow(20, 16, 0xFF2070C0, false);
    hexCursorSprId = MakeHexSprite(0xA0FFE040, false);
    LoadLookArt();

    // The second panel: a strip below the main one.
    AddMessPanel.X = MainPanel.X;
    AddMessPanel.Y = MainPanel.Y + MainPanel.H + 4;
    AddMessPanel.W = MainPanel.W;
    AddMessPanel.H = 40;
    const std::vector<uint32_t> strip(static_cast<size_t>(AddMessPanel.W) * AddMessPanel.H,
                                      0xE0203040);
    AddMessPanel.SprId = SprMngr.LoadSpriteFromPixels(AddMessPanel.W, AddMessPanel.H, strip.data());
}

uint32_t DAClient::CursorPicture(int cursor) const
{
    return cursor >= 0 && cursor < CUR_COUNT ? cursorPictures[cursor] : 0;
}

void DAClient::LoadLookArt()
{
    lookBorderSprId = MakeHexSprite(lookBorderColor, true);
    shootBorderSprId = MakeHexSprite(shootBorderColor, true);
    groupMarkSprId = MakeGroupMark();
}
