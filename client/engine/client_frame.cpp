// The frame's drawing: the passes in their order, the map pass in map (real) pixels between two
// mode switches and everything else in interface pixels; the names and timed texts over the
// map, the cursor with the hit chance, the screen's shake and fades, the save-game picture and
// videos.
#include "engine/client.h"

#include "drossmoor/options.h"
#include "drossmoor/real_mouse.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/hex_geometry.h"
#include "engine/hex_screen.h"
#include "engine/render/sprite_manager.h"
#include "engine/script_call.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t nameColor = 0xFFE0C890;
// A name is laid out in a box this large (map pixels), bottom-centred over the critter's head.
constexpr int nameBoxWidth = 200;
constexpr int nameBoxHeight = 40;
// A timed text's box (map pixels), bottom-centred on its hex's top edge.
constexpr int timedTextWidth = 200;
constexpr int timedTextHeight = 70;
constexpr uint32_t hitChanceColor = 0xFFC80000;
constexpr uint32_t hitChanceFlags = 0x200;
constexpr uint32_t worldMapColor = 0xFF3A5A48;
constexpr uint32_t worldMapGridColor = 0xFF5C7A60;
constexpr int worldMapZone = 50;  // interface pixels per zone of the world map's grid

// The bottom centre of a critter's name box in map pixels: its picture's height above the
// centre of its hex.
bool NameBoxAnchor(const HexManager& hex, const CritterCl& crit, int& cx, int& top)
{
    if (!HexScreenCentre(hex, crit.HexX, crit.HexY, cx, top))
        return false;
    const SpriteInfo* si = SprMngr.GetSpriteInfo(crit.SprId);
    top -= si ? si->Height : 0;
    return true;
}

}  // namespace

bool DAClient::DrawFrame()
{
    const uint32_t tick = SDL_GetTicks();
    if (IsVideoPlaying()) {
        RenderVideo();
        return true;
    }
    if (!SprMngr.BeginScene(0xFF000000))
        return false;
    DrawQuakeStep(tick);
    SprMngr.SetUiMode(true);
    DrawIfaceLayer(1);
    if (MainScreen == SCREEN_GAME && HexMngr.IsMapLoaded()) {
        SprMngr.SetUiMode(false);
        DrawMapPass();
        if (saveDraftRequested)
            SaveLoadFillDraft();
        SprMngr.SetUiMode(true);
    }
    DrawIfaceLayer(2);
    if (saveDraftRequested && MainScreen == SCREEN_GLOBAL_MAP)
        SaveLoadFillDraft();
    DrawInfoPanel();
    DrawMessageBox();
    DrawIfaceLayer(3);
    LMenuDraw();
    DrawMouseCursor();
    DrawIfaceLayer(4);
    SprMngr.Flush();
    DrawFadeStep(tick);
    SprMngr.EndScene();
    return true;
}

// The engine's own part of a layer, then the scripts' "render_iface". The game interface's
// panels belong to layer 2: over the map, under the help texts, the menu and the cursor.
void DAClient::DrawIfaceLayer(int layer)
{
    // Without a map the screen shows a tiled background.
    if (layer == 1 && !HexMngr.IsMapLoaded())
        for (int y = 0; y < GameOpt.ScreenHeight; y += 64)
            for (int x = 0; x < GameOpt.ScreenWidth; x += 64)
                SprMngr.DrawSprite(backgroundTile, x, y);
    if (layer == 2 && MainScreen == SCREEN_GAME && IntVisible) {
        SprMngr.DrawSprite(MainPanel.SprId, MainPanel.X, MainPanel.Y);
        char text[256];
        if (HexMngr.IsMapLoaded())
            std::snprintf(text, sizeof(text), "Interface %dx%d\nZoom %.3f", GameOpt.ScreenWidth,
                          GameOpt.ScreenHeight, static_cast<double>(GameOpt.SpritesZoom));
        else
            std::snprintf(text, sizeof(text), "Interface %dx%d", GameOpt.ScreenWidth,
                          GameOpt.ScreenHeight);
        SprMngr.DrawStr(Rect{MainPanel.X + 42, MainPanel.Y + 6, MainPanel.X + MainPanel.W - 4,
                             MainPanel.Y + MainPanel.H - 4},
                        text, 0, 0xFFFFFFFF, 0);
        if (IntAddMess)
            SprMngr.DrawSprite(AddMessPanel.SprId, AddMessPanel.X, AddMessPanel.Y);
    }
    if (layer == 2 && MainScreen == SCREEN_GLOBAL_MAP)
        DrawGlobalMap();
    Script::CallReserved(clientModule, "void render_iface(int layer)", {layer});
}

// The world map: its zones as a grid over the whole interface screen.
void DAClient::DrawGlobalMap()
{
    const int w = GameOpt.ScreenWidth, h = GameOpt.ScreenHeight;
    SprMngr.DrawRect(Rect{0, 0, w, h}, worldMapColor);
    for (int x = worldMapZone; x < w; x += worldMapZone)
        SprMngr.DrawRect(Rect{x, 0, x + 1, h}, worldMapGridColor);
    for (int y = worldMapZone; y < h; y += worldMapZone)
        SprMngr.DrawRect(Rect{0, y, w, y + 1}, worldMapGridColor);
}

void DAClient::DrawMapPass()
{
    if (Input.CurCursor == CUR_MOVE || GameOpt.NoobCursor) {
        uint16_t hx, hy;
        if (GameOpt.ScrollMouseRight || GameOpt.ScrollMouseLeft || GameOpt.ScrollMouseUp ||
            GameOpt.ScrollMouseDown) {
            HexMngr.CursorVisible = false;
        } else if (FindCursorHex(hx, hy, false)) {
            HexMngr.CursorVisible = true;
            HexMngr.SetCursorPos(RealMouseX, RealMouseY, Input.KeyCtrl, false);
        } else {
            HexMngr.CursorVisible = false;
        }
    }
    HexMngr.DrawMap();

    const float zoom = GameOpt.SpritesZoom;
    auto toReal = [zoom](int mapPixels) { return static_cast<int>(mapPixels / zoom); };
    int x, y;
    if (HexMngr.CursorVisible &&
        HexScreenOrigin(HexMngr, HexMngr.CursorHexX, HexMngr.CursorHexY, x, y)) {
        const int w = GameOpt.MapHexWidth, h = GameOpt.MapHexHeight;
        SprMngr.DrawSpriteSize(hexCursorSprId, toReal(x), toReal(y), toReal(x + w) - toReal(x),
                               toReal(y + h) - toReal(y), true, false);
        if (HexMngr.CursorSteps > 0) {
            char steps[16];
            std::snprintf(steps, sizeof(steps), "%d", HexMngr.CursorSteps);
            SprMngr.DrawStr(Rect{toReal(x), toReal(y - h), toReal(x + w), toReal(y)}, steps,
                            FT_CENTERX | FT_BOTTOM | FT_NOBREAK, 0xFFFFFF00, 0);
        }
    }

    DrawBorders();

    // Marks and texts over critters and hexes: map positions, so map-sized text.
    for (CritterCl* crit : HexMngr.GetCritters()) {
        if (GameOpt.ShowGroups)
            DrawGroupMark(*crit);
        const bool named = crit->IsPlayer() ? GameOpt.ShowPlayerNames : GameOpt.ShowNpcNames;
        int cx, top;
        if ((!named && !GameOpt.ShowCritId) || !NameBoxAnchor(HexMngr, *crit, cx, top))
            continue;
        const Rect box{toReal(cx - nameBoxWidth / 2), toReal(top - nameBoxHeight),
                       toReal(cx + nameBoxWidth / 2), toReal(top)};
        // A name keeps to its box's rows (a long word may run past its sides), so a box a whole
        // box height above or below the screen draws nothing: the map's other critters cost no
        // text layout.
        if (box.B + box.H() <= 0 || box.T - box.H() >= RealScreenHeight)
            continue;
        std::string text = named ? crit->Name : std::string();
        if (GameOpt.ShowCritId)
            text += (text.empty() ? "" : " ") + std::to_string(crit->Id);
        SprMngr.DrawStr(box, text.c_str(), FT_CENTERX | FT_BOTTOM, nameColor, 0);
    }
    const uint32_t now = SDL_GetTicks();
    timedTexts.erase(std::remove_if(timedTexts.begin(), timedTexts.end(),
                                    [now](const TimedText& t) { return now - t.Start >= t.Ms; }),
                     timedTexts.end());
    for (const TimedText& t : timedTexts) {
        int cx, cy;
        if (!HexScreenCentre(HexMngr, t.HexX, t.HexY, cx, cy))
            continue;
        const int bottom = cy - GameOpt.MapHexHeight / 2;  // the hex's top edge
        const float left = 1.0f - static_cast<float>(now - t.Start) / static_cast<float>(t.Ms);
        const uint32_t alpha = static_cast<uint32_t>(((t.Color >> 24) & 0xFF) * left);
        SprMngr.DrawStr(Rect{toReal(cx - timedTextWidth / 2), toReal(bottom - timedTextHeight),
                             toReal(cx + timedTextWidth / 2), toReal(bottom)},
                        t.Text.c_str(), FT_CENTERX | FT_BOTTOM,
                        (alpha << 24) | (t.Color & 0xFFFFFF), 0);
    }
}

// The name as the map pass draws it, for the scripts: its text's rectangle in real pixels.
bool DAClient::GetNameTextInfo(const CritterCl& crit, int& x, int& y, int& w, int& h,
                               int& lines)
{
    x = y = w = h = lines = 0;
    int cx = 0, top = 0;
    if (crit.Name.empty() || !NameBoxAnchor(HexMngr, crit, cx, top))
        return false;
    const double zoom = GameOpt.SpritesZoom;
    const int centre = static_cast<int>(cx / zoom);
    const int head = static_cast<int>(top / zoom);
    int tw = 0, th = 0;
    SprMngr.GetTextInfo(static_cast<int>(nameBoxWidth / zoom),
                        static_cast<int>(nameBoxHeight / zoom), crit.Name.c_str(), 0,
                        FT_CENTERX | FT_BOTTOM, tw, th, lines);
    x = centre - tw / 2;
    y = head - th;
    w = tw;
    h = th;
    return true;
}

void DAClient::DrawMouseCursor()
{
    if (GameOpt.HideCursor)
        return;
    const int mx = GameOpt.MouseX, my = GameOpt.MouseY;
    if (Input.CurCursor == CUR_WAIT) {
        SprMngr.DrawSprite(cursorPictures[CUR_WAIT], mx, my);
        return;
    }
    const bool scrolling = GameOpt.ScrollMouseLeft || GameOpt.ScrollMouseRight ||
                           GameOpt.ScrollMouseUp || GameOpt.ScrollMouseDown;
    if (MainScreen == SCREEN_GAME && !GetActiveScreen() && scrolling) {
        const int dx = GameOpt.ScrollMouseRight - GameOpt.ScrollMouseLeft;
        const int dy = GameOpt.ScrollMouseDown - GameOpt.ScrollMouseUp;
        static const int dirOf[3][3] = {{7, 0, 1}, {6, 0, 2}, {5, 4, 3}};
        SprMngr.DrawSprite(scrollPictures[dirOf[dy + 1][dx + 1]], mx, my);
        return;
    }
    bool lowerHalf = false;
    if (CursorOverMessBox(lowerHalf)) {
        SprMngr.DrawSprite(lowerHalf ? messScrollDown : messScrollUp, mx, my);
        return;
    }
    switch (Input.CurCursor) {
    case CUR_DEFAULT:
        if (Input.LMenuOpen)
            SprMngr.DrawSprite(cursorPictures[CUR_DEFAULT], Input.LMenuStartX, Input.LMenuStartY);
        else
            SprMngr.DrawSprite(cursorPictures[CUR_DEFAULT], mx, my);
        break;
    case CUR_MOVE: {
        uint16_t hx, hy;
        if (!FindCursorHex(hx, hy, false))
            SprMngr.DrawSprite(cursorPictures[CUR_DEFAULT], mx, my);
        break;
    }
    case CUR_USE_ITEM:
    case CUR_USE_SKILL: SprMngr.DrawSprite(cursorPictures[CUR_USE_ITEM], mx, my); break;
    case CUR_USE_WEAPON: {
        const SpriteInfo* si = SprMngr.GetSpriteInfo(cursorPictures[CUR_USE_WEAPON]);
        const int px = mx - (si ? si->Width / 2 : 0), py = my - (si ? si->Height / 2 : 0);
        SprMngr.DrawSprite(cursorPictures[CUR_USE_WEAPON], px, py);
        CritterCl* crit = HexMngr.GetCritterPixel(RealMouseX, RealMouseY, true);
        CritterCl* chosen = HexMngr.GetChosen();
        if (!crit || !chosen || crit == chosen)
            break;
        if (!TraceShot(chosen->HexX, chosen->HexY, crit->HexX, crit->HexY, chosen->WeaponRange))
            break;
        const int chance = ScriptGetHitProc(crit);
        if (!chance)
            break;
        char text[16];
        std::snprintf(text, sizeof(text), "%d%%", chance);
        // The text lands over the picture.
        SprMngr.Flush();
        SprMngr.DrawStr(Rect{mx + 6, my + 6, px + 500, py + 500}, text, hitChanceFlags,
                        hitChanceColor, -1);
        break;
    }
    case CUR_HAND: SprMngr.DrawSprite(cursorPictures[CUR_HAND], mx, my); break;
    default: Input.CurCursor = CUR_DEFAULT; break;
    }
}

void DAClient::AddTimedText(uint16_t hx, uint16_t hy, const std::string& text, uint32_t color,
                            uint32_t ms)
{
    if (ms)
        timedTexts.push_back({hx, hy, text, color, SDL_GetTicks(), ms});
}

bool DAClient::TraceShot(uint16_t fromX, uint16_t fromY, uint16_t toX, uint16_t toY, int dist)
{
    if (HexDistance(fromX, fromY, toX, toY) > dist)
        return false;
    // Each step takes the neighbour nearest to the target, as a straight line of hexes does.
    int x = fromX, y = fromY;
    while (x != toX || y != toY) {
        int bestX = x, bestY = y, best = HexDistance(x, y, toX, toY);
        for (int dir = 0; dir < DirCount(); ++dir) {
            int nx = x, ny = y;
            if (MoveHexByDir(nx, ny, dir, HexMngr.GetMaxHexX(), HexMngr.GetMaxHexY()) &&
                HexDistance(nx, ny, toX, toY) < best) {
                best = HexDistance(nx, ny, toX, toY);
                bestX = nx;
                bestY = ny;
            }
        }
        if (bestX == x && bestY == y)
            return false;
        x = bestX;
        y = bestY;
        if ((x != toX || y != toY) && HexMngr.GetHexCritter(x, y))
            return false;
    }
    return true;
}

// The scripts' "int get_hit_proc(int critterId, int distance)" decides; without it the chance
// falls with the distance.
int DAClient::ScriptGetHitProc(CritterCl* target)
{
    CritterCl* chosen = HexMngr.GetChosen();
    if (!target || !chosen)
        return 0;
    const int dist = HexDistance(chosen->HexX, chosen->HexY, target->HexX, target->HexY);
    int chance = 0;
    if (Script::CallReserved(clientModule, "int get_hit_proc(int critterId, int distance)",
                             {static_cast<int>(target->Id), dist}, &chance))
        return std::max(0, std::min(95, chance));
    return std::max(5, std::min(95, 95 - 4 * dist));
}

void DAClient::SaveLoadFillDraft()
{
    saveDraftRequested = false;
    SprMngr.Flush();
    RenderTarget* rt = SprMngr.CurrentRenderTarget();
    if (!rt || !rt->TargetTexture || !SprMngr.ReadRenderTarget(*rt, SaveDraftPixels)) {
        SaveDraftPixels.clear();
        SaveDraftWidth = SaveDraftHeight = 0;
        return;
    }
    SaveDraftWidth = rt->TargetTexture->Width;
    SaveDraftHeight = rt->TargetTexture->Height;
}
