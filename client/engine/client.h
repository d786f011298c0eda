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
//   ClientVersion, ProtocolVersion  the numbers of the entry's "Starting DAvuzad" line
//
// The entry (engine/main.cpp): command-line text, log file, singleplayer set-up,
// LoadClientOptions, "Starting DAvuzad (version %04X-%02X)...\n", DAClient, Init, MainLoop.
#pragma once

#include <cstdint>

namespace AngelScript {
class CScriptArray;
}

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

    struct SScriptFunc {
        // "void SetUserConfig(string[]& keyValues)" (drossmoor/user_config.cpp)
        static void Global_SetUserConfig(AngelScript::CScriptArray& keyValues);
    };

private:
    bool LoadFrameArt();
    void DrawFrame();

    bool initialised = false;
    uint32_t backgroundTile = 0;
    uint32_t interfacePanel = 0;
    bool quitRequested = false;
};

// The one client of the process, set by the entry; null in tests that build no client.
extern DAClient* Self;
