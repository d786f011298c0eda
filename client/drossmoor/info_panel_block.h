// The product's block of the information panel, drawn by the engine's DrawInfoPanel while the
// help information is on and the player is in the game.
//
// Glossary
//   InfoPanelText   name, motto, edition, client version, ping, frame rate with its limit,
//                   traffic (the total wraps at 32 bits) and volumes, from `GameOpt` and the
//                   client's byte counters
//   DrawInfoPanelBlock  the text at (10, 10) to the interface's corner, interface pixels,
//                   colour 0xFFFFF800 under its own grey tag, font 8
#pragma once

#include <cstdint>
#include <string>

constexpr int InfoPanelFont = 8;

std::string InfoPanelText(uint32_t bytesSend, uint32_t bytesReceive);
void DrawInfoPanelBlock(uint32_t bytesSend, uint32_t bytesReceive);
