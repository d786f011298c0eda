#include "client.h"

#include "file_manager.h"
#include "frame_limiter.h"
#include "game_options.h"
#include "log.h"
#include "paths.h"
#include "render/sprite_manager.h"
#include "script.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

DAClient* Self = nullptr;

namespace {

constexpr int tileSize = 64;
constexpr int panelWidth = 160;
constexpr int panelHeight = 90;
// Shipped in the client's data (data\\fonts\\), loose or in a data pack.
constexpr char fontFile[] = "DejaVuSans.ttf";

struct ScriptBinding {
    const char* declaration;
    void (*function)();
};

}  // namespace

DAClient::DAClient() = default;

DAClient::~DAClient()
{
    Finish();
}

bool DAClient::Init()
{
    if (initialised)
        return true;
    WriteLog("Engine initialization...\n");
    FileManager::InitDataFiles(GameOpt.DaDataPath);
    if (!SprMngr.Init())
        return false;
    if (!LoadFrameArt())
        return false;
    if (!ReloadScripts())
        return false;
    initialised = true;
    WriteLog("Engine initialization complete.\n");
    return true;
}

bool DAClient::ReloadScripts()
{
    WriteLog("Load scripts...\n");
    Script::Finish();
    if (!Script::Init())
        return false;
    // Compiled scripts and plug-ins of the client come from the cache folder.
    Script::SetScriptPathType(PT_CACHE);

    const ScriptBinding bindings[] = {
        {"void SetUserConfig(string[]& keyValues)",
         reinterpret_cast<void (*)()>(&SScriptFunc::Global_SetUserConfig)},
    };
    int errors = 0;
    for (const ScriptBinding& binding : bindings)
        if (!Script::RegisterGlobalFunction(binding.declaration, binding.function))
            ++errors;
    if (errors) {
        WriteLog("Bind fail, errors<%d>.\n", errors);
        return false;
    }
    WriteLog("Load scripts complete.\n");
    return true;
}

bool DAClient::MainLoop()
{
    const uint32_t frameStart = SDL_GetTicks();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT)
            quitRequested = true;
    if (quitRequested)
        return false;
    DrawFrame();
    if (uint32_t sleep = FrameSleepMs(GameOpt.FixedFPS, GameOpt.VSync, SDL_GetTicks() - frameStart))
        SDL_Delay(sleep);
    return true;
}

void DAClient::Finish()
{
    if (!initialised)
        return;
    Script::Finish();
    SprMngr.Finish();
    initialised = false;
}

// The frame art is drawn, not loaded: a tile for the real-size background and an interface
// panel whose one-pixel checkerboard shows how interface pixels reach the screen.
bool DAClient::LoadFrameArt()
{
    std::vector<uint32_t> tile(tileSize * tileSize);
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            bool grid = x == 0 || y == 0;
            bool dark = (x / 32 + y / 32) % 2 == 0;
            tile[y * tileSize + x] = grid ? 0xFF5A6E82 : dark ? 0xFF1E2A36 : 0xFF26333F;
        }
    backgroundTile = SprMngr.LoadSpriteFromPixels(tileSize, tileSize, tile.data());

    std::vector<uint32_t> panel(panelWidth * panelHeight);
    for (int y = 0; y < panelHeight; ++y)
        for (int x = 0; x < panelWidth; ++x) {
            bool border = x < 2 || y < 2 || x >= panelWidth - 2 || y >= panelHeight - 2;
            bool checker = x >= 8 && x < 40 && y >= 8 && y < 40;
            uint32_t fill = 0xE0403020;
            if (checker)
                fill = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
            panel[y * panelWidth + x] = border ? 0xFFD8B060 : fill;
        }
    interfacePanel = SprMngr.LoadSpriteFromPixels(panelWidth, panelHeight, panel.data());

    FileManager font;
    if (!SprMngr.GetFont(0) && !(font.LoadFile(fontFile, PT_FONTS) &&
                                 SprMngr.LoadFontTTF(0, fontFile, font.GetData(), 11)))
        WriteLog("Font<%s%s> not loaded, the frame shows no text.\n", GetPathTypeFolder(PT_FONTS),
                 fontFile);
    return backgroundTile && interfacePanel;
}

void DAClient::DrawFrame()
{
    if (!SprMngr.BeginScene(0xFF000000))
        return;

    // The background is map art: real pixels, one tile texel per window pixel.
    SprMngr.SetUiMode(false);
    for (int y = 0; y < SprMngr.GetDrawHeight(); y += tileSize)
        for (int x = 0; x < SprMngr.GetDrawWidth(); x += tileSize)
            SprMngr.DrawSprite(backgroundTile, x, y);
    SprMngr.SetUiMode(true);

    SprMngr.DrawSprite(interfacePanel, 10, 10);
    char text[256];
    std::snprintf(text, sizeof(text), "Interface %dx%d", GameOpt.ScreenWidth, GameOpt.ScreenHeight);
    SprMngr.DrawStr(Rect{52, 16, 10 + panelWidth - 4, 10 + panelHeight - 4}, text, 0, 0xFFFFFFFF,
                    0);
    SprMngr.EndScene();
}
