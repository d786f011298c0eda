// The client object of the engine and its entry contract.
//
// Glossary
//   DAClient                 the client: created by the entry after the options are read
//   DAClient::Init           data packs, sprite manager (window and GL), scripts; false makes the
//                            entry log "DAvuzad engine initialization fail.\n" and exit with -1
//   DAClient::MainLoop       one frame: event poll, then the frame's drawing, then the frame
//                            limiter's sleep (frame_limiter.h); false once the window was asked
//                            to close
//   DAClient::ReloadScripts  (re)starts the script host and registers the client's script
//                            functions (SScriptFunc) under their AngelScript declarations
//   DAClient::SScriptFunc    the client's script functions; product code defines some of them
//   DAClient::HexMngr        the hex map (engine/hex_manager.h)
//   DAClient::Net_OnLoadMap  the load-map handler: logs "Change map...\n", loads the map's art and
//                            hex field, builds the view on the map's middle
//   DAClient::Net_OnAddCritter  a critter enters the map; for the player's own the view is
//                            centred on it (find-and-set-centre), then the pending zoom fit runs
//   client scripts           data\scripts\client.lst names the script files of the module
//                            "client"; its reserved function "void start()" runs once it is
//                            built (client/docs/scripting.md)
//   ClientVersion, ProtocolVersion  the numbers of the entry's "Starting DAvuzad" line
//
// The entry (engine/main.cpp): command-line text, log file, singleplayer set-up,
// LoadClientOptions, "Starting DAvuzad (version %04X-%02X)...\n", DAClient, Init, MainLoop.
#pragma once

#include "hex_manager.h"
#include "map_art.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AngelScript {
class CScriptArray;
class asIScriptModule;
}  // namespace AngelScript

union SDL_Event;
struct MapCritter;
struct MapData;

constexpr uint16_t ClientVersion = 0x0107;
constexpr uint16_t ProtocolVersion = 0x0031;

class DAClient {
public:
    DAClient();
    ~DAClient();
    DAClient(const DAClient&) = delete;
    DAClient& operator=(const DAClient&) = delete;

    bool Init();
    bool MainLoop();
    bool ReloadScripts();
    void Finish();

    // The handlers a server's messages reach; the local session feeds them too.
    void Net_OnLoadMap(const MapData& map);
    void Net_OnAddCritter(const MapCritter& data);

    HexManager HexMngr;

    struct SScriptFunc {
        // "void SetUserConfig(string[]& keyValues)" (drossmoor/user_config.cpp)
        static void Global_SetUserConfig(AngelScript::CScriptArray& keyValues);
        // "void Log(const string&in text)"
        static void Global_Log(const std::string& text);
        // "bool SwitchShowHex()": the hex grid overlay on or off; true when now on
        static bool Global_SwitchShowHex();
        // "void ChangeZoom(int step)": the engine's zoom change (+1, -1, 0 back to 1.0)
        static void Global_ChangeZoom(int step);
    };

private:
    bool LoadFrameArt();
    bool LoadClientScripts();
    void RunReservedFunction(const char* declaration);
    void UpdateScrolling(const SDL_Event& event);
    void DrawFrame();

    bool initialised = false;
    uint32_t backgroundTile = 0;
    uint32_t interfacePanel = 0;
    bool quitRequested = false;
    bool mouseSeen = false;
    AngelScript::asIScriptModule* clientModule = nullptr;
    MapArtCache mapArt;
    std::vector<uint32_t> currentMapArt;
};

// The one client of the process, set by the entry; null in tests that build no client.
extern DAClient* Self;
