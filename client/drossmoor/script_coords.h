// Screen points crossing between the game's scripts (interface pixels) and the hex map (real
// pixels). Each conversion is one multiplication and one division in double precision,
// truncated toward zero; a length converts like a coordinate of its axis.
//
// Glossary
//   RealToInterfaceX/Y   x * ScreenWidth / RealScreenWidth (y with the heights)
//   InterfaceToRealX/Y   RealScreenWidth * x / ScreenWidth (y with the heights)
//   ScriptHexPos         "GetHexPos": the hex's centre in interface pixels; false (and 0, 0)
//                        without a map or for a hex off it
#pragma once

#include <cstdint>

class HexManager;

int RealToInterfaceX(int x);
int RealToInterfaceY(int y);
int InterfaceToRealX(int x);
int InterfaceToRealY(int y);

bool ScriptHexPos(const HexManager& hex, uint16_t hx, uint16_t hy, int& x, int& y);
