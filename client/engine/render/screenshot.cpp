#include "render/sprite_manager.h"

#include <SDL.h>

#include "command_line.h"
#include "log.h"
#include "render/png_writer.h"

bool SpriteManager::SaveScreenshot(const std::string& hostPath)
{
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!ReadWindowPixels(pixels, w, h) || !SavePng(hostPath, w, h, pixels)) {
        WriteLogF("SpriteManager::SaveScreenshot", " - Screenshot not saved, file<%s>.\n",
                  hostPath.c_str());
        return false;
    }
    WriteLog("Screenshot saved, file<%s>, window<%dx%d>, title<%s>.\n", hostPath.c_str(), w, h,
             SDL_GetWindowTitle(MainWindow));
    return true;
}
