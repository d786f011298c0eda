// The client's input: the event poll's part, the keyboard and mouse handling, the engine's own
// cursor moves, map presses by cursor, the chosen critter's walk, and the map's scrolling by
// the arrow keys and the window's edge.
// Map lookups take the real mouse position and interface tests the interface position
// (drossmoor/real_mouse.h).
#include "engine/client.h"

#include "drossmoor/real_mouse.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/item.h"
#include "engine/keyboard.h"
#include "engine/render/sprite_manager.h"
#include "engine/script_call.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

namespace {

// Carries SDL input through to the chosen critter. HandleInputEvent queues buttons and keys, and
// ParseKeyboard and ParseMouse later drain those queues, offering each event to the client scripts
// before the engine acts on it. Map presses end in MapLeftPress or MoveToCursorHex, which append
// to Input.Actions and set Input.Walk, and CrittersProcess then takes that path hex by hex.
// Scrolling stands apart: UpdateScrolling and ScrollMap set flags in GameOpt from raw events and
// device state, without the queues or the scripts.
int ButtonFromSdl(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_RIGHT: return MOUSE_CLICK_RIGHT;
    case SDL_BUTTON_MIDDLE: return MOUSE_CLICK_MIDDLE;
    // Side buttons and any other unlisted button count as the left one.
    default: return MOUSE_CLICK_LEFT;
    }
}

// As the window system has it: SDL reports a full-screen mode's size even when the window kept
// its own, and mouse positions are in the window's own pixels.
void WindowSize(int& w, int& h)
{
    Platform::WindowSize(SprMngr.MainWindow, w, h);
}

}  // namespace

// A point counts only where the panel's picture is not fully transparent, so presses through its
// holes reach the map.
bool DAClient::Panel::Covers(int x, int y) const
{
    // A panel with zero width or height fails here for every point, so W and H are above zero in
    // the divisions below.
    if (x < X || y < Y || x >= X + W || y >= Y + H)
        return false;
    const SpriteInfo* si = SprMngr.GetSpriteInfo(SprId);
    // Pictures outside the atlas keep no pixels: their whole rectangle counts.
    if (!si || !si->Surface || si->Surface->Pixels.empty())
        return true;
    const Texture& tex = *si->Surface;
    // Maps the centre of the panel pixel into the sprite's part of the atlas. With W = 100,
    // SprRect running from 0.25 to 0.5 and x at the left edge, u = 0.25 + 0.25 * 0.005 = 0.25125,
    // which is column 257 of a texture 1024 wide.
    const float u = si->SprRect[0] + (si->SprRect[2] - si->SprRect[0]) * (x - X + 0.5f) / W;
    const float v = si->SprRect[1] + (si->SprRect[3] - si->SprRect[1]) * (y - Y + 0.5f) / H;
    // The clamp keeps the index inside the texture if rounding brings u or v to 1.
    const int tx = std::min(tex.Width - 1, std::max(0, static_cast<int>(u * tex.Width)));
    const int ty = std::min(tex.Height - 1, std::max(0, static_cast<int>(v * tex.Height)));
    return (tex.Pixels[static_cast<size_t>(ty) * tex.Width + tx] >> 24) != 0;
}

// Buttons and keys are only queued here; the mouse position, the typed text and the modifier reset
// on lost focus take effect at once.
void DAClient::HandleInputEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        int w, h;
        WindowSize(w, h);
        SetMouseFromMotion(event.motion.x, event.motion.y, w, h);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
        Input.MouseEvents.push_back({event.type == SDL_FINGERDOWN, MOUSE_CLICK_LEFT});
        // SDL gives finger positions as fractions of the window, so no window size is passed.
        SetMouseFromFinger(event.tfinger.x, event.tfinger.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        Input.MouseEvents.push_back(
            {event.type == SDL_MOUSEBUTTONDOWN, ButtonFromSdl(event.button.button)});
        break;
    case SDL_MOUSEWHEEL:
        // A purely horizontal scroll has y = 0 and queues nothing. The wheel is queued as a press
        // with no release, one per event however large y is.
        if (event.wheel.y)
            Input.MouseEvents.push_back(
                {true, event.wheel.y > 0 ? MOUSE_CLICK_WHEEL_UP : MOUSE_CLICK_WHEEL_DOWN});
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeat is dropped, so a held key gives one press. A scancode that maps to 0 is
        // dropped too.
        if (!event.key.repeat)
            if (uint8_t key = KeyFromScancode(event.key.keysym.scancode))
                Input.KeyEvents.push_back({event.type == SDL_KEYDOWN, key});
        break;
    case SDL_TEXTINPUT:
        if (Input.CurCursor == CUR_WAIT)
            Input.TypedText += event.text.text;
        break;
    case SDL_WINDOWEVENT:
        // Keys released while another window had the focus never arrive.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Without this reset a modifier released elsewhere would stay held and keep affecting
            // moves and the hex cursor.
            Input.KeyShift = false;
            Input.KeyCtrl = false;
        }
        break;
    default: break;
    }
}

void DAClient::ParseKeyboard()
{
    // The queue is emptied before any script runs, so events added during the loop wait for the
    // next call instead of disturbing the iteration.
    std::vector<KeyEvent> events = std::move(Input.KeyEvents);
    Input.KeyEvents.clear();
    for (const KeyEvent& ev : events) {
        // The modifiers are updated before the script is asked, so they follow the keys even when
        // a script takes the event.
        if (ev.Key == KEY_LSHIFT || ev.Key == KEY_RSHIFT)
            Input.KeyShift = ev.Down;
        if (IsCtrlKey(ev.Key))
            Input.KeyCtrl = ev.Down;
        int taken = 0;
        Script::CallReserved(clientModule,
                             ev.Down ? "bool key_down(int key)" : "bool key_up(int key)",
                             {ev.Key}, &taken);
        if (taken || GameOpt.DisableKeyboardEvents)
            continue;
        // Cursor 5 hands the keys to the text input (typed text arrives as text events).
        if (Input.CurCursor == CUR_WAIT) {
            if (ev.Down && ev.Key == KEY_BACK && !Input.TypedText.empty())
                Input.TypedText.pop_back();
            continue;
        }
        // Refreshes the hex cursor as soon as Ctrl changes, without waiting for the mouse to move.
        if (HexMngr.IsMapLoaded() && IsCtrlKey(ev.Key))
            HexMngr.SetCursorPos(RealMouseX, RealMouseY, Input.KeyCtrl, true);
    }
}

void DAClient::ParseMouse()
{
    int mx = 0, my = 0, w = 0, h = 0;
    SDL_GetMouseState(&mx, &my);
    WindowSize(w, h);
    // Queued events carry no position, so all of them are handled at the position read here, not
    // where they happened.
    SetMouseFromDevice(mx, my, w, h);

    const bool focus =
        SprMngr.MainWindow && (SDL_GetWindowFlags(SprMngr.MainWindow) & SDL_WINDOW_INPUT_FOCUS);
    if (!focus) {
        // Presses queued without focus are discarded rather than kept for its return. The script
        // call repeats on every pass while the focus is away.
        Input.MouseEvents.clear();
        Script::CallReserved(clientModule, "void input_lost()", {});
        return;
    }
    if (GameOpt.MouseX != Input.PrevMouseX || GameOpt.MouseY != Input.PrevMouseY) {
        Input.PrevMouseX = GameOpt.MouseX;
        Input.PrevMouseY = GameOpt.MouseY;
        Script::CallReserved(clientModule, "void mouse_move(int x, int y)",
                             {GameOpt.MouseX, GameOpt.MouseY});
    }

    // The queue is moved out first because a script handler may call MouseClick, which runs
    // ParseMouse again inside this loop; the nested run must not see these events.
    std::vector<MouseEvent> events = std::move(Input.MouseEvents);
    Input.MouseEvents.clear();
    for (const MouseEvent& ev : events) {
        int taken = 0;
        Script::CallReserved(clientModule,
                             ev.Press ? "bool mouse_down(int click)" : "bool mouse_up(int click)",
                             {ev.Button}, &taken);
        if (taken || GameOpt.DisableMouseEvents || Input.CurCursor == CUR_WAIT)
            continue;
        if (ev.Button == MOUSE_CLICK_WHEEL_UP || ev.Button == MOUSE_CLICK_WHEEL_DOWN) {
            if (MainScreen == SCREEN_GAME && !GetActiveScreen() && !IsCurInInterface())
                HexMngr.ChangeZoom(ev.Button == MOUSE_CLICK_WHEEL_UP ? -1 : 1);
            continue;
        }
        if (GetActiveScreen() || MainScreen != SCREEN_GAME)
            continue;
        if (ev.Button == MOUSE_CLICK_LEFT && ev.Press) {
            // The game interface takes a press on its panels.
            if (IsCurInInterface()) {
                Input.PressedElement = 1;
                continue;
            }
            MapLeftPress();
        } else if (ev.Button == MOUSE_CLICK_LEFT) {
            Input.PressedElement = 0;
            // A release before the menu opened acts on the target at once.
            if (Input.LMenuTryActivated && !Input.LMenuOpen)
                LMenuFindTarget();
            // Cleared only after the test above has used it. From here LMenuProcess goes back to
            // its check for a resting cursor.
            Input.LMenuTryActivated = false;
            // Closing the menu puts the cursor back where the menu was asked for.
            if (Input.LMenuOpen)
                SetMousePosition(Input.LMenuStartX, Input.LMenuStartY);
            Input.LMenuOpen = false;
        } else if (ev.Button == MOUSE_CLICK_RIGHT && ev.Press && GameOpt.NoobCursor) {
            if (CritterCl* chosen = HexMngr.GetChosen())
                MoveToCursorHex(*chosen, SDL_GetTicks());
        }
    }
}

// The device cursor is warped along with the stored position; otherwise the next ParseMouse would
// read the old place back from SDL.
void DAClient::SetMousePosition(int x, int y)
{
    int w, h, warpX, warpY;
    WindowSize(w, h);
    PlaceMouse(x, y, w, h, warpX, warpY);
    if (SprMngr.MainWindow)
        SDL_WarpMouseInWindow(SprMngr.MainWindow, warpX, warpY);
}

bool DAClient::IsCurInInterface() const
{
    if (!IntVisible)
        return false;
    return MainPanel.Covers(GameOpt.MouseX, GameOpt.MouseY) ||
           (IntAddMess && AddMessPanel.Covers(GameOpt.MouseX, GameOpt.MouseY));
}

// On failure hx and hy are 0, which is also a possible hex, so callers must go by the return
// value.
bool DAClient::FindCursorHex(uint16_t& hx, uint16_t& hy, bool ignoreInterface)
{
    hx = 0;
    hy = 0;
    if (!ignoreInterface && IsCurInInterface())
        return false;
    uint16_t x, y;
    if (!HexMngr.GetHexPixel(RealMouseX, RealMouseY, x, y))
        return false;
    hx = x;
    hy = y;
    return true;
}

// On failure the previous walk and its actions stay as they were; on success the new path replaces
// the old one.
bool DAClient::MoveToCursorHex(CritterCl& chosen, uint32_t now)
{
    uint16_t hx, hy;
    if (!FindCursorHex(hx, hy, false))
        return false;
    auto path = HexMngr.FindPath(chosen.HexX, chosen.HexY, hx, hy);
    if (path.empty())
        return false;
    // Shift inverts the default pace. With AlwaysRun on and AlwaysRunMoveDist 5, a path of 8 hexes
    // is run, or walked with Shift; a path of 5 is walked, or run with Shift.
    const bool run =
        Input.KeyShift != (GameOpt.AlwaysRun && path.size() > GameOpt.AlwaysRunMoveDist);
    Input.Actions.push_back({ActionKind::Move, hx, hy, run, 0});
    Input.Walk = std::move(path);
    Input.Running = run;
    // Makes the first step due on the next CrittersProcess.
    Input.NextStepTick = now;
    Input.LastMovePressTick = now;
    return true;
}

void DAClient::MapLeftPress()
{
    Input.PressedElement = 0;
    CritterCl* chosen = HexMngr.GetChosen();
    if (!chosen)
        return;
    const uint32_t now = SDL_GetTicks();
    switch (Input.CurCursor) {
    case CUR_DEFAULT:
        // Only notes the press: LMenuProcess opens the menu if it is held long enough, and an
        // earlier release goes through ParseMouse.
        Input.LMenuTryActivated = true;
        Input.LMenuPressTick = now;
        break;
    case CUR_MOVE: {
        // A second quick press on a pending move turns the walk into a run.
        if (!Input.Walk.empty() && GameOpt.DoubleClickTime &&
            now - Input.LastMovePressTick < GameOpt.DoubleClickTime) {
            // With DoubleClickTime 500, presses at 1000 and 1300 ms are 300 apart and switch to
            // running. The path is kept, so the second press does not choose a new hex. A
            // DoubleClickTime of 0 turns this off.
            Input.Running = true;
            if (!Input.Actions.empty() && Input.Actions.back().Kind == ActionKind::Move)
                Input.Actions.back().Run = true;
            break;
        }
        MoveToCursorHex(*chosen, now);
        break;
    }
    case CUR_USE_ITEM:
    case CUR_USE_WEAPON: {
        ItemCl* item = nullptr;
        CritterCl* crit = nullptr;
        // Weapon uses 0 to 2 are attacks and look for critters only; any other use may also land
        // on an item.
        const bool attack = Input.ActiveItemType == ITEM_TYPE_WEAPON && Input.ActiveItemUse >= 0 &&
                            Input.ActiveItemUse <= 2;
        if (attack) {
            crit = HexMngr.GetCritterPixel(RealMouseX, RealMouseY, true);
            // An attack can't target the chosen critter itself, and with no item looked up the
            // press then does nothing.
            if (crit == chosen)
                crit = nullptr;
        } else {
            HexMngr.GetSmthPixel(RealMouseX, RealMouseY, item, crit);
        }
        if (crit) {
            const int aim = attack ? Input.ActiveItemAim : 0;
            // A refused aim leaves the loop before any target or action is recorded.
            if (aim && !crit->IsCanAim()) {
                AddMess("Aim attack is not aviable for this critter type.");
                break;
            }
            Input.TargetCritterId = crit->Id;
            Input.Actions.push_back({ActionKind::UseItemOnCritter, 0, 0, false, crit->Id, aim});
        } else if (item) {
            Input.TargetItemId = item->Id;
            Input.Actions.push_back({ActionKind::UseItemOnItem, 0, 0, false, item->Id});
        }
        break;
    }
    case CUR_USE_SKILL: {
        ItemCl* item = nullptr;
        CritterCl* crit = nullptr;
        HexMngr.GetSmthPixel(RealMouseX, RealMouseY, item, crit);
        if (crit)
            Input.Actions.push_back({ActionKind::SkillOnCritter, 0, 0, false, crit->Id});
        else if (item && !item->IsWall())
            Input.Actions.push_back({item->IsScenery() ? ActionKind::SkillOnScenery
                                                       : ActionKind::SkillOnItem,
                                     0, 0, false, item->Id});
        // The skill cursor lasts for one press, even one that hits nothing.
        Input.CurCursor = CUR_DEFAULT;
        break;
    }
    default: break;
    }
}

// Takes at most one step per call.
void DAClient::CrittersProcess()
{
    CritterCl* chosen = HexMngr.GetChosen();
    if (!chosen || Input.Walk.empty())
        return;
    const uint32_t now = SDL_GetTicks();
    if (now < Input.NextStepTick)
        return;
    const auto next = Input.Walk.front();
    // A refused step drops the rest of the path; no new route is sought.
    if (!HexMngr.TransitCritter(chosen, next.first, next.second)) {
        Input.Walk.clear();
        return;
    }
    Input.Walk.erase(Input.Walk.begin());
    // Counted from now, not from the due time: with a step time of 400, a step due at 1000 but
    // taken at 1030 puts the next at 1430, so a slow frame delays the walk instead of causing a
    // burst. Running is read at each step, so a change of pace applies from the next one.
    Input.NextStepTick = now + (Input.Running ? Input.RunStepTime : Input.WalkStepTime);
    // The step count shown at the hex cursor changes with the critter's hex.
    HexMngr.SetCursorPos(RealMouseX, RealMouseY, Input.KeyCtrl, true);
}

// Arrow keys are matched by key symbol and set flags that last until the release, whatever the
// scripts do with the same key.
void DAClient::UpdateScrolling(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION: mouseSeen = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = event.type == SDL_KEYDOWN;
        switch (event.key.keysym.sym) {
        case SDLK_LEFT: GameOpt.ScrollKeybLeft = down; break;
        case SDLK_RIGHT: GameOpt.ScrollKeybRight = down; break;
        case SDLK_UP: GameOpt.ScrollKeybUp = down; break;
        case SDLK_DOWN: GameOpt.ScrollKeybDown = down; break;
        default: break;
        }
        break;
    }
    default: break;
    }
}

// The window's edge scrolls once the pointer has been seen inside the window.
void DAClient::ScrollMap()
{
    int mx = 0, my = 0, w = 0, h = 0;
    SDL_GetMouseState(&mx, &my);
    WindowSize(w, h);
    // SDL reports 0, 0 until the mouse first moves, which would otherwise scroll the map left and
    // up.
    bool inside = mouseSeen && SDL_GetMouseFocus() == SprMngr.MainWindow && w > 0 && h > 0;
    GameOpt.ScrollMouseLeft = inside && mx <= 0;
    // The last pixel column is w - 1, so in a window 800 wide scrolling right starts at 799.
    GameOpt.ScrollMouseRight = inside && mx >= w - 1;
    GameOpt.ScrollMouseUp = inside && my <= 0;
    GameOpt.ScrollMouseDown = inside && my >= h - 1;
    HexMngr.Scroll(SDL_GetTicks());
}
