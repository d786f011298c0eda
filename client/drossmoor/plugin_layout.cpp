/*
 * Keeps the engine and its script plug-ins agreed on the memory layout of the structures they
 * share. Compile-time checks compare each engine type with its counterpart in the plug-in header,
 * so a mismatch inside this program never builds. They cannot see a library compiled earlier
 * against another header, so CheckPluginLayout compares version numbers at run time. The two
 * halves depend on each other: the version number describes a library's layout only if it changes
 * whenever the checked layouts do.
 */
#include "drossmoor/plugin_layout.h"

#include "engine/game_options.h"
#include "engine/hex_manager.h"
#include "engine/images/frame_set.h"
#include "engine/log.h"
#include "engine/sprites.h"
#include "platform/platform.h"
#include "plugins/davuzad.h"

#include <cstddef>
#include <string>
#include <vector>

// The number built into this program, taken from the same header whose layouts are checked below.
const uint32_t kPluginLayoutVersion = DAVUZAD_PLUGIN_ABI_VERSION;

// The header's layouts are this program's own: a field moved or added here without the
// header (or the other way round) stops the build.
namespace {

// Compares position and size, not type: an int and a float at the same offset would pass. Both
// structures must use the same field name. The # operators put the names into the message, as in
// "GameOptions::Light differs from davuzad.h".
#define SAME_FIELD(Engine, Layout, field)                                                          \
    static_assert(offsetof(Engine, field) == offsetof(Layout, field) &&                            \
                      sizeof(Engine::field) == sizeof(Layout::field),                              \
                  #Engine "::" #field " differs from davuzad.h")
// Catches a field appended to one side only, unless it fits into existing tail padding. Two fields
// of equal size that trade places keep the total the same, which is why the fields need checks of
// their own.
#define SAME_SIZE(Engine, Layout)                                                                  \
    static_assert(sizeof(Engine) == sizeof(Layout) && alignof(Engine) == alignof(Layout),          \
                  #Engine " differs from davuzad.h")

// The standard types have no public fields to compare, so size and alignment are all that is
// tested. Both depend on the standard library and its build settings, so changing either can stop
// the build here.
SAME_SIZE(std::string, DavuzadText);
// One layout stands in for vectors of both element types, so each instantiation is checked against
// it.
SAME_SIZE(std::vector<uint32_t>, DavuzadVector);
SAME_SIZE(std::vector<int16_t>, DavuzadVector);

// When a field is added to both structures, give it an entry in this list as well. The size check
// alone would accept it in a different position on each side.
SAME_SIZE(GameOptions, DavuzadGameOptions);
SAME_FIELD(GameOptions, DavuzadGameOptions, OpenGLDebug);
SAME_FIELD(GameOptions, DavuzadGameOptions, AssimpLogging);
SAME_FIELD(GameOptions, DavuzadGameOptions, FullScr);
SAME_FIELD(GameOptions, DavuzadGameOptions, VSync);
SAME_FIELD(GameOptions, DavuzadGameOptions, Light);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScrollDelay);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScrollStep);
SAME_FIELD(GameOptions, DavuzadGameOptions, TextDelay);
SAME_FIELD(GameOptions, DavuzadGameOptions, DamageHitDelay);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScreenWidth);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScreenHeight);
SAME_FIELD(GameOptions, DavuzadGameOptions, SpritesFiltering);
SAME_FIELD(GameOptions, DavuzadGameOptions, MultiSampling);
SAME_FIELD(GameOptions, DavuzadGameOptions, AlwaysOnTop);
SAME_FIELD(GameOptions, DavuzadGameOptions, FlushVal);
SAME_FIELD(GameOptions, DavuzadGameOptions, BaseTex);
SAME_FIELD(GameOptions, DavuzadGameOptions, FixedFPS);
SAME_FIELD(GameOptions, DavuzadGameOptions, MsgboxInvert);
SAME_FIELD(GameOptions, DavuzadGameOptions, MessNotify);
SAME_FIELD(GameOptions, DavuzadGameOptions, SoundNotify);
SAME_FIELD(GameOptions, DavuzadGameOptions, Port);
SAME_FIELD(GameOptions, DavuzadGameOptions, ProxyType);
SAME_FIELD(GameOptions, DavuzadGameOptions, ProxyPort);
SAME_FIELD(GameOptions, DavuzadGameOptions, AlwaysRun);
SAME_FIELD(GameOptions, DavuzadGameOptions, DefaultCombatMode);
SAME_FIELD(GameOptions, DavuzadGameOptions, IndicatorType);
SAME_FIELD(GameOptions, DavuzadGameOptions, DoubleClickTime);
SAME_FIELD(GameOptions, DavuzadGameOptions, CombatMessagesType);
SAME_FIELD(GameOptions, DavuzadGameOptions, Animation3dFPS);
SAME_FIELD(GameOptions, DavuzadGameOptions, Animation3dSmoothTime);
SAME_FIELD(GameOptions, DavuzadGameOptions, HelpInfo);
SAME_FIELD(GameOptions, DavuzadGameOptions, DebugInfo);
SAME_FIELD(GameOptions, DavuzadGameOptions, DebugNet);
SAME_FIELD(GameOptions, DavuzadGameOptions, DebugSprites);
// LoadClientOptions stores text in the fields from here to Language. Their size follows the string
// type, so a change there also moves whatever is laid out after them.
SAME_FIELD(GameOptions, DavuzadGameOptions, DaDataPath);
SAME_FIELD(GameOptions, DavuzadGameOptions, Host);
SAME_FIELD(GameOptions, DavuzadGameOptions, ProxyHost);
SAME_FIELD(GameOptions, DavuzadGameOptions, ProxyUser);
SAME_FIELD(GameOptions, DavuzadGameOptions, ProxyPass);
SAME_FIELD(GameOptions, DavuzadGameOptions, Name);
SAME_FIELD(GameOptions, DavuzadGameOptions, KeyboardRemap);
SAME_FIELD(GameOptions, DavuzadGameOptions, Language);
// LoadClientOptions sets none of the fields from here to ShowGroups, but the same rule holds:
// compiled plug-in code reaches a field by its offset, whoever writes it.
SAME_FIELD(GameOptions, DavuzadGameOptions, Ping);
SAME_FIELD(GameOptions, DavuzadGameOptions, FPS);
SAME_FIELD(GameOptions, DavuzadGameOptions, SoundVolume);
SAME_FIELD(GameOptions, DavuzadGameOptions, MusicVolume);
SAME_FIELD(GameOptions, DavuzadGameOptions, MouseX);
SAME_FIELD(GameOptions, DavuzadGameOptions, MouseY);
SAME_FIELD(GameOptions, DavuzadGameOptions, SpritesZoom);
SAME_FIELD(GameOptions, DavuzadGameOptions, SpritesZoomMin);
SAME_FIELD(GameOptions, DavuzadGameOptions, SpritesZoomMax);
SAME_FIELD(GameOptions, DavuzadGameOptions, DisableKeyboardEvents);
SAME_FIELD(GameOptions, DavuzadGameOptions, DisableMouseEvents);
SAME_FIELD(GameOptions, DavuzadGameOptions, DisableLMenu);
SAME_FIELD(GameOptions, DavuzadGameOptions, HideCursor);
SAME_FIELD(GameOptions, DavuzadGameOptions, NoobCursor);
SAME_FIELD(GameOptions, DavuzadGameOptions, AlwaysRunMoveDist);
SAME_FIELD(GameOptions, DavuzadGameOptions, ShowPlayerNames);
SAME_FIELD(GameOptions, DavuzadGameOptions, ShowNpcNames);
SAME_FIELD(GameOptions, DavuzadGameOptions, ShowCritId);
SAME_FIELD(GameOptions, DavuzadGameOptions, MapHexagonal);
SAME_FIELD(GameOptions, DavuzadGameOptions, MapHexWidth);
SAME_FIELD(GameOptions, DavuzadGameOptions, MapHexHeight);
SAME_FIELD(GameOptions, DavuzadGameOptions, MapHexLineHeight);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScrollCheck);
SAME_FIELD(GameOptions, DavuzadGameOptions, MouseScroll);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScrollKeybLeft);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScrollKeybRight);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScrollKeybUp);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScrollKeybDown);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScrollMouseLeft);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScrollMouseRight);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScrollMouseUp);
SAME_FIELD(GameOptions, DavuzadGameOptions, ScrollMouseDown);
SAME_FIELD(GameOptions, DavuzadGameOptions, ShowTile);
SAME_FIELD(GameOptions, DavuzadGameOptions, ShowRoof);
SAME_FIELD(GameOptions, DavuzadGameOptions, ShowItem);
SAME_FIELD(GameOptions, DavuzadGameOptions, ShowCrit);
SAME_FIELD(GameOptions, DavuzadGameOptions, ShowGroups);

// ShowFrmThroughScaledArt replaces the first sprite id in Ind, and ResMngr_GetAnim hands such
// animations to plug-ins, so both sides must find the ids in the same place.
SAME_SIZE(AnyFrames, DavuzadAnyFrames);
SAME_FIELD(AnyFrames, DavuzadAnyFrames, CntFrm);
SAME_FIELD(AnyFrames, DavuzadAnyFrames, Ticks);
SAME_FIELD(AnyFrames, DavuzadAnyFrames, Ind);
SAME_FIELD(AnyFrames, DavuzadAnyFrames, NextX);
SAME_FIELD(AnyFrames, DavuzadAnyFrames, NextY);

// Tile entries sit side by side in an array, so the size is also the step between them. With a
// difference of even one alignment unit, a plug-in would read the first entry correctly and the
// second from the wrong address.
SAME_SIZE(TileEntry, DavuzadTileEntry);
SAME_FIELD(TileEntry, DavuzadTileEntry, SprId);
SAME_FIELD(TileEntry, DavuzadTileEntry, OffsX);
SAME_FIELD(TileEntry, DavuzadTileEntry, OffsY);
SAME_FIELD(TileEntry, DavuzadTileEntry, Layer);
SAME_FIELD(TileEntry, DavuzadTileEntry, Anim);

// Each list pointer is only meaningful with its own count: Field_ChangeTile searches from Tiles to
// Tiles + TileCount, or the same with the roof pair. Swapped counts would send a reader past the
// end of the shorter list.
SAME_SIZE(Field, DavuzadField);
SAME_FIELD(Field, DavuzadField, Tiles);
SAME_FIELD(Field, DavuzadField, Roofs);
SAME_FIELD(Field, DavuzadField, TileCount);
SAME_FIELD(Field, DavuzadField, RoofCount);

// Sprites_InsertSprite returns a pointer to the engine's own object, not a copy, so a plug-in
// writing through a differing layout would overwrite neighbouring fields.
SAME_SIZE(Sprite, DavuzadSprite);
SAME_FIELD(Sprite, DavuzadSprite, DrawOrder);
SAME_FIELD(Sprite, DavuzadSprite, HexX);
SAME_FIELD(Sprite, DavuzadSprite, HexY);
SAME_FIELD(Sprite, DavuzadSprite, CutType);
SAME_FIELD(Sprite, DavuzadSprite, ScrX);
SAME_FIELD(Sprite, DavuzadSprite, ScrY);
SAME_FIELD(Sprite, DavuzadSprite, SprId);
SAME_FIELD(Sprite, DavuzadSprite, PSprId);
SAME_FIELD(Sprite, DavuzadSprite, OffsX);
SAME_FIELD(Sprite, DavuzadSprite, OffsY);
SAME_FIELD(Sprite, DavuzadSprite, Alpha);
SAME_FIELD(Sprite, DavuzadSprite, DrawEffect);
SAME_FIELD(Sprite, DavuzadSprite, ValidCallback);
SAME_FIELD(Sprite, DavuzadSprite, ContourType);
SAME_FIELD(Sprite, DavuzadSprite, ContourColor);
SAME_FIELD(Sprite, DavuzadSprite, Color);
SAME_FIELD(Sprite, DavuzadSprite, Serial);

#undef SAME_FIELD
#undef SAME_SIZE

}  // namespace

// Returns false only when the library reports a version that differs from the engine's.
bool CheckPluginLayout(const Platform::Library& library, const char* name)
{
    using VersionFunction = uint32_t(DAVUZAD_CDECL*)();
    // The lookup yields an untyped address, so signature and calling convention must be restated
    // exactly as the library exports them; on 32-bit Windows a wrong convention can unbalance the
    // stack.
    auto version = reinterpret_cast<VersionFunction>(library.Find("DAvuzadPluginAbiVersion"));
    // Without the export there is nothing to compare, so the library is accepted and the log asks
    // for a rebuild.
    if (!version) {
        WriteLogF("Script::LoadDynamicLibrary",
                  " - Script DLL<%s> has no layout version, rebuild it with the current "
                  "davuzad.h.\n",
                  name);
        return true;
    }
    // Only an exact match passes: if the engine had 3, a library reporting 2 or 4 would be refused
    // alike.
    if (version() == kPluginLayoutVersion)
        return true;
    // The message calls the library's function a second time, so the export must return the same
    // number on each call.
    WriteLogF("Script::LoadDynamicLibrary",
              " - Script DLL<%s> was built for layout version<%u>, engine has<%u>. Rebuild it "
              "with the current davuzad.h.\n",
              name, static_cast<unsigned>(version()), static_cast<unsigned>(kPluginLayoutVersion));
    return false;
}
