// The map's script interface: the critter and item types and the functions that pass screen
// points between the scripts (interface pixels) and the hex map (real pixels).
#include "engine/client.h"

#include "drossmoor/script_coords.h"
#include "engine/critter.h"
#include "engine/game_options.h"
#include "engine/item.h"
#include "engine/log.h"
#include "engine/render/sprite_manager.h"
#include "engine/script.h"

#include <angelscript.h>

using namespace AngelScript;

namespace {

// A name is laid out in a box this large (map pixels), bottom-centred over the critter's head.
constexpr int nameBoxWidth = 200;
constexpr int nameBoxHeight = 40;

// A plain function, because asCALL_CDECL_OBJFIRST hands the object over as the first argument.
template <typename T>
void AddRef(T* object)
{
    object->AddRef();
}

template <typename T>
void Release(T* object)
{
    object->Release();
}

// A read-only property of a critter or an item.
template <typename T, typename V, V T::*member>
V Get(const T* object)
{
    return object->*member;
}

// Registers T as a reference type without a factory, so scripts can hold handles but cannot create
// objects. T must have AddRef, Release, Id, HexX, HexY and IsNotValid. A failure is logged and
// counted and the rest is still tried; 0 means that everything was registered.
template <typename T>
int RegisterObject(asIScriptEngine* engine, const char* type)
{
    int errors = 0;
    auto check = [&errors, type](int result, const char* what) {
        if (result < 0) {
            ++errors;
            WriteLogF("DAClient::RegisterMapScripts", " - Register<%s %s> fail, error<%d>.\n", type,
                      what, result);
        }
    };
    check(engine->RegisterObjectType(type, 0, asOBJ_REF), "type");
    check(engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asFUNCTION(AddRef<T>),
                                          asCALL_CDECL_OBJFIRST),
          "addref");
    check(engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()",
                                          asFUNCTION(Release<T>), asCALL_CDECL_OBJFIRST),
          "release");
    // The "get_" prefix with "property" lets scripts read this as a member named Id; with no
    // "set_" partner it cannot be assigned.
    check(engine->RegisterObjectMethod(type, "uint get_Id() const property", asFUNCTION((Get<T, uint32_t, &T::Id>)),
                                       asCALL_CDECL_OBJFIRST),
          "Id");
    check(engine->RegisterObjectMethod(type, "uint16 get_HexX() const property", asFUNCTION((Get<T, uint16_t, &T::HexX>)),
                                       asCALL_CDECL_OBJFIRST),
          "HexX");
    check(engine->RegisterObjectMethod(type, "uint16 get_HexY() const property", asFUNCTION((Get<T, uint16_t, &T::HexY>)),
                                       asCALL_CDECL_OBJFIRST),
          "HexY");
    check(engine->RegisterObjectMethod(type, "bool get_IsNotValid() const property",
                                       asFUNCTION((Get<T, bool, &T::IsNotValid>)), asCALL_CDECL_OBJFIRST),
          "IsNotValid");
    return errors;
}

// The "@+" in the declaration makes the script library add the reference for the returned handle,
// so no AddRef is needed here. Null becomes a null handle.
CritterCl* GetChosen()
{
    return Self ? Self->HexMngr.GetChosen() : nullptr;
}

CritterCl* GetCritter(uint32_t id)
{
    return Self ? Self->HexMngr.GetCritter(id) : nullptr;
}

// What lies under a script's point: nothing while the cursor (not the point) is over the
// interface, unless the script ignores the interface.
void MonitorObject(int x, int y, bool ignoreInterface, ItemCl*& item, CritterCl*& crit)
{
    // Cleared first, so callers may pass uninitialised pointers and get null when nothing is
    // searched.
    item = nullptr;
    crit = nullptr;
    if (!Self || (!ignoreInterface && Self->IsCurInInterface()))
        return;
    Self->HexMngr.GetSmthPixel(InterfaceToRealX(x), InterfaceToRealY(y), item, crit);
}

}  // namespace

int DAClient::RegisterMapScripts()
{
    asIScriptEngine* engine = Script::GetEngine();
    if (!engine)
        return 1;
    // The types come first: the declarations below name them, and the script library refuses a
    // declaration with an unknown type.
    int errors = RegisterObject<CritterCl>(engine, "CritterCl") + RegisterObject<ItemCl>(engine, "ItemCl");
    if (engine->RegisterObjectMethod(
            "CritterCl",
            "void GetNameTextInfo( bool& nameVisible, int& x, int& y, int& w, int& h, "
            "int& lines )",
            asFUNCTION(SScriptFunc::Crit_GetNameTextInfo), asCALL_CDECL_OBJFIRST) < 0) {
        WriteLogF("DAClient::RegisterMapScripts", " - Register<CritterCl GetNameTextInfo> fail.\n");
        ++errors;
    }
    struct Binding {
        const char* declaration;
        void (*function)();
    };
    // The casts erase the C++ signatures, so nothing compares them with the declarations.
    // Parameter order, widths and references must be kept in step by hand, such as uint16& with
    // uint16_t&.
    const Binding bindings[] = {
        {"bool GetHexPos(uint16 hx, uint16 hy, int& x, int& y)",
         reinterpret_cast<void (*)()>(&SScriptFunc::Global_GetHexPos)},
        {"ItemCl@+ GetMonitorItem(int x, int y, bool ignoreInterface = false)",
         reinterpret_cast<void (*)()>(&SScriptFunc::Global_GetMonitorItem)},
        {"CritterCl@+ GetMonitorCritter(int x, int y, bool ignoreInterface = false)",
         reinterpret_cast<void (*)()>(&SScriptFunc::Global_GetMonitorCritter)},
        {"bool GetMonitorHex(int x, int y, uint16& hx, uint16& hy, bool ignoreInterface = false)",
         reinterpret_cast<void (*)()>(&SScriptFunc::Global_GetMonitorHex)},
        {"CritterCl@+ GetChosen()", reinterpret_cast<void (*)()>(&GetChosen)},
        {"CritterCl@+ GetCritter(uint critId)", reinterpret_cast<void (*)()>(&GetCritter)},
    };
    for (const Binding& binding : bindings)
        if (!Script::RegisterGlobalFunction(binding.declaration, binding.function))
            ++errors;
    return errors;
}

// Measures the name and places it over the critter's head, x and y being the top left corner. On
// false the outputs are all zero; that happens for an empty name or when the hex has no current
// position.
bool DAClient::GetNameTextInfo(const CritterCl& crit, int& x, int& y, int& w, int& h,
                               int& lines)
{
    x = y = w = h = lines = 0;
    int mapX = 0, mapY = 0;
    if (crit.Name.empty() || !HexMngr.GetHexCurrentPosition(crit.HexX, crit.HexY, mapX, mapY))
        return false;
    const SpriteInfo* si = SprMngr.GetSpriteInfo(crit.SprId);
    const double zoom = GameOpt.SpritesZoom;
    // Position, scroll and half a hex are added before the zoom divides them. With mapX 300, ScrOx
    // 0, hex width 32 and zoom 2, centre is (300 + 16) / 2 = 158.
    const int centre = static_cast<int>((mapX + HexMngr.ScrOx + GameOpt.MapHexWidth / 2) / zoom);
    // The sprite's height lifts the point from the hex centre to the head; without sprite info it
    // stays at the hex centre.
    const int head = static_cast<int>(
        (mapY + HexMngr.ScrOy + GameOpt.MapHexHeight / 2 - (si ? si->Height : 0)) / zoom);
    int tw = 0, th = 0;
    // The box is divided by the zoom like the position, giving 100 by 20 at zoom 2. The measured
    // size and the line count come back in tw, th and lines.
    SprMngr.GetTextInfo(static_cast<int>(nameBoxWidth / zoom),
                        static_cast<int>(nameBoxHeight / zoom), crit.Name.c_str(), 0,
                        FT_CENTERX | FT_BOTTOM, tw, th, lines);
    // With centre 158 and tw 60, x is 128. Subtracting th below puts the text's lower edge at the
    // head.
    x = centre - tw / 2;
    y = head - th;
    w = tw;
    h = th;
    return true;
}

bool DAClient::SScriptFunc::Global_GetHexPos(uint16_t hx, uint16_t hy, int& x, int& y)
{
    x = y = 0;
    return Self && ScriptHexPos(Self->HexMngr, hx, hy, x, y);
}

ItemCl* DAClient::SScriptFunc::Global_GetMonitorItem(int x, int y, bool ignoreInterface)
{
    ItemCl* item;
    CritterCl* crit;
    MonitorObject(x, y, ignoreInterface, item, crit);
    return item;
}

CritterCl* DAClient::SScriptFunc::Global_GetMonitorCritter(int x, int y, bool ignoreInterface)
{
    ItemCl* item;
    CritterCl* crit;
    MonitorObject(x, y, ignoreInterface, item, crit);
    return crit;
}

// Answers for the mouse cursor, as the engine always has: scripts call it with the cursor's
// own position, and the point they pass is not read.
bool DAClient::SScriptFunc::Global_GetMonitorHex(int, int, uint16_t& hx, uint16_t& hy,
                                                 bool ignoreInterface)
{
    hx = hy = 0;
    return Self && Self->FindCursorHex(hx, hy, ignoreInterface);
}

void DAClient::SScriptFunc::Crit_GetNameTextInfo(CritterCl* crit, bool& nameVisible, int& x,
                                                 int& y, int& w, int& h, int& lines)
{
    // IsNotValid is tested as well, since a script's handle may still refer to a critter already
    // marked so. After the exception the outputs are left as they came in.
    if (!crit || crit->IsNotValid || !Self) {
        Script::RaiseException("DAClient::SScriptFunc::Crit_GetNameTextInfo", "This nullptr.");
        return;
    }
    // The box comes back in real pixels, while scripts work in interface pixels. The conversion
    // also runs when the name is not visible, on the zeros left by the call.
    nameVisible = Self->GetNameTextInfo(*crit, x, y, w, h, lines);
    x = RealToInterfaceX(x);
    y = RealToInterfaceY(y);
    w = RealToInterfaceX(w);
    h = RealToInterfaceY(h);
}
