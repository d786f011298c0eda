/*
 * Starts the sprite manager at a chosen window size, makes small test sprites and reads the
 * composed frame back as rows from the top. Open comes first: it fills the global options before
 * SprMngr.Init and sets frameWidth, by which At indexes the pixels that FramePixels returns.
 * TearDown then finishes the manager and puts GameOpt back to its defaults.
 */
#include "render_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "drossmoor/options.h"
#include "engine/game_options.h"
#include "engine/log.h"

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void CopyShippedFont()
{
    std::filesystem::create_directories("data/fonts");
    // copy_file throws when the target exists, so this works once per game folder.
    std::filesystem::copy_file(kShippedFont, "data/fonts/DejaVuSans.ttf");
}

void RenderTest::Open(Screen screen, bool linearArt, bool fullScreen)
{
    RealScreenWidth = screen.realWidth;
    RealScreenHeight = screen.realHeight;
    UiScale = screen.uiScale;
    // The interface size, rounded down: 1920 real pixels at scale 150 give 1280.
    GameOpt.ScreenWidth = screen.realWidth * 100 / screen.uiScale;
    GameOpt.ScreenHeight = screen.realHeight * 100 / screen.uiScale;
    GameOpt.SpritesFiltering = linearArt;
    GameOpt.FullScr = fullScreen;
    LogToDebugOutput(true);
    frameWidth = RealScreenWidth;
    ASSERT_TRUE(SprMngr.Init());
}

void RenderTest::TearDown()
{
    SprMngr.Finish();
    GameOpt = GameOptions();
}

uint32_t RenderTest::SolidSprite(int w, int h, uint32_t color)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, color);
    return SprMngr.LoadSpriteFromPixels(w, h, pixels.data());
}

uint32_t RenderTest::CheckerSprite(int w, int h, uint32_t a, uint32_t b)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            pixels[static_cast<size_t>(y) * w + x] = (x + y) % 2 ? b : a;
    return SprMngr.LoadSpriteFromPixels(w, h, pixels.data());
}

std::vector<uint32_t> RenderTest::FramePixels()
{
    // Read without a flush: what the queue still holds must not show.
    Texture* tex = SprMngr.rtMain.TargetTexture.get();
    if (!tex) {
        ADD_FAILURE() << "no frame to read";
        return std::vector<uint32_t>(static_cast<size_t>(frameWidth), 0);
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(tex->Width) * tex->Height);
    glBindFramebuffer(GL_FRAMEBUFFER, SprMngr.rtMain.FBO);
    glReadPixels(0, 0, tex->Width, tex->Height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    RenderTarget* top = SprMngr.CurrentRenderTarget();
    // Binds the manager's current target again, or framebuffer 0 when it has none, so that later
    // draws do not land in rtMain.
    glBindFramebuffer(GL_FRAMEBUFFER, top ? top->FBO : 0);
    std::vector<uint32_t> topFirst(pixels.size());
    // OpenGL returns the bottom row first: in a frame 3 rows high, row 0 comes from row 2.
    for (int y = 0; y < tex->Height; y++)
        std::copy_n(pixels.begin() + static_cast<size_t>(tex->Height - 1 - y) * tex->Width,
                    tex->Width, topFirst.begin() + static_cast<size_t>(y) * tex->Width);
    return topFirst;
}

uint32_t RenderTest::At(const std::vector<uint32_t>& pixels, int x, int y) const
{
    return pixels.at(static_cast<size_t>(y) * frameWidth + x);
}

Rect RenderTest::Extent(const std::vector<uint32_t>& pixels, int width, uint32_t color) const
{
    // Starts inside out, so the first match sets all four edges. R and B are exclusive: one pixel
    // at (3, 2) gives {3, 2, 4, 3}.
    Rect r{width, static_cast<int>(pixels.size() / width), -1, -1};
    for (size_t i = 0; i < pixels.size(); i++) {
        if (pixels[i] != color)
            continue;
        int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        r.L = std::min(r.L, x);
        r.T = std::min(r.T, y);
        r.R = std::max(r.R, x + 1);
        r.B = std::max(r.B, y + 1);
    }
    if (r.R < 0)
        r = Rect{};
    return r;
}
