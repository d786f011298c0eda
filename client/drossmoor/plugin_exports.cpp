// The client's exports for script plug-in libraries (types in plugins/davuzad.h). Each is a
// thin layer over one engine operation on the client object and raises no error. A plug-in's
// arguments are not trusted further than the engine can check them: a null address or an array
// of the wrong kind gets the export's failure result and a log line.
// Drossmoor.exe exports them by name with ordinals (platform/win32/exports.def); the native
// client exports them from the executable.
#include "engine/client.h"
#include "engine/hex_manager.h"
#include "engine/item.h"
#include "engine/log.h"
#include "engine/render/sprite_manager.h"
#include "engine/resource_manager.h"
#include "engine/sprites.h"
#include "plugins/davuzad.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <algorithm>
#include <string_view>

using AngelScript::CScriptArray;

namespace {

// Logs why an export refused its arguments, under the export's name.
void Refuse(const char* exportName, const char* why)
{
    WriteLogF(exportName, " - %s.\n", why);
}

// An array of item handles, the only kind the items export may write pointers into.
bool HoldsItemHandles(const CScriptArray& items)
{
    const int typeId = items.GetElementTypeId();
    if (!(typeId & AngelScript::asTYPEID_OBJHANDLE))
        return false;
    AngelScript::asITypeInfo* element = items.GetArrayObjectType()->GetSubType();
    return element && std::string_view(element->GetName()) == "ItemCl";
}

bool IsListedItem(const ItemCl* item)
{
    if (!item || item->IsNotValid)
        return false;
    int type = item->GetType();
    return type != ITEM_TYPE_GRID && type != ITEM_TYPE_GENERIC && type != ITEM_TYPE_WALL;
}

}  // namespace

extern "C" {

DAVUZAD_EXPORT uint32_t DAVUZAD_CDECL Client_AnimGetCurSpr(uint32_t animIndex)
{
    return Self ? Self->AnimGetCurSpr(animIndex) : 0;
}

DAVUZAD_EXPORT AnyFrames* DAVUZAD_CDECL ResMngr_GetAnim(uint32_t nameHash, int dir, int resType,
                                                        bool nearest)
{
    const bool previous = SprMngr.SurfFilterNearest;
    SprMngr.SurfFilterNearest = nearest;
    AnyFrames* anim = ResMngr.GetAnim(nameHash, dir, resType);
    SprMngr.SurfFilterNearest = previous;
    return anim;
}

DAVUZAD_EXPORT Sprites* DAVUZAD_CDECL HexMngr_GetDrawTree()
{
    return Self ? &Self->HexMngr.GetDrawTree() : nullptr;
}

DAVUZAD_EXPORT Sprite* DAVUZAD_CDECL Sprites_InsertSprite(Sprites* tree, int drawOrder, int hx,
                                                          int hy, int cut, int x, int y,
                                                          uint32_t id, uint32_t* idPtr, int16_t* ox,
                                                          int16_t* oy, uint8_t* alpha,
                                                          Effect** effect, bool* callback)
{
    if (!tree) {
        Refuse("Sprites_InsertSprite", "No sprite tree given, nothing inserted");
        return nullptr;
    }
    return &tree->InsertSprite(drawOrder, hx, hy, cut, x, y, id, idPtr, ox, oy, alpha, effect,
                               callback);
}

DAVUZAD_EXPORT bool DAVUZAD_CDECL HexMngr_GetScreenHexes(int* hx, int* hy)
{
    if (!Self || !Self->HexMngr.IsMapLoaded())
        return false;
    if (!hx || !hy) {
        Refuse("HexMngr_GetScreenHexes", "No output address given");
        return false;
    }
    *hx = Self->HexMngr.GetScreenHexX();
    *hy = Self->HexMngr.GetScreenHexY();
    return true;
}

DAVUZAD_EXPORT bool DAVUZAD_CDECL HexMngr_GetHexCurrentPosition(uint16_t hx, uint16_t hy, int* x,
                                                                int* y)
{
    if (!Self || !Self->HexMngr.IsMapLoaded())
        return false;
    if (!x || !y) {
        Refuse("HexMngr_GetHexCurrentPosition", "No output address given");
        return false;
    }
    return Self->HexMngr.GetHexCurrentPosition(hx, hy, *x, *y);
}

DAVUZAD_EXPORT TileEntry* DAVUZAD_CDECL Field_ChangeTile(Field* field, AnyFrames* anim, int16_t ox,
                                                         int16_t oy, uint8_t layer, bool roof)
{
    if (!field) {
        Refuse("Field_ChangeTile", "No hex cell given, nothing changed");
        return nullptr;
    }
    // The lists' storage belongs to the map that holds the cell.
    HexManager* owner = HexManager::FindCellOwner(field);
    if (!owner) {
        Refuse("Field_ChangeTile", "The hex cell is not one of the loaded map's, nothing changed");
        return nullptr;
    }
    TileEntry* const list = roof ? field->Roofs : field->Tiles;
    const uint16_t count = roof ? field->RoofCount : field->TileCount;
    TileEntry* entry =
        std::find_if(list, list + count, [layer](const TileEntry& t) { return t.Layer == layer; });
    if (entry == list + count) {
        entry = owner->AddTile(*field, roof);
        if (!entry)
            return nullptr;
        entry->Layer = layer;
    }
    entry->Anim = anim;
    entry->OffsX = ox;
    entry->OffsY = oy;
    return entry;
}

DAVUZAD_EXPORT int DAVUZAD_CDECL HexMngr_GetAllItems_ScriptArray(CScriptArray* items)
{
    if (!Self)
        return 0;
    if (items && !HoldsItemHandles(*items)) {
        Refuse("HexMngr_GetAllItems_ScriptArray", "The array does not hold ItemCl@, no items");
        return 0;
    }
    std::vector<ItemCl*> found;
    for (ItemCl* item : Self->HexMngr.GetItems())
        if (IsListedItem(item))
            found.push_back(item);
    if (items && !found.empty()) {
        const AngelScript::asUINT start = items->GetSize();
        const AngelScript::asUINT wanted = start + static_cast<AngelScript::asUINT>(found.size());
        // The array refuses sizes it cannot hold (and leaves its size); nothing is written then.
        if (wanted < start || (items->Resize(wanted), items->GetSize() != wanted)) {
            Refuse("HexMngr_GetAllItems_ScriptArray", "The array cannot grow, no items");
            return 0;
        }
        for (size_t i = 0; i < found.size(); ++i) {
            *static_cast<ItemCl**>(items->At(start + static_cast<AngelScript::asUINT>(i))) =
                found[i];
            found[i]->AddRef();
        }
    }
    return static_cast<int>(found.size());
}

DAVUZAD_EXPORT void DAVUZAD_CDECL Net_SendRunScript(bool unsafe, const char* name, int p0, int p1,
                                                    int p2, const char* text,
                                                    const uint32_t* values, uint32_t count)
{
    if (!Self)
        return;
    if (!name) {
        Refuse("Net_SendRunScript", "No function name given, nothing sent");
        return;
    }
    // The engine sends no values without an address and refuses more than 65535 before it
    // reads any.
    Self->Net_SendRunScript(unsafe, name, p0, p1, p2, text, values, count);
}

}  // extern "C"
