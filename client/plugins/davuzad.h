// davuzad.h: what a script plug-in library for Drossmoor.exe includes. Plain C and C++; every
// function here uses the caller-cleans (cdecl) convention of 32-bit Windows.
// The full contract is in client/docs/plugins.md.
//
// Glossary
//   DAVUZAD_PLUGIN_ABI_VERSION  the layout version this header describes; the client refuses a
//                               library whose DAvuzadPluginAbiVersion() returns another
//   target symbol               a client plug-in exports the symbol CLIENT (any kind)
//   DAvuzad ... ScriptGetLibraryVersion  pointer variables the client fills before DllMainEx
//   DllMainEx / DllFinish       optional entry and exit, each given false in the client
//   Client_AnimGetCurSpr ...    the client's nine exports, found with GetProcAddress on the
//                               program's own module (dlsym on the native client)
//   Client_AnimGetCurSpr_t ...  the exports' function types, for those lookups
//   DavuzadNameHash             the name hash ResMngr_GetAnim takes, of a file name relative to
//                               the data folder ("art\\items\\box.png")
//   DavuzadGameOptions ...      layouts of the engine objects a plug-in reads (GameOptions,
//                               AnyFrames, TileEntry, Field, Sprite are these names)
#ifndef DAVUZAD_PLUGIN_H
#define DAVUZAD_PLUGIN_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

// Version 2: a hex cell holds only its tile and roof lists, as an entry pointer and a count
// each (version 1 had std::vector lists and the hex's critter, items and marks), and the cell
// and its tile entries are packed to 4 bytes.
#define DAVUZAD_PLUGIN_ABI_VERSION 2u

#if defined(_WIN32)
#define DAVUZAD_CDECL __cdecl
#define DAVUZAD_EXPORT __declspec(dllexport)
#else
#define DAVUZAD_CDECL
#define DAVUZAD_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define DAVUZAD_EXTERN_C extern "C"
#else
#define DAVUZAD_EXTERN_C
#endif
#define DAVUZAD_PLUGIN_API DAVUZAD_EXTERN_C DAVUZAD_EXPORT

// Layouts of the engine objects a plug-in reads, for this layout version. The program that
// loads plug-ins defines DAVUZAD_HOST and uses its own types under the same names; it checks
// these layouts against them when it is compiled. Containers are laid out as the GNU C++
// library (both builds of the client) lays them out: read them, never resize or free them.
typedef struct DavuzadText {  // std::string
    char* Data;               // NUL-terminated
    size_t Length;            // bytes, without the terminator
    union {
        char Local[16];
        size_t Capacity;
    } Storage;
} DavuzadText;

typedef struct DavuzadVector {  // std::vector<T>: elements from Begin up to End
    void* Begin;
    void* End;
    void* CapacityEnd;
} DavuzadVector;

// The game options, `GameOpt`: what the pointer variable DAvuzad points at. Field names are
// the script globals' without the "__" prefix.
typedef struct DavuzadGameOptions {
    // Read by the client options, in the order they are read.
    bool OpenGLDebug;
    bool AssimpLogging;
    bool FullScr;
    bool VSync;
    int32_t Light;
    uint32_t ScrollDelay;
    int32_t ScrollStep;
    uint32_t TextDelay;
    uint32_t DamageHitDelay;
    int32_t ScreenWidth;
    int32_t ScreenHeight;
    bool SpritesFiltering;
    int32_t MultiSampling;
    bool AlwaysOnTop;
    int32_t FlushVal;
    int32_t BaseTex;
    int32_t FixedFPS;
    bool MsgboxInvert;
    bool MessNotify;
    bool SoundNotify;
    uint32_t Port;
    uint32_t ProxyType;
    uint32_t ProxyPort;
    bool AlwaysRun;
    uint8_t DefaultCombatMode;
    int32_t IndicatorType;
    uint32_t DoubleClickTime;
    int32_t CombatMessagesType;
    uint32_t Animation3dFPS;
    uint32_t Animation3dSmoothTime;
    bool HelpInfo;
    bool DebugInfo;
    bool DebugNet;
    bool DebugSprites;
    DavuzadText DaDataPath;
    DavuzadText Host;
    DavuzadText ProxyHost;
    DavuzadText ProxyUser;
    DavuzadText ProxyPass;
    DavuzadText Name;
    DavuzadText KeyboardRemap;
    DavuzadText Language;

    // What the information panel shows.
    uint32_t Ping;
    uint32_t FPS;
    uint8_t SoundVolume;
    uint8_t MusicVolume;

    // Interface-pixel mouse position and the map view; the options do not read these.
    int32_t MouseX;
    int32_t MouseY;
    float SpritesZoom;
    float SpritesZoomMin;
    float SpritesZoomMax;

    // Input.
    bool DisableKeyboardEvents;
    bool DisableMouseEvents;
    bool DisableLMenu;
    bool HideCursor;
    bool NoobCursor;
    uint32_t AlwaysRunMoveDist;
    bool ShowPlayerNames;
    bool ShowNpcNames;
    bool ShowCritId;

    // The hex map: geometry, scrolling, what the map pass shows.
    bool MapHexagonal;
    int32_t MapHexWidth;
    int32_t MapHexHeight;
    int32_t MapHexLineHeight;
    bool ScrollCheck;
    bool MouseScroll;
    bool ScrollKeybLeft;
    bool ScrollKeybRight;
    bool ScrollKeybUp;
    bool ScrollKeybDown;
    bool ScrollMouseLeft;
    bool ScrollMouseRight;
    bool ScrollMouseUp;
    bool ScrollMouseDown;
    bool ShowTile;
    bool ShowRoof;
    bool ShowItem;
    bool ShowCrit;
    bool ShowGroups;  // marks under the critters of the player's group
} DavuzadGameOptions;

// An animation (frame set).
typedef struct DavuzadAnyFrames {
    uint16_t CntFrm;      // frames
    uint32_t Ticks;       // milliseconds for all frames
    DavuzadVector Ind;    // uint32_t sprite id per frame
    DavuzadVector NextX;  // int16_t shift of each frame from the one before
    DavuzadVector NextY;
} DavuzadAnyFrames;

#pragma pack(push, 4)
// A tile or roof of a hex cell; the map pass shows `Anim` (its first frame) when set, else
// `SprId`.
typedef struct DavuzadTileEntry {
    uint32_t SprId;
    int16_t OffsX;
    int16_t OffsY;
    uint8_t Layer;
    DavuzadAnyFrames* Anim;
} DavuzadTileEntry;

// A hex cell: its tile list is TileCount entries from Tiles, its roof list RoofCount entries
// from Roofs (null when empty). The entries belong to the map; read and change them, never
// change a count or a pointer: Field_ChangeTile adds entries, and the entries of a list move
// when it grows.
typedef struct DavuzadField {
    DavuzadTileEntry* Tiles;
    DavuzadTileEntry* Roofs;
    uint16_t TileCount;
    uint16_t RoofCount;
} DavuzadField;
#pragma pack(pop)

// An entry of a sprite tree; it shows *PSprId when PSprId is set, else SprId.
typedef struct DavuzadSprite {
    int32_t DrawOrder;
    int32_t HexX, HexY;
    int32_t CutType;
    int32_t ScrX, ScrY;  // map pixels, without the scroll offset
    uint32_t SprId;
    uint32_t* PSprId;
    int16_t* OffsX;
    int16_t* OffsY;
    uint8_t* Alpha;
    void** DrawEffect;
    bool* ValidCallback;
    int32_t ContourType;
    uint32_t ContourColor;
    uint32_t Color;
    uint32_t Serial;
} DavuzadSprite;

// Objects a plug-in only passes back: a sprite tree, an effect, the script objects.
#ifdef __cplusplus
class Sprites;
struct Effect;
namespace AngelScript {
class asIScriptEngine;
class asIScriptContext;
class CScriptArray;
}  // namespace AngelScript
typedef AngelScript::asIScriptEngine DavuzadScriptEngine;
typedef AngelScript::asIScriptContext DavuzadScriptContext;
typedef AngelScript::CScriptArray DavuzadScriptArray;
#else
typedef struct Sprites Sprites;
typedef struct Effect Effect;
typedef struct DavuzadScriptEngine DavuzadScriptEngine;
typedef struct DavuzadScriptContext DavuzadScriptContext;
typedef struct DavuzadScriptArray DavuzadScriptArray;
#endif

#if defined(DAVUZAD_HOST)
struct GameOptions;
struct Field;
struct TileEntry;
struct Sprite;
class AnyFrames;
#else
typedef DavuzadGameOptions GameOptions;
typedef DavuzadField Field;
typedef DavuzadTileEntry TileEntry;
typedef DavuzadSprite Sprite;
typedef DavuzadAnyFrames AnyFrames;
#endif

typedef void(DAVUZAD_CDECL* DavuzadLogFunction)(const char* format, ...);
typedef DavuzadScriptContext*(DAVUZAD_CDECL* DavuzadActiveContextFunction)(void);
typedef const char*(DAVUZAD_CDECL* DavuzadLibraryTextFunction)(void);

// Pointer variables: export the ones you need; the client fills each one it finds, in this
// order, before it calls DllMainEx:
//   DAVUZAD_PLUGIN_API GameOptions* DAvuzad;                    the game options, to read
//   DAVUZAD_PLUGIN_API DavuzadScriptEngine* ASEngine;           the AngelScript engine
//   DAVUZAD_PLUGIN_API DavuzadLogFunction Log;                  the client's log, printf-style
//   DAVUZAD_PLUGIN_API DavuzadActiveContextFunction ScriptGetActiveContext;
//   DAVUZAD_PLUGIN_API DavuzadLibraryTextFunction ScriptGetLibraryOptions;
//   DAVUZAD_PLUGIN_API DavuzadLibraryTextFunction ScriptGetLibraryVersion;
// Entry and exit, both optional; `isServer` is false in the client:
//   DAVUZAD_PLUGIN_API void DAVUZAD_CDECL DllMainEx(bool isServer);
//   DAVUZAD_PLUGIN_API void DAVUZAD_CDECL DllFinish(bool isServer);

// 32-bit FNV-1a of the name with A to Z lower-cased and '/' made '\\'.
static inline uint32_t DavuzadNameHash(const char* name)
{
    uint32_t hash = 2166136261u;
    for (; *name; ++name) {
        char c = *name == '/' ? '\\' : *name;
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        hash ^= (uint8_t)c;
        hash *= 16777619u;
    }
    return hash;
}

// The client's exports, ordinals 1 to 9 in Drossmoor.exe.
typedef uint32_t(DAVUZAD_CDECL* Client_AnimGetCurSpr_t)(uint32_t animIndex);
typedef TileEntry*(DAVUZAD_CDECL* Field_ChangeTile_t)(Field* field, AnyFrames* anim, int16_t ox,
                                                      int16_t oy, uint8_t layer, bool roof);
typedef int(DAVUZAD_CDECL* HexMngr_GetAllItems_ScriptArray_t)(DavuzadScriptArray* items);
typedef Sprites*(DAVUZAD_CDECL* HexMngr_GetDrawTree_t)(void);
typedef bool(DAVUZAD_CDECL* HexMngr_GetHexCurrentPosition_t)(uint16_t hx, uint16_t hy, int* x,
                                                             int* y);
typedef bool(DAVUZAD_CDECL* HexMngr_GetScreenHexes_t)(int* hx, int* hy);
typedef void(DAVUZAD_CDECL* Net_SendRunScript_t)(bool unsafe, const char* name, int p0, int p1,
                                                 int p2, const char* text, const uint32_t* values,
                                                 uint32_t count);
typedef AnyFrames*(DAVUZAD_CDECL* ResMngr_GetAnim_t)(uint32_t nameHash, int dir, int resType,
                                                     bool nearest);
typedef Sprite*(DAVUZAD_CDECL* Sprites_InsertSprite_t)(Sprites* tree, int drawOrder, int hx, int hy,
                                                       int cut, int x, int y, uint32_t id,
                                                       uint32_t* idPtr, int16_t* ox, int16_t* oy,
                                                       uint8_t* alpha, Effect** effect,
                                                       bool* callback);

#endif
