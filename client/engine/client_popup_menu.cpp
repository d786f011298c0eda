// The pop-up menu of cursor 0 over the map: after 400 ms of rest the critter or item under the
// cursor is described in the message box, and a press held as long opens the menu over it
// ("Look", "Talk", "Use skill" for a critter; "Look", "Pick up" for an item). The press and the
// release themselves are the input's (engine/client_input.cpp).
#include "engine/client.h"

#include "drossmoor/real_mouse.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/item.h"
#include "engine/render/sprite_manager.h"

#include <SDL.h>

#include <algorithm>

namespace {

constexpr uint32_t lmenuWaitMs = 400;
constexpr int menuWidth = 90;
constexpr int menuLineHeight = 16;

}  // namespace

void DAClient::LMenuFindTarget()
{
    Input.TargetCritterId = 0;
    Input.TargetItemId = 0;
    Input.LMenuMode = 0;
    Input.LMenuLastSearchTick = SDL_GetTicks();

    const SpriteInfo* picture = SprMngr.GetSpriteInfo(CursorPicture(Input.CurCursor));
    Input.LMenuX = GameOpt.MouseX + (picture ? picture->Width : 0);
    Input.LMenuY = GameOpt.MouseY;
    Input.LMenuStartX = GameOpt.MouseX;
    Input.LMenuStartY = GameOpt.MouseY;

    if (GetActiveScreen() || MainScreen != SCREEN_GAME || IsCurInInterface())
        return;
    ItemCl* item = nullptr;
    CritterCl* crit = nullptr;
    HexMngr.GetSmthPixel(RealMouseX, RealMouseY, item, crit);
    if (crit) {
        Input.TargetCritterId = crit->Id;
        Input.LMenuMode = 1;
    } else if (item) {
        Input.TargetItemId = item->Id;
        Input.LMenuMode = 2;
    }
}

// The per-frame menu check: after 400 ms of rest the target under the cursor is described in
// the message box; a press that started the wait opens the menu once it is 400 ms old.
void DAClient::LMenuProcess(uint32_t tick)
{
    if (!HexMngr.GetChosen() || Input.CurCursor != CUR_DEFAULT || GameOpt.DisableLMenu ||
        GameOpt.HideCursor)
        return;
    if (Input.LMenuTryActivated) {
        if (!Input.LMenuOpen && tick - Input.LMenuPressTick >= lmenuWaitMs) {
            LMenuFindTarget();
            Input.LMenuOpen = Input.LMenuMode != 0;
            // A menu moved back inside the screen takes the cursor with it.
            if (Input.LMenuOpen && LMenuKeepOnScreen())
                SetMousePosition(Input.LMenuX, Input.LMenuY);
        }
        return;
    }
    if (tick - Input.LMenuLastSearchTick < lmenuWaitMs)
        return;
    LMenuFindTarget();
    if (Input.TargetCritterId && Input.TargetCritterId != Input.LastLookedCritterId) {
        if (CritterCl* crit = HexMngr.GetCritter(Input.TargetCritterId))
            AddMess(FmtCritLook(*crit));
        Input.LastLookedCritterId = Input.TargetCritterId;
    } else if (Input.TargetItemId && Input.TargetItemId != Input.LastLookedItemId) {
        const auto& items = HexMngr.GetItems();
        const auto item = std::find_if(items.begin(), items.end(), [&](const ItemCl* it) {
            return it->Id == Input.TargetItemId;
        });
        if (item != items.end())
            AddMess(FmtItemLook(**item));
        Input.LastLookedItemId = Input.TargetItemId;
    }
}

bool DAClient::LMenuKeepOnScreen()
{
    const int lines = Input.LMenuMode == 1 ? 3 : 2;
    const int x = std::max(0, std::min(Input.LMenuX, GameOpt.ScreenWidth - menuWidth));
    const int y =
        std::max(0, std::min(Input.LMenuY, GameOpt.ScreenHeight - lines * menuLineHeight));
    if (x == Input.LMenuX && y == Input.LMenuY)
        return false;
    Input.LMenuX = x;
    Input.LMenuY = y;
    return true;
}

void DAClient::LMenuDraw()
{
    if (!Input.LMenuOpen)
        return;
    const char* entries = Input.LMenuMode == 1 ? "Look\nTalk\nUse skill" : "Look\nPick up";
    const int lines = Input.LMenuMode == 1 ? 3 : 2;
    LMenuKeepOnScreen();
    const int x = Input.LMenuX, y = Input.LMenuY;
    SprMngr.DrawRect(Rect{x, y, x + menuWidth, y + lines * menuLineHeight}, 0xE0302820);
    SprMngr.DrawStr(Rect{x + 4, y, x + menuWidth - 4, y + lines * menuLineHeight}, entries, 0,
                    0xFFE0D0A0, 0);
}
