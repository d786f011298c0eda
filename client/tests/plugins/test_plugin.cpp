// One test plug-in, built in several variants, each showing the loader one case:
//   PLUGIN_NAME          names the file the plug-in writes its calls to: "<name>.calls"
//   PLUGIN_CLIENT, PLUGIN_SERVER, PLUGIN_MAPPER   the target symbols it exports
//   PLUGIN_LAYOUT        the layout version it reports; no DAvuzadPluginAbiVersion without it
//   PLUGIN_VARIABLES     exports the pointer variables
//   PLUGIN_ENTRY         exports DllMainEx and DllFinish
//   PLUGIN_CALLER        exports Call_<export> for each of the client's exports: each looks the
//                        export up on the program's own module and calls it
//   PLUGIN_HOSTILE       exports Hostile_Run, which calls the client's exports with what a
//                        careless plug-in passes: null addresses and an int[] for the items
//   PLUGIN_FAULT         its DllMainEx writes through a null pointer
#include "plugins/davuzad.h"

#include <cstdio>

#if defined(PLUGIN_CALLER) || defined(PLUGIN_HOSTILE)
#define PLUGIN_LOOKS_UP_EXPORTS
#endif
#if defined(PLUGIN_LOOKS_UP_EXPORTS) && defined(_WIN32)
#include <windows.h>
#elif defined(PLUGIN_LOOKS_UP_EXPORTS)
#include <dlfcn.h>
#endif
#ifdef PLUGIN_HOSTILE
#include <angelscript.h>
#endif

#define PLUGIN_TEXT2(x) #x
#define PLUGIN_TEXT(x) PLUGIN_TEXT2(x)

namespace {

#ifdef PLUGIN_LOOKS_UP_EXPORTS
template <typename Function>
Function ClientExport(const char* name)
{
#if defined(_WIN32)
    // Through the generic function type: FARPROC itself has a signature of its own.
    FARPROC found = GetProcAddress(GetModuleHandleW(nullptr), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
#else
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
#endif
}
#endif

[[maybe_unused]] void RecordCall(const char* what, bool flag)
{
    if (std::FILE* file = std::fopen(PLUGIN_TEXT(PLUGIN_NAME) ".calls", "ab")) {
        std::fprintf(file, "%s<%d>\n", what, flag ? 1 : 0);
        std::fclose(file);
    }
}

}  // namespace

extern "C" {

#ifdef PLUGIN_CLIENT
DAVUZAD_EXPORT int CLIENT = 0;
#endif
#ifdef PLUGIN_SERVER
DAVUZAD_EXPORT int SERVER = 0;
#endif
#ifdef PLUGIN_MAPPER
DAVUZAD_EXPORT int MAPPER = 0;
#endif

#ifdef PLUGIN_LAYOUT
DAVUZAD_EXPORT uint32_t DAVUZAD_CDECL DAvuzadPluginAbiVersion(void)
{
    return PLUGIN_LAYOUT;
}
#endif

#ifdef PLUGIN_VARIABLES
DAVUZAD_EXPORT GameOptions* DAvuzad = nullptr;
DAVUZAD_EXPORT DavuzadScriptEngine* ASEngine = nullptr;
DAVUZAD_EXPORT DavuzadLogFunction Log = nullptr;
DAVUZAD_EXPORT DavuzadActiveContextFunction ScriptGetActiveContext = nullptr;
DAVUZAD_EXPORT DavuzadLibraryTextFunction ScriptGetLibraryOptions = nullptr;
DAVUZAD_EXPORT DavuzadLibraryTextFunction ScriptGetLibraryVersion = nullptr;

static const void* seenAtEntry[6] = {};

// What each pointer variable held when DllMainEx ran, in the contract's order.
DAVUZAD_EXPORT const void* DAVUZAD_CDECL SeenAtEntry(int index)
{
    return index >= 0 && index < 6 ? seenAtEntry[index] : nullptr;
}

// Some options as read through the header's layout of them.
DAVUZAD_EXPORT void DAVUZAD_CDECL DescribeOptions(char* out, int size)
{
    std::snprintf(out, static_cast<size_t>(size),
                  "ScreenWidth<%d> Port<%u> SpritesZoom<%.2f> MapHexWidth<%d> ShowRoof<%d> "
                  "DaDataPath<%s:%u> Language<%s> ShowCrit<%d>",
                  DAvuzad->ScreenWidth, DAvuzad->Port, DAvuzad->SpritesZoom, DAvuzad->MapHexWidth,
                  DAvuzad->ShowRoof ? 1 : 0, DAvuzad->DaDataPath.Data,
                  static_cast<unsigned>(DAvuzad->DaDataPath.Length), DAvuzad->Language.Data,
                  DAvuzad->ShowCrit ? 1 : 0);
}
#endif

#ifdef PLUGIN_FAULT
static int* volatile nowhere = nullptr;

DAVUZAD_EXPORT void DAVUZAD_CDECL DllMainEx(bool)
{
    *nowhere = 1;
}
#endif

#ifdef PLUGIN_ENTRY
DAVUZAD_EXPORT void DAVUZAD_CDECL DllMainEx(bool isServer)
{
#ifdef PLUGIN_VARIABLES
    const void* values[6] = {DAvuzad,
                             ASEngine,
                             reinterpret_cast<const void*>(Log),
                             reinterpret_cast<const void*>(ScriptGetActiveContext),
                             reinterpret_cast<const void*>(ScriptGetLibraryOptions),
                             reinterpret_cast<const void*>(ScriptGetLibraryVersion)};
    for (int i = 0; i < 6; ++i)
        seenAtEntry[i] = values[i];
    if (Log)
        Log("Plug-in " PLUGIN_TEXT(PLUGIN_NAME) " started, script library<%s>.\n",
            ScriptGetLibraryVersion ? ScriptGetLibraryVersion() : "");
#endif
    RecordCall("DllMainEx", isServer);
}

DAVUZAD_EXPORT void DAVUZAD_CDECL DllFinish(bool isServer)
{
    RecordCall("DllFinish", isServer);
}
#endif

#ifdef PLUGIN_CALLER
DAVUZAD_EXPORT uint32_t DAVUZAD_CDECL Call_Client_AnimGetCurSpr(uint32_t animIndex)
{
    return ClientExport<Client_AnimGetCurSpr_t>("Client_AnimGetCurSpr")(animIndex);
}

DAVUZAD_EXPORT AnyFrames* DAVUZAD_CDECL Call_ResMngr_GetAnim(uint32_t nameHash, int dir,
                                                             int resType, bool nearest)
{
    return ClientExport<ResMngr_GetAnim_t>("ResMngr_GetAnim")(nameHash, dir, resType, nearest);
}

DAVUZAD_EXPORT Sprites* DAVUZAD_CDECL Call_HexMngr_GetDrawTree(void)
{
    return ClientExport<HexMngr_GetDrawTree_t>("HexMngr_GetDrawTree")();
}

DAVUZAD_EXPORT Sprite* DAVUZAD_CDECL Call_Sprites_InsertSprite(
    Sprites* tree, int drawOrder, int hx, int hy, int cut, int x, int y, uint32_t id,
    uint32_t* idPtr, int16_t* ox, int16_t* oy, uint8_t* alpha, Effect** effect, bool* callback)
{
    return ClientExport<Sprites_InsertSprite_t>("Sprites_InsertSprite")(
        tree, drawOrder, hx, hy, cut, x, y, id, idPtr, ox, oy, alpha, effect, callback);
}

DAVUZAD_EXPORT bool DAVUZAD_CDECL Call_HexMngr_GetScreenHexes(int* hx, int* hy)
{
    return ClientExport<HexMngr_GetScreenHexes_t>("HexMngr_GetScreenHexes")(hx, hy);
}

DAVUZAD_EXPORT bool DAVUZAD_CDECL Call_HexMngr_GetHexCurrentPosition(uint16_t hx, uint16_t hy,
                                                                     int* x, int* y)
{
    return ClientExport<HexMngr_GetHexCurrentPosition_t>("HexMngr_GetHexCurrentPosition")(hx, hy, x,
                                                                                          y);
}

DAVUZAD_EXPORT TileEntry* DAVUZAD_CDECL Call_Field_ChangeTile(Field* field, AnyFrames* anim,
                                                              int16_t ox, int16_t oy, uint8_t layer,
                                                              bool roof)
{
    return ClientExport<Field_ChangeTile_t>("Field_ChangeTile")(field, anim, ox, oy, layer, roof);
}

DAVUZAD_EXPORT int DAVUZAD_CDECL Call_HexMngr_GetAllItems_ScriptArray(DavuzadScriptArray* items)
{
    return ClientExport<HexMngr_GetAllItems_ScriptArray_t>("HexMngr_GetAllItems_ScriptArray")(
        items);
}

DAVUZAD_EXPORT void DAVUZAD_CDECL Call_Net_SendRunScript(bool unsafe, const char* name, int p0,
                                                         int p1, int p2, const char* text,
                                                         const uint32_t* values, uint32_t count)
{
    ClientExport<Net_SendRunScript_t>("Net_SendRunScript")(unsafe, name, p0, p1, p2, text, values,
                                                           count);
}
#endif

#ifdef PLUGIN_HOSTILE
// Each call's result goes to the calls file, 1 when the export refused; the int[] it passed as
// the items array is returned for the host to look into.
DAVUZAD_EXPORT DavuzadScriptArray* DAVUZAD_CDECL Hostile_Run(void)
{
    int x = 0;
    RecordCall("InsertSprite", ClientExport<Sprites_InsertSprite_t>("Sprites_InsertSprite")(
                                   nullptr, 0, 1, 1, 0, 0, 0, 1, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr) == nullptr);
    RecordCall("ChangeTile", ClientExport<Field_ChangeTile_t>("Field_ChangeTile")(
                                 nullptr, nullptr, 0, 0, 0, false) == nullptr);
    ClientExport<Net_SendRunScript_t>("Net_SendRunScript")(false, nullptr, 0, 0, 0, nullptr,
                                                           nullptr, 0);
    RecordCall("SendRunScript", true);
    RecordCall("ScreenHexes",
               !ClientExport<HexMngr_GetScreenHexes_t>("HexMngr_GetScreenHexes")(&x, nullptr));
    RecordCall("HexPosition", !ClientExport<HexMngr_GetHexCurrentPosition_t>(
                                  "HexMngr_GetHexCurrentPosition")(1, 1, nullptr, &x));
    auto* ints = static_cast<DavuzadScriptArray*>(
        ASEngine->CreateScriptObject(ASEngine->GetTypeInfoByDecl("array<int>")));
    RecordCall("AllItems", ClientExport<HexMngr_GetAllItems_ScriptArray_t>(
                               "HexMngr_GetAllItems_ScriptArray")(ints) == 0);
    return ints;
}
#endif

// What the game's scripts bind to.
DAVUZAD_EXPORT int DAVUZAD_CDECL AddNumbers(int a, int b)
{
    return a + b;
}

}  // extern "C"
