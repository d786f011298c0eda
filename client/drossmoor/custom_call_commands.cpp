/*
 * Answers script commands about the graphics mode and display modes, and moves the hex cursor to
 * the real mouse position.
 */
#include "drossmoor/custom_call_commands.h"

#include "engine/hex_manager.h"
#include "drossmoor/options.h"
#include "drossmoor/real_mouse.h"

#include <cstdio>

namespace {

// Scripts received the list in a fixed buffer of 4096 characters; the limit stays.
constexpr size_t resolutionsLimit = 4095;

}  // namespace

std::string GraphicsModeText()
{
    return DrossmoorGraphics ? "1" : "0";
}

std::string ResolutionsText(const std::vector<Platform::DisplayMode>& modes)
{
    std::string text;
    for (const Platform::DisplayMode& mode : modes) {
        // Two ints of at most 11 characters, two separators and the terminator need 24 bytes, so
        // 32 always suffice.
        char entry[32];
        std::snprintf(entry, sizeof(entry), "%d:%d;", mode.width, mode.height);
        text += entry;
        // The cut is by characters, so the last entry may be incomplete.
        if (text.size() >= resolutionsLimit) {
            text.resize(resolutionsLimit);
            break;
        }
    }
    return text;
}

void HexCursorToRealMouse(HexManager& hex, bool ctrl)
{
    if (hex.IsMapLoaded())
        hex.SetCursorPos(RealMouseX, RealMouseY, ctrl, true);
}
