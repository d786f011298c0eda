// A hex's place on the screen, in map pixels: the hex manager's current position of the hex plus
// the map's scroll offset (`ScrOx`, `ScrOy`); divided by `SpritesZoom` it gives real pixels.
// Everything drawn on a hex and every screen point handed out for one starts here, so the
// drawing and what scripts and plug-ins are told cannot drift apart.
//
// Glossary
//   HexScreenOrigin  the hex's top-left corner; false (x, y unchanged) without a view
//   HexScreenCentre  the hex's centre: half the hex width and half the hex height (not the row
//                    height) from the corner, halves cut toward zero
#pragma once

#include <cstdint>

class HexManager;

bool HexScreenOrigin(const HexManager& hex, uint16_t hx, uint16_t hy, int& x, int& y);
bool HexScreenCentre(const HexManager& hex, uint16_t hx, uint16_t hy, int& x, int& y);
