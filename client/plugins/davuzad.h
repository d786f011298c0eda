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
//   DavuzadExportTypes          the exports' function types, for those lookups
#ifndef DAVUZAD_PLUGIN_H
#define DAVUZAD_PLUGIN_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#define DAVUZAD_PLUGIN_ABI_VERSION 1u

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

// Engine objects, by address only: their layouts are the engine's and change with the layout
// version.
#ifdef __cplusplus
struct GameOptions;
struct Field;
struct TileEntry;
struct Sprite;
class Sprites;
struct Effect;
class AnyFrames;
namespace AngelScript {
class asIScriptEngine;
class asIScriptContext;
class CScriptArray;
}  // namespace AngelScript
typedef AngelScript::asIScriptEngine DavuzadScriptEngine;
typedef AngelScript::asIScriptContext DavuzadScriptContext;
typedef AngelScript::CScriptArray DavuzadScriptArray;
#else
typedef struct GameOptions GameOptions;
typedef struct Field Field;
typedef struct TileEntry TileEntry;
typedef struct Sprite Sprite;
typedef struct Sprites Sprites;
typedef struct Effect Effect;
typedef struct AnyFrames AnyFrames;
typedef struct DavuzadScriptEngine DavuzadScriptEngine;
typedef struct DavuzadScriptContext DavuzadScriptContext;
typedef struct DavuzadScriptArray DavuzadScriptArray;
#endif

typedef void(DAVUZAD_CDECL* DavuzadLogFunction)(const char* format, ...);
typedef DavuzadScriptContext*(DAVUZAD_CDECL* DavuzadActiveContextFunction)(void);
typedef const char*(DAVUZAD_CDECL* DavuzadLibraryTextFunction)(void);

// Pointer variables: export the ones you need; the client fills each one it finds, in this
// order, before it calls DllMainEx:
//   DAVUZAD_PLUGIN_API GameOptions* DAvuzad;                    the game-options block
//   DAVUZAD_PLUGIN_API DavuzadScriptEngine* ASEngine;           the AngelScript engine
//   DAVUZAD_PLUGIN_API DavuzadLogFunction Log;                  the client's log, printf-style
//   DAVUZAD_PLUGIN_API DavuzadActiveContextFunction ScriptGetActiveContext;
//   DAVUZAD_PLUGIN_API DavuzadLibraryTextFunction ScriptGetLibraryOptions;
//   DAVUZAD_PLUGIN_API DavuzadLibraryTextFunction ScriptGetLibraryVersion;
// Entry and exit, both optional; `isServer` is false in the client:
//   DAVUZAD_PLUGIN_API void DAVUZAD_CDECL DllMainEx(bool isServer);
//   DAVUZAD_PLUGIN_API void DAVUZAD_CDECL DllFinish(bool isServer);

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
