// What the client's input handling keeps between frames.
//
// Glossary
//   MouseEvent        one queued press, release or wheel turn (a press of MOUSE_CLICK_WHEEL_UP or
//                     _DOWN); the event poll queues them, DAClient::ParseMouse works through them
//   KeyEvent          one queued key press or release, in the engine's key codes (keyboard.h)
//   PendingAction     what a map press asked the chosen critter to do; the engine sends it on
//   InputState        both queues, the Shift and Ctrl state, the current cursor, the text typed
//                     while the cursor is 5, the element held, the chosen critter's walk, the
//                     pop-up menu's wait and target, and the pending actions
#pragma once

#include "engine/item.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr int MOUSE_CLICK_LEFT = 0;
constexpr int MOUSE_CLICK_RIGHT = 1;
constexpr int MOUSE_CLICK_MIDDLE = 2;
constexpr int MOUSE_CLICK_WHEEL_UP = 3;
constexpr int MOUSE_CLICK_WHEEL_DOWN = 4;

// Cursors: 0 default, 1 move, 2 and 3 use of the active item (3 drawn as attack), 4 skill,
// 5 text input (mouse presses ignored), 6 held item.
constexpr int CUR_DEFAULT = 0;
constexpr int CUR_MOVE = 1;
constexpr int CUR_USE_ITEM = 2;
constexpr int CUR_USE_WEAPON = 3;
constexpr int CUR_USE_SKILL = 4;
constexpr int CUR_WAIT = 5;
constexpr int CUR_HAND = 6;
constexpr int CUR_COUNT = 7;

constexpr int SCREEN_GAME = 5;
constexpr int SCREEN_GLOBAL_MAP = 6;

struct MouseEvent {
    bool Press = false;
    int Button = MOUSE_CLICK_LEFT;
};

struct KeyEvent {
    bool Down = false;
    uint8_t Key = 0;
};

enum class ActionKind { Move, UseItemOnCritter, UseItemOnItem, SkillOnCritter, SkillOnItem,
                        SkillOnScenery };

struct PendingAction {
    ActionKind Kind = ActionKind::Move;
    uint16_t HexX = 0, HexY = 0;  // Move
    bool Run = false;             // Move
    uint32_t TargetId = 0;        // critter or item id
    int Aim = 0;                  // UseItemOnCritter: the body part aimed at, 0: none
};

struct InputState {
    std::vector<MouseEvent> MouseEvents;
    std::vector<KeyEvent> KeyEvents;
    bool KeyShift = false;
    bool KeyCtrl = false;
    int CurCursor = CUR_DEFAULT;
    std::string TypedText;
    // ParseMouse's previous interface position; -1 before its first call.
    int PrevMouseX = -1, PrevMouseY = -1;

    int PressedElement = 0;   // interface element held by the mouse, 0: none

    // The chosen critter's walk: hexes still ahead, and when the next step is due.
    std::vector<std::pair<uint16_t, uint16_t>> Walk;
    uint32_t NextStepTick = 0;
    uint32_t WalkStepTime = 200;  // ms per step while walking
    uint32_t RunStepTime = 120;   // ms per step while running
    bool Running = false;

    // The active item of the chosen critter: its type and use (a weapon in uses 0-2: an attack).
    int ActiveItemType = ITEM_TYPE_WEAPON;
    int ActiveItemUse = 0;
    int ActiveItemAim = 0;  // the body part an attack is aimed at; 0: not aimed

    // Pop-up menu: the wait of a press with cursor 0, the last search, the target and its menu.
    bool LMenuTryActivated = false;
    uint32_t LMenuPressTick = 0;
    uint32_t LMenuLastSearchTick = 0;
    uint32_t TargetCritterId = 0;
    uint32_t TargetItemId = 0;
    int LMenuMode = 0;  // 0: none, 1: critter, 2: item
    bool LMenuOpen = false;
    int LMenuX = 0, LMenuY = 0;              // where the menu is drawn (interface pixels)
    int LMenuStartX = 0, LMenuStartY = 0;    // where it was asked for
    uint32_t LastLookedCritterId = 0, LastLookedItemId = 0;

    std::vector<PendingAction> Actions;
    uint32_t LastMovePressTick = 0;
};
