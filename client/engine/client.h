// The client object of the engine and its entry contract.
//
// Glossary
//   DAClient                 the client: created by the entry after the options are read
//   DAClient::Init           data packs, sprite manager (window and GL), built-in art, scripts;
//                            false makes the entry log "DAvuzad engine initialization fail.\n"
//                            and exit with -1
//   DAClient::MainLoop       one frame: event poll, keyboard, mouse, scrolling, network,
//                            critters, pop-up menu, then the frame's drawing, then the frame
//                            limiter's sleep (frame_limiter.h); false once the window was asked
//                            to close
//   DAClient::ReloadScripts  (re)starts the script host, registers the script types and the
//                            client's script functions (SScriptFunc) from one table under their
//                            AngelScript declarations, and loads the client scripts
//   client scripts           data\scripts\client.lst names the script files of the module
//                            "client"; its reserved function "void start()" runs once it is
//                            built (client/docs/scripting.md)
//   DAClient::HexMngr        the hex map (engine/hex_manager.h); a hex's place on screen comes
//                            from engine/hex_screen.h
//   DAClient::Net_OnLoadMap  the load-map handler: logs "Change map...\n", loads the map's art
//                            and hex field, builds the view on the map's middle
//   DAClient::Net_OnAddCritter  a critter enters the map; for the player's own the view is
//                            centred on it (find-and-set-centre), then the pending zoom fit runs
//   "CustomCall"             one script function for the commands without one of their own
//   network                  `Bout`, the outgoing buffer, leaves through the transport (a TCP
//                            connection to the game server, NetConnect) on each frame's
//                            NetOutput, counted in `BytesSend`; without a connection it waits
//   client animations        slots of frame sets from the resource manager with their current
//                            frame; slot 0 stays empty
//   ClientVersion, ProtocolVersion  the numbers of the entry's "Starting DAvuzad" line
//
// Index: the member groups below, in this order, and the files that hold them (engine/)
//   life and frame order     client.cpp: Init, MainLoop, Finish, Net_OnLoadMap, Net_OnAddCritter
//   scripts and script API   client_scripts.cpp: ReloadScripts, the binding table, SScriptFunc
//   custom calls             custom_call.cpp (the product's commands: drossmoor/)
//   network                  net.cpp: NetConnect, NetDisconnect, TryExit, NetOutput,
//                            Net_SendRunScript
//   input and scrolling      client_input.cpp: events, keyboard, mouse, map presses, walk,
//                            the arrow keys and the window's edge
//   frame drawing            client_frame.cpp: the passes, the map pass with names and timed
//                            texts, GetNameTextInfo, the cursor and hit chance, save picture
//   message box              client_message_box.cpp
//   pop-up menu              client_popup_menu.cpp
//   what the chosen sees     client_look.cpp: borders, group marks, look texts
//   screen effects           client_screen_effects.cpp: shake, fades, videos
//   built-in art             client_builtin_art.cpp: tile, panels, cursors, marks, fonts
//   information panel        info_panel.cpp (the product's block: drossmoor/info_panel_block.h)
//   interface animations     client_animations.cpp
//
// The entry (engine/main.cpp): command-line text, log file, singleplayer set-up,
// LoadClientOptions, "Starting DAvuzad (version %04X-%02X)...\n", DAClient, Init, MainLoop.
#pragma once

#include "engine/hex_manager.h"
#include "engine/images/frame_set.h"
#include "engine/input_state.h"
#include "engine/map_art.h"
#include "engine/net_buffer.h"
#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AngelScript {
class CScriptArray;
class asIScriptModule;
}  // namespace AngelScript

class ScriptString;
union SDL_Event;
struct MapCritter;
struct MapData;

constexpr uint16_t ClientVersion = 1080;  // shown as 0438
constexpr uint16_t ProtocolVersion = 0x0031;

class DAClient {
public:
    DAClient();
    ~DAClient();
    DAClient(const DAClient&) = delete;
    DAClient& operator=(const DAClient&) = delete;

    // Life and frame order (client.cpp).
    bool Init();
    bool MainLoop();
    void Finish();
    bool IsQuitRequested() const { return quitRequested; }
    // The handlers a server's messages reach; the local session feeds them too.
    void Net_OnLoadMap(const MapData& map);
    void Net_OnAddCritter(const MapCritter& data);
    HexManager HexMngr;
    int MainScreen = SCREEN_GAME;
    int ActiveScreen = 0;  // the interface screen on top; 0: none
    int GetActiveScreen() const { return ActiveScreen; }

    // Scripts and their API (client_scripts.cpp).
    bool ReloadScripts();
    // The client's script functions, registered under their declarations from the one table
    // in client_scripts.cpp, which holds their bodies (Global_SetUserConfig's is the product's:
    // drossmoor/user_config.cpp).
    struct SScriptFunc {
        static void Global_SetUserConfig(AngelScript::CScriptArray& keyValues);
        static void Global_Log(const ScriptString& text);
        static ScriptString* Global_CustomCall(const ScriptString& command,
                                               const ScriptString& separator);
        static void Global_GetTextInfo(const ScriptString& text, int w, int h, int font,
                                       int flags, int& tw, int& th, int& lines);
        static void Global_RunServerScript(const ScriptString& funcName, int p0, int p1, int p2,
                                           const ScriptString* p3,
                                           const AngelScript::CScriptArray* p4);
        static void Global_RunServerScriptUnsafe(const ScriptString& funcName, int p0, int p1,
                                                 int p2, const ScriptString* p3,
                                                 const AngelScript::CScriptArray* p4);
        static int Global_GetCurrentCursor();
        static void Global_ChangeCursor(int cursor);
        static void Global_MouseClick(int x, int y, int button, int cursor);
        static void Global_QuakeScreen(uint32_t noise, uint32_t ms);
        static void Global_FlushScreen(uint32_t fromColor, uint32_t toColor, uint32_t ms);
        // The map's functions: screen points in interface pixels.
        static bool Global_GetHexPos(uint16_t hx, uint16_t hy, int& x, int& y);
        static ItemCl* Global_GetMonitorItem(int x, int y, bool ignoreInterface);
        static CritterCl* Global_GetMonitorCritter(int x, int y, bool ignoreInterface);
        static bool Global_GetMonitorHex(int x, int y, uint16_t& hx, uint16_t& hy,
                                         bool ignoreInterface);
        static CritterCl* Global_GetChosen();
        static CritterCl* Global_GetCritter(uint32_t id);
        static void Crit_GetNameTextInfo(CritterCl* crit, bool& nameVisible, int& x, int& y,
                                         int& w, int& h, int& lines);
    };

    // What the custom calls and the help texts reach (custom_call.cpp and the files named).
    std::string Password;     // of the current login, as typed; never logged
    bool IntVisible = true;   // the main interface is shown
    bool IntAddMess = false;  // the additional message window is shown
    bool DrawLookBorders = false;
    bool DrawShootBorders = false;
    bool RebuildLookBorders = false;  // the borders are rebuilt before they are drawn next
    bool SingleplayerPause = false;
    // What the window shows as a PNG file in the game folder; false without a window.
    bool SaveScreenshot();

    // The network (net.cpp): opens the transport to the game server; IsConnected while it
    // stands.
    bool NetConnect(const std::string& host, uint16_t port);
    void NetDisconnect();
    // Escape's step: in the game it disconnects, elsewhere it asks the client to close.
    void TryExit();
    void NetOutput();
    // `p3` may be null (no text), `p4` too (no values). False, logged and nothing written when
    // the name, the text or the values do not fit the message's 16-bit lengths.
    bool Net_SendRunScript(bool unsafe, const char* funcName, int p0, int p1, int p2,
                           const char* p3, const uint32_t* p4, size_t count);
    BufferManager Bout;
    bool IsConnected = false;
    uint32_t BytesSend = 0;     // to the game server, since the client started
    uint32_t BytesReceive = 0;  // from the game server

    // Input (client_input.cpp): the event poll's part, then once per frame the keyboard, the
    // mouse and the critters. Positions: drossmoor/real_mouse.h.
    void HandleInputEvent(const SDL_Event& event);
    void ParseKeyboard();
    void ParseMouse();
    void SetMousePosition(int x, int y);
    void CrittersProcess();
    // Map lookups under the cursor; the interface test reads the interface position.
    bool FindCursorHex(uint16_t& hx, uint16_t& hy, bool ignoreInterface);
    bool IsCurInInterface() const;
    void MapLeftPress();
    // The move of the move cursor: a walk (or run) of the chosen critter to the hex under the
    // cursor; false when there is no such hex or no path to it.
    bool MoveToCursorHex(CritterCl& chosen, uint32_t now);
    InputState Input;
    // Interface panels in interface pixels; a point covers a panel on an opaque pixel of its
    // picture.
    struct Panel {
        int X = 0, Y = 0, W = 0, H = 0;
        uint32_t SprId = 0;
        bool Covers(int x, int y) const;
    };
    Panel MainPanel, AddMessPanel;

    // The frame's drawing (client_frame.cpp): the passes in order; false only when the scene
    // could not begin.
    bool DrawFrame();
    void DrawIfaceLayer(int layer);
    void DrawGlobalMap();
    void DrawMapPass();
    void DrawMouseCursor();
    // The critter's name text over its head in real pixels, as the map pass draws it; false
    // when no name is shown.
    bool GetNameTextInfo(const CritterCl& crit, int& x, int& y, int& w, int& h, int& lines);
    // A text over a hex for `ms` milliseconds, fading out.
    void AddTimedText(uint16_t hx, uint16_t hy, const std::string& text, uint32_t color,
                      uint32_t ms);
    // The engine's shot trace: a straight walk of hexes free of other critters, within `dist`.
    bool TraceShot(uint16_t fromX, uint16_t fromY, uint16_t toX, uint16_t toY, int dist);
    int ScriptGetHitProc(CritterCl* target);
    // The save-game picture: asked for by the save screen, taken during the next frame.
    void SaveLoadShowDraft() { saveDraftRequested = true; }
    void SaveLoadFillDraft();
    std::vector<uint32_t> SaveDraftPixels;  // rows top first, real size
    int SaveDraftWidth = 0, SaveDraftHeight = 0;

    // The game message box (client_message_box.cpp): its lines and, after MessBoxLayout, its
    // place in interface pixels.
    std::vector<std::string> MessBox;
    int MessBoxX = 0, MessBoxY = 0, MessBoxW = 0, MessBoxH = 0;
    void AddMess(const std::string& text);
    void MessBoxLayout();
    void DrawMessageBox();
    // The mouse lies on the map screen's message box; `lowerHalf` tells which half.
    bool CursorOverMessBox(bool& lowerHalf);
    // The message box as a text file in the game folder; false when it cannot be written.
    bool SaveLogFile();

    // The pop-up menu (client_popup_menu.cpp): the target under the cursor, the per-frame wait
    // and look, and its drawing.
    void LMenuFindTarget();
    void LMenuProcess(uint32_t tick);
    void LMenuDraw();
    // Moves the pop-up menu inside the interface screen; true when it had to move.
    bool LMenuKeepOnScreen();

    // What the chosen critter sees (client_look.cpp): the look and shoot borders, the marks
    // under its group, and the message box's texts for a critter or an item looked at.
    void DrawBorders();
    void DrawGroupMark(const CritterCl& crit);
    // A hex-sized picture on a hex, in map pixels; false when the hex is out of view.
    bool DrawOnHex(uint32_t sprId, uint16_t hx, uint16_t hy);
    std::string FmtCritLook(const CritterCl& crit) const;
    std::string FmtItemLook(const ItemCl& item) const;

    // Screen effects (client_screen_effects.cpp): the scripts' shake of the map's scroll offset
    // and fade over the whole interface; videos, each a list of pictures shown for a time,
    // played in turn.
    void QuakeScreen(uint32_t noise, uint32_t ms);
    void FlushScreen(uint32_t fromColor, uint32_t toColor, uint32_t ms);
    struct VideoFrame {
        uint32_t SprId;
        uint32_t Ms;
    };
    void PlayVideo(const std::vector<VideoFrame>& frames, bool canStop);
    void RenderVideo();
    bool IsVideoPlaying() const { return !videoQueue.empty(); }

    // Built-in art (client_builtin_art.cpp): the picture of a cursor; 0 for another number.
    uint32_t CursorPicture(int cursor) const;

    // The information panel (info_panel.cpp): the help and debug texts over the frame, in
    // interface pixels, with the product's block.
    void DrawInfoPanel();

    // Interface animations (client_animations.cpp).
    struct IfaceAnim {
        AnyFrames* Frames = nullptr;
        uint16_t CurSpr = 0;
        int ResType = 0;
    };
    // The slot of the animation (its first free one), 0 when it cannot be loaded.
    uint32_t AnimLoad(uint32_t nameHash, int resType);
    void AnimFree(uint32_t index);
    // The sprite id of the current frame; 0 for an index out of range or an empty slot.
    uint32_t AnimGetCurSpr(uint32_t index) const;
    std::vector<std::unique_ptr<IfaceAnim>> Animations;

private:
    // Life and frame order (client.cpp).
    void CountFrame(uint32_t tick);
    bool initialised = false;
    bool quitRequested = false;
    uint32_t fpsFrames = 0;
    uint32_t fpsStart = 0;
    MapArtCache mapArt;
    std::vector<uint32_t> currentMapArt;

    // Scripts (client_scripts.cpp).
    bool LoadClientScripts();
    AngelScript::asIScriptModule* clientModule = nullptr;

    // The network (net.cpp).
    Platform::Socket netSocket;

    // Scrolling (client_input.cpp): the arrow keys' state from the events, and once per frame
    // with a map the window's edge, then the hex map's scroll step.
    void UpdateScrolling(const SDL_Event& event);
    void ScrollMap();
    bool mouseSeen = false;  // the edge scrolls once the pointer has been in the window

    // The frame's drawing (client_frame.cpp).
    bool saveDraftRequested = false;
    struct TimedText {
        uint16_t HexX, HexY;
        std::string Text;
        uint32_t Color, Start, Ms;
    };
    std::vector<TimedText> timedTexts;

    // What the chosen critter sees (client_look.cpp).
    struct Border {
        std::vector<std::pair<uint16_t, uint16_t>> Hexes;
        int CenterX = -1, CenterY = -1, Distance = -1;  // what it was built for
    };
    void PrepareBorder(Border& border, const CritterCl& chosen, int distance);
    Border lookBorder, shootBorder;

    // Screen effects (client_screen_effects.cpp).
    void DrawQuakeStep(uint32_t tick);
    void DrawFadeStep(uint32_t tick);
    struct Quake {
        uint32_t Noise, Start, Ms;
        int Ox, Oy;
    } quake{};
    struct Fade {
        uint32_t From, To, Start, Ms;
    };
    std::vector<Fade> fades;
    struct Video {
        std::vector<VideoFrame> Frames;
        bool CanStop;
        uint32_t Start;
    };
    std::vector<Video> videoQueue;

    // Built-in art (client_builtin_art.cpp).
    bool LoadFrameArt();
    void LoadInterfaceArt();
    void LoadLookArt();
    uint32_t backgroundTile = 0;
    uint32_t interfacePanel = 0;
    uint32_t cursorPictures[CUR_COUNT] = {};
    uint32_t scrollPictures[8] = {};  // up, up-right, right, down-right, down, ... up-left
    uint32_t messScrollUp = 0, messScrollDown = 0;
    uint32_t hexCursorSprId = 0;
    uint32_t lookBorderSprId = 0, shootBorderSprId = 0, groupMarkSprId = 0;
};

// The one client of the process, set by the entry; null in tests that build no client.
extern DAClient* Self;
