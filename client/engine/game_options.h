// The engine's game-options block: one process-wide instance, `GameOpt`.
//
// Glossary
//   GameOptions  the block's type; every field carries the engine's default before the entry runs
//   GameOpt      the one instance (engine/game_options.cpp); single-threaded, written at start-up
//
// Field names are the names the engine's script interface registers with a "__" prefix
// ("uint __TextDelay" is `TextDelay`); a new field needs its row in the table of
// drossmoor/script_options.cpp, which registers and documents every one. Sizes:
// `ScreenWidth`/`ScreenHeight` are interface pixels; the real (window) size is the product's
// `RealScreenWidth`/`RealScreenHeight` (drossmoor/options.h).
#pragma once

#include <cstdint>
#include <string>

struct GameOptions {
    // Read by the client options (drossmoor/options.cpp), in the order they are read.
    bool OpenGLDebug = false;
    bool AssimpLogging = false;
    bool FullScr = false;
    bool VSync = false;
    int Light = 20;
    uint32_t ScrollDelay = 10;
    int ScrollStep = 12;
    uint32_t TextDelay = 3000;
    uint32_t DamageHitDelay = 0;
    int ScreenWidth = 800;
    int ScreenHeight = 600;
    bool SpritesFiltering = false;
    int MultiSampling = 0;
    bool AlwaysOnTop = false;
    int FlushVal = 50;
    int BaseTex = 1024;
    int FixedFPS = 100;
    bool MsgboxInvert = false;
    bool MessNotify = true;
    bool SoundNotify = false;
    uint32_t Port = 4000;
    uint32_t ProxyType = 0;
    uint32_t ProxyPort = 8080;
    bool AlwaysRun = false;
    uint8_t DefaultCombatMode = 0;
    int IndicatorType = 0;
    uint32_t DoubleClickTime = 0;
    int CombatMessagesType = 0;
    uint32_t Animation3dFPS = 10;
    uint32_t Animation3dSmoothTime = 0;
    bool HelpInfo = false;            // presence switch "-HelpInfo"
    bool DebugInfo = false;           // presence switch "-DebugInfo"
    bool DebugNet = false;            // presence switch "-DebugNet"
    bool DebugSprites = false;        // presence switch "-DebugSprites"
    std::string DaDataPath = "data";  // normalised engine path, no trailing backslash
    std::string Host = "localhost";
    std::string ProxyHost = "localhost";
    std::string ProxyUser;
    std::string ProxyPass;
    std::string Name;
    std::string KeyboardRemap;
    std::string Language = "russ";  // the language pack in use

    // What the information panel shows (engine/info_panel.cpp).
    uint32_t Ping = 0;  // ms, to the game server
    uint32_t FPS = 0;   // frames drawn in the last whole second
    uint8_t SoundVolume = 100;
    uint8_t MusicVolume = 100;

    // Interface-pixel mouse position and the map view; the options do not read these.
    int MouseX = 0;
    int MouseY = 0;
    float SpritesZoom = 1.0f;
    float SpritesZoomMin = 0.1f;
    float SpritesZoomMax = 10.0f;

    // Input (engine/client_input.cpp).
    bool DisableKeyboardEvents = false;  // keys reach only the scripts
    bool DisableMouseEvents = false;     // presses reach only the scripts
    bool DisableLMenu = false;           // no pop-up menu
    bool HideCursor = false;
    bool NoobCursor = false;             // the hex cursor follows the mouse for every cursor
    uint32_t AlwaysRunMoveDist = 1;      // AlwaysRun runs only walks longer than this
    bool ShowPlayerNames = true;         // names over players' critters
    bool ShowNpcNames = false;           // names over the others
    bool ShowCritId = false;

    // The hex map (engine/hex_manager.h): geometry, scrolling, what the map pass shows.
    bool MapHexagonal = true;  // false: square cells with eight directions
    int MapHexWidth = 32;      // map pixels
    int MapHexHeight = 16;
    int MapHexLineHeight = 12;  // vertical distance between rows
    bool ScrollCheck = true;    // keep the view inside the map's scroll blockers
    bool MouseScroll = true;    // the window edge scrolls the map
    bool ScrollKeybLeft = false;
    bool ScrollKeybRight = false;
    bool ScrollKeybUp = false;
    bool ScrollKeybDown = false;
    bool ScrollMouseLeft = false;
    bool ScrollMouseRight = false;
    bool ScrollMouseUp = false;
    bool ScrollMouseDown = false;
    bool ShowTile = true;
    bool ShowRoof = true;
    bool ShowItem = true;
    bool ShowCrit = true;
    // Appended, so the fields before it keep their places in the plug-ins' layout.
    bool ShowGroups = true;  // marks under the critters of the player's group
};

extern GameOptions GameOpt;
