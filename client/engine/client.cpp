// The client's life: Init (data packs, window, built-in art, scripts), one frame of MainLoop in
// its order, Finish, and the handlers that load a map and add its critters.
#include "engine/client.h"

#include "drossmoor/view_fit.h"
#include "engine/command_line.h"
#include "engine/critter.h"
#include "engine/file_manager.h"
#include "engine/frame_limiter.h"
#include "engine/game_options.h"
#include "engine/local_session.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "engine/render/sprite_manager.h"
#include "engine/resource_manager.h"
#include "engine/script.h"

#include <SDL.h>

#include <vector>

// Brings the client up and down and runs its frames, with `initialised` guarding both ends: Init
// sets it once its required steps have succeeded, and Finish acts only while it is set. A map has
// to be loaded before its critters, since their art numbers index the list that the load leaves in
// currentMapArt. The player's own critter then centres the view and releases the zoom fit that the
// load left pending.
DAClient* Self = nullptr;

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
    if (!FileManager::InitDataFiles(GameOpt.DaDataPath))
        return false;
    if (!SprMngr.Init())
        return false;
    if (!LoadFrameArt())
        return false;
    if (!ReloadScripts())
        return false;
    initialised = true;
    WriteLog("Engine initialization complete.\n");
    // Comes last because the session feeds the map and critter handlers, which need the art and
    // window set up above. Its outcome does not change Init's result.
    std::string localMap = CommandLineWord(LocalMapSwitch);
    if (!localMap.empty())
        StartLocalSession(*this, localMap);
    return true;
}

void DAClient::Net_OnLoadMap(const MapData& map)
{
    WriteLog("Change map...\n");
    // Precedes the load so that the view is built at zoom 1.0; the fit itself waits for the
    // player's critter.
    ResetZoomForMapLoad(map.MapId);
    HexMngr.UnloadMap();
    currentMapArt = LoadMapArt(map.Art, mapArt);
    HexMngr.LoadMap(map, currentMapArt);
    HexMngr.FindSetCenter(map.Width / 2, map.Height / 2);
    WriteLog("Map<%u> loaded, %ux%u hexes.\n", map.MapId, map.Width, map.Height);
}

void DAClient::Net_OnAddCritter(const MapCritter& data)
{
    if (!HexMngr.IsMapLoaded())
        return;
    auto* crit = new CritterCl();
    crit->Id = data.Id;
    crit->HexX = data.X;
    crit->HexY = data.Y;
    crit->Dir = data.Dir;
    crit->Flags = data.Flags;
    crit->LookDistance = data.LookDistance;
    crit->WeaponRange = data.WeaponRange;
    crit->Group = data.Group;
    crit->Name = data.Name;
    // An art number past the list gives sprite 0: with three entries, 2 is the last valid number.
    crit->SprId = data.Art < currentMapArt.size() ? currentMapArt[data.Art] : 0;
    // The player's own and the other players carry an outline.
    crit->ContourType = crit->IsPlayer() ? CONTOUR_CUSTOM : CONTOUR_NONE;
    HexMngr.AddCritter(crit);
    if (crit->IsChosen()) {
        RebuildLookBorders = true;
        HexMngr.FindSetCenter(crit->HexX, crit->HexY);
        OnChosenCentred(HexMngr, crit->HexX, crit->HexY);
    }
}

bool DAClient::MainLoop()
{
    // Taken before the events, so the limiter's sleep accounts for the whole frame's work.
    const uint32_t frameStart = SDL_GetTicks();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            quitRequested = true;
        UpdateScrolling(event);
        HandleInputEvent(event);
    }
    // Checked only after the queue is drained; a frame with a quit request draws nothing.
    if (quitRequested)
        return false;
    ParseKeyboard();
    ParseMouse();
    if (HexMngr.IsMapLoaded())
        ScrollMap();
    NetOutput();
    if ((MainScreen == SCREEN_GAME && HexMngr.IsMapLoaded()) || MainScreen == SCREEN_GLOBAL_MAP)
        CrittersProcess();
    LMenuProcess(SDL_GetTicks());
    // A failed drawing also ends the loop; IsQuitRequested tells the two cases apart.
    if (!DrawFrame())
        return false;
    CountFrame(SDL_GetTicks());
    if (uint32_t sleep = FrameSleepMs(GameOpt.FixedFPS, GameOpt.VSync, SDL_GetTicks() - frameStart))
        SDL_Delay(sleep);
    return true;
}

// `GameOpt.FPS`: the frames of the last whole second.
void DAClient::CountFrame(uint32_t tick)
{
    // The first frame only starts the clock, so the rate counts intervals, one fewer than frames:
    // 61 frames over 1000 ms give 60. The closing frame is kept as the first of the next second.
    if (!fpsFrames++)
        fpsStart = tick;
    if (tick - fpsStart >= 1000) {
        GameOpt.FPS = (fpsFrames - 1) * 1000 / (tick - fpsStart);
        fpsFrames = 1;
        fpsStart = tick;
    }
}

// Users go before what they use: the map and the animation slots are dropped before the resource
// manager, and the sprite manager ends last. A second call, such as the destructor's, does
// nothing.
void DAClient::Finish()
{
    if (!initialised)
        return;
    HexMngr.UnloadMap();
    Script::Finish();
    clientModule = nullptr;
    mapArt.clear();
    currentMapArt.clear();
    Animations.clear();
    ResMngr.Finish();
    SprMngr.Finish();
    initialised = false;
}

