// The product's commands of the script function "CustomCall" (engine/custom_call.cpp holds the
// function and the engine's commands).
//
// Glossary
//   GraphicsModeText     "GetDrossmoorGraphics": "1" for the remastered art, "0" for the classic
//   ResolutionsText      "GetAllResolutions": "width:height;" per display mode in the system's
//                        order, nothing sorted or merged, cut at 4095 characters
//   HexCursorToRealMouse "SetCursorPos": the hex cursor under the mouse's real-pixel position
//                        (the map works in real pixels), forced; nothing without a map
#pragma once

#include "platform/platform.h"

#include <string>

class HexManager;
#include <vector>

std::string GraphicsModeText();
std::string ResolutionsText(const std::vector<Platform::DisplayMode>& modes);
void HexCursorToRealMouse(HexManager& hex, bool ctrl);
