// A client in a game folder of the test's own, on a map with the player's critter and another,
// driven through its own frame loop: real X pointer moves (xdotool) and frames until a
// condition holds.
#pragma once

#include "../work_folder.h"
#include "drossmoor/options.h"
#include "drossmoor/real_mouse.h"
#include "engine/client.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/hex_manager.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "render_fixture.h"

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

// The map's art: its ground, the player's critter, the other critter.
constexpr uint32_t kGround = 0xFF406040;
constexpr uint32_t kChosenArt = 0xFFE0C040;
constexpr uint32_t kOtherArt = 0xFF4080E0;
constexpr uint16_t kChosenX = 40, kChosenY = 40;
constexpr uint16_t kOtherX = 44, kOtherY = 40;

class InputTest : public RenderTest {
protected:
    void OpenClient(Screen screen, bool withMap = true, const std::string& script = "")
    {
        CopyShippedFont();
        if (!script.empty()) {
            WriteTextFile("data/scripts/client.lst", "main.das\n");
            WriteTextFile("data/scripts/main.das", script);
        }
        ASSERT_TRUE(LogToFile("client.log"));
        Open(screen);
        GameOpt.FixedFPS = 0;
        ASSERT_TRUE(client.Init());
        client.Input.WalkStepTime = client.Input.RunStepTime = 0;
        SDL_RaiseWindow(SprMngr.MainWindow);
        if (withMap)
            LoadMap();
    }
    void TearDown() override
    {
        client.Finish();
        LogFinish();
        RenderTest::TearDown();
    }
    // `edit` changes the two critters' records before they enter.
    void LoadMap(const std::vector<MapItem>& items = {},
                 const std::function<void(MapCritter& chosen, MapCritter& other)>& edit = {})
    {
        MapData map;
        map.Items = items;
        map.MapId = 2;
        map.Width = map.Height = 80;
        map.Art = {"#FF406040", "#FFE0C040/24x44", "#FF4080E0/24x44"};
        for (uint16_t y = 0; y < map.Height; ++y)
            for (uint16_t x = 0; x < map.Width; ++x)
                map.Tiles.push_back(MapTile{x, y, 0, 0, false, 0, 0});
        client.Net_OnLoadMap(map);
        MapCritter chosen;
        chosen.Id = 1;
        chosen.X = kChosenX;
        chosen.Y = kChosenY;
        chosen.Flags = FCRIT_CHOSEN | FCRIT_PLAYER;
        chosen.Art = 1;
        chosen.Name = "Player";
        MapCritter other = chosen;
        other.Id = 2;
        other.X = kOtherX;
        other.Y = kOtherY;
        other.Flags = 0;
        other.Art = 2;
        other.Name = "Guard";
        if (edit)
            edit(chosen, other);
        client.Net_OnAddCritter(chosen);
        client.Net_OnAddCritter(other);
    }
    // The real pixel at the centre of a hex as the map pass draws it.
    void HexCentre(uint16_t hx, uint16_t hy, int& x, int& y)
    {
        x = y = 0;  // what a caller reads when the assertion below ends the helper
        int mx = 0, my = 0;
        ASSERT_TRUE(client.HexMngr.GetHexCurrentPosition(hx, hy, mx, my));
        x = static_cast<int>((mx + client.HexMngr.ScrOx + GameOpt.MapHexWidth / 2) /
                             GameOpt.SpritesZoom);
        y = static_cast<int>((my + client.HexMngr.ScrOy + GameOpt.MapHexHeight / 2) /
                             GameOpt.SpritesZoom);
    }
    // A real point on a critter's picture (24 x 44 standing on its hex centre).
    void OnCritter(uint16_t hx, uint16_t hy, int& x, int& y)
    {
        HexCentre(hx, hy, x, y);
        y -= static_cast<int>(20 / GameOpt.SpritesZoom);
    }
    // Both positions as ParseMouse would set them with the device at real (x, y).
    void PointAt(int x, int y) { SetMouseFromDevice(x, y, RealScreenWidth, RealScreenHeight); }
    static bool Xdo(const std::string& args)
    {
#if defined(_WIN32)
        // Wine starts the host's xdotool (an ELF program) through CreateProcessW but does not
        // report its exit status: started is all it tells; the frames then show the effect.
        std::wstring commandLine(L"xdotool " + std::wstring(args.begin(), args.end()));
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(L"Z:\\usr\\bin\\xdotool", commandLine.data(), nullptr, nullptr, FALSE,
                            0, nullptr, nullptr, &startup, &process))
            return false;
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
#else
        return std::system(("xdotool " + args + " >/dev/null").c_str()) == 0;
#endif
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(client.MainLoop());
    }
    // Frames until the condition holds; false after ten seconds of frames.
    template <typename Condition>
    bool FramesUntil(Condition done)
    {
        for (uint32_t start = SDL_GetTicks(); SDL_GetTicks() - start < 10000;) {
            if (!client.MainLoop())
                return false;
            if (done())
                return true;
        }
        return false;
    }
    // Moves the X pointer to real (x, y) of the window and lets the client see it.
    bool MoveRealPointer(int x, int y)
    {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(SprMngr.MainWindow, &wx, &wy);
        if (!Xdo("mousemove " + std::to_string(wx + x) + " " + std::to_string(wy + y)))
            return false;
        return FramesUntil([&] { return RealMouseX == x && RealMouseY == y; });
    }
    CritterCl* Chosen()
    {
        return client.HexMngr.GetChosen();
    }

    ScopedWorkFolder folder;
    DAClient client;
};
