// The engine's keyboard table: SDL scan codes to the engine's one-byte key codes.
//
// Codes follow the classic PC keyboard set (0x01 Escape, 0x0E Backspace, 0x1C Enter, 0x1D left
// Ctrl, 0x2A left Shift, 0x36 right Shift, 0x39 Space); keys of the extended set carry 0x80
// (0x9D right Ctrl, 0xC8 Up, 0xCB Left, 0xCD Right, 0xD0 Down). 0: a key the table does not
// know.
// The scripts' key handlers ("bool key_down(int key)", "bool key_up(int key)") receive these.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

constexpr uint8_t KEY_ESCAPE = 0x01;
constexpr uint8_t KEY_BACK = 0x0E;  // Backspace
constexpr uint8_t KEY_RETURN = 0x1C;
constexpr uint8_t KEY_LCONTROL = 0x1D;
constexpr uint8_t KEY_LSHIFT = 0x2A;
constexpr uint8_t KEY_RSHIFT = 0x36;
constexpr uint8_t KEY_SPACE = 0x39;
constexpr uint8_t KEY_RCONTROL = 0x9D;
constexpr uint8_t KEY_UP = 0xC8;
constexpr uint8_t KEY_LEFT = 0xCB;
constexpr uint8_t KEY_RIGHT = 0xCD;
constexpr uint8_t KEY_DOWN = 0xD0;

uint8_t KeyFromScancode(SDL_Scancode code);

// Left or right Ctrl: either one holds Ctrl down.
constexpr bool IsCtrlKey(uint8_t key)
{
    return key == KEY_LCONTROL || key == KEY_RCONTROL;
}
