// Screenshots come from the frame the client composes, through GL, in bands of rows: between
// frames the main target holds exactly what the window shows (the end of the frame copies it
// 1:1), whatever part of the window the screen shows, and no buffer of the screen's size is
// made (a 32-bit client at 7680 x 4320 has no room for several).
#include "engine/render/sprite_manager.h"

#include <algorithm>

#include <SDL.h>

#include "engine/log.h"
#include "engine/render/png_writer.h"

namespace {

// Rows per band: about 4 MB of pixels at any width.
int BandRows(int width)
{
    return std::max(1, (4 << 20) / (width * 4));
}

}  // namespace

bool SpriteManager::ReadRenderTargetRows(RenderTarget& rt, int top, int rows,
                                         std::vector<uint32_t>& out)
{
    Texture* tex = rt.TargetTexture.get();
    if (!isInit || !tex || tex->Samples || top < 0 || rows <= 0 || top + rows > tex->Height)
        return false;
    Flush();
    const int w = tex->Width;
    out.resize(static_cast<size_t>(w) * rows);
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, rt.FBO);
    // Frame-buffer rows run bottom up: the band's first row is the highest one read.
    glReadPixels(0, tex->Height - top - rows, w, rows, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    RenderTarget* current = CurrentRenderTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, current ? current->FBO : 0);
    for (int y = 0; y < rows / 2; y++)
        std::swap_ranges(out.begin() + static_cast<size_t>(y) * w,
                         out.begin() + static_cast<size_t>(y + 1) * w,
                         out.begin() + static_cast<size_t>(rows - 1 - y) * w);
    return glGetError() == GL_NO_ERROR;
}

bool SpriteManager::SaveScreenshot(const std::string& hostPath)
{
    Texture* frame = rtMain.TargetTexture.get();
    const int w = frame ? frame->Width : 0;
    const int h = frame ? frame->Height : 0;
    PngFileWriter png;
    bool saved = isInit && png.Open(hostPath, w, h);
    std::vector<uint32_t> band;
    for (int top = 0; saved && top < h; top += BandRows(w)) {
        const int rows = std::min(BandRows(w), h - top);
        saved =
            ReadRenderTargetRows(rtMain, top, rows, band) && png.WriteRows(band.data(), rows, true);
    }
    saved = png.Finish() && saved;
    if (!saved) {
        WriteLogF("SpriteManager::SaveScreenshot", " - Screenshot not saved, file<%s>.\n",
                  hostPath.c_str());
        return false;
    }
    WriteLog("Screenshot saved, file<%s>, window<%dx%d>, title<%s>.\n", hostPath.c_str(), w, h,
             SDL_GetWindowTitle(MainWindow));
    return true;
}
