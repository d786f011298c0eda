/*
 * Holds sprites in a vector of owning pointers, so sorting and inserting move pointers while each
 * Sprite stays at its address. A rebuild appends with AddSprite and then calls SortByOrder;
 * InsertSprite relies on that order for its binary search. An owner's flag is set when its sprite
 * enters and cleared when it leaves, which tells the owner whether its reference still holds.
 */
#include "engine/sprites.h"

#include <algorithm>
#include <tuple>

namespace {

bool Before(const Sprite& a, const Sprite& b)
{
    // Compares key by key: row 5, column 9 comes before row 6, column 0 whatever their draw
    // orders. Serial settles ties, so the earlier sprite goes first.
    return std::tie(a.HexY, a.HexX, a.DrawOrder, a.Serial) <
           std::tie(b.HexY, b.HexX, b.DrawOrder, b.Serial);
}

}  // namespace

Sprites::~Sprites()
{
    // Clears the owners' flags too, which destroying the vector alone would leave true.
    Clear();
}

Sprite& Sprites::Make(int drawOrder, int hx, int hy, int cut, int x, int y, uint32_t id,
                      uint32_t* idPtr, short* ox, short* oy, uint8_t* alpha, Effect** effect,
                      bool* callback)
{
    auto spr = std::make_unique<Sprite>();
    spr->DrawOrder = drawOrder;
    spr->HexX = hx;
    spr->HexY = hy;
    spr->CutType = cut;
    spr->ScrX = x;
    spr->ScrY = y;
    spr->SprId = id;
    // The pointers are stored, not what they point to, so the owner must keep their targets alive
    // while the entry is in the tree.
    spr->PSprId = idPtr;
    spr->OffsX = ox;
    spr->OffsY = oy;
    spr->Alpha = alpha;
    spr->DrawEffect = effect;
    spr->ValidCallback = callback;
    spr->Serial = serial++;
    if (callback)
        *callback = true;
    entries.push_back(std::move(spr));
    return *entries.back();
}

Sprite& Sprites::AddSprite(int drawOrder, int hx, int hy, int cut, int x, int y, uint32_t id,
                           uint32_t* idPtr, short* ox, short* oy, uint8_t* alpha, Effect** effect,
                           bool* callback)
{
    return Make(drawOrder, hx, hy, cut, x, y, id, idPtr, ox, oy, alpha, effect, callback);
}

Sprite& Sprites::InsertSprite(int drawOrder, int hx, int hy, int cut, int x, int y, uint32_t id,
                              uint32_t* idPtr, short* ox, short* oy, uint8_t* alpha,
                              Effect** effect, bool* callback)
{
    Make(drawOrder, hx, hy, cut, x, y, id, idPtr, ox, oy, alpha, effect, callback);
    // Make has already given the serial and set the flag; the entry is only taken off the end to
    // be placed again.
    std::unique_ptr<Sprite> spr = std::move(entries.back());
    entries.pop_back();
    // Requires entries to be sorted already. The new sprite has the highest serial, so it lands
    // behind those with equal keys.
    auto at = std::upper_bound(entries.begin(), entries.end(), spr,
                               [](const std::unique_ptr<Sprite>& a,
                                  const std::unique_ptr<Sprite>& b) { return Before(*a, *b); });
    return **entries.insert(at, std::move(spr));
}

void Sprites::SortByOrder()
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::unique_ptr<Sprite>& a, const std::unique_ptr<Sprite>& b) {
                         return Before(*a, *b);
                     });
}

void Sprites::Clear()
{
    for (auto& spr : entries)
        if (spr->ValidCallback)
            *spr->ValidCallback = false;
    entries.clear();
    // Numbering can restart because no older entry is left to compare with.
    serial = 0;
}

void Sprites::RemoveByIdPtr(const uint32_t* idPtr)
{
    // remove_if calls the predicate once per entry, so clearing the flag inside it is sound, and
    // the survivors keep their order without a new sort. A null idPtr matches the sprites that
    // have no id pointer.
    auto end =
        std::remove_if(entries.begin(), entries.end(), [&](const std::unique_ptr<Sprite>& s) {
            if (s->PSprId != idPtr)
                return false;
            if (s->ValidCallback)
                *s->ValidCallback = false;
            return true;
        });
    entries.erase(end, entries.end());
}
