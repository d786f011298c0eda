/*
 * Reads and writes the binary map format: a fixed header, then art names, tiles, scroll blockers,
 * items and critters, each section led by its count. DecodeMap goes once through the bytes in that
 * order, checks coordinates and art numbers as it meets them, and hands over the map only when
 * everything has passed. EncodeMap writes the same order in the current version's layout, so a
 * change to a record must be made in both. LoadMapFile fetches the bytes and logs why a map was
 * refused.
 */
#include "engine/map_file.h"

#include "engine/critter.h"
#include "engine/file_manager.h"
#include "engine/hex_geometry.h"
#include "engine/log.h"
#include "engine/paths.h"

#include <set>

namespace {

constexpr char kMagic[4] = {'D', 'M', 'A', 'P'};

// Reads little-endian fields; every read checks what is left, so a short file stops at the
// first field it lacks.
class Reader {
public:
    Reader(const uint8_t* b, size_t n) : bytes(b), size(n) {}
    size_t Left() const { return size - at; }
    size_t At() const { return at; }
    // Compares with what is left instead of adding to the position, so a huge n cannot overflow.
    bool Has(uint64_t n) const { return n <= Left(); }
    // The reading methods do not check the size themselves: the caller must first have asked Has
    // for at least the bytes they take.
    uint8_t U8() { return bytes[at++]; }
    uint16_t U16()
    {
        // Low byte first whatever the host's byte order: 0x34 0x12 gives 0x1234.
        uint16_t v = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return v;
    }
    uint32_t U32()
    {
        // Each byte is widened before its shift, since a byte promoted to int and shifted by 24
        // could run into the sign bit.
        uint32_t v = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                     static_cast<uint32_t>(bytes[at + 2]) << 16 |
                     static_cast<uint32_t>(bytes[at + 3]) << 24;
        at += 4;
        return v;
    }
    std::string Text(size_t n)
    {
        std::string s(reinterpret_cast<const char*>(bytes + at), n);
        at += n;
        return s;
    }

private:
    // Borrowed, not copied: the buffer must outlive the Reader.
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
};

// The counterpart of Reader, growing its buffer as it goes. U32 is built from two U16, low half
// first, so 0x11223344 goes out as 44 33 22 11.
class Writer {
public:
    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void Text(const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }
    std::vector<uint8_t> out;
};

// Bytes per record, used to check a whole section before reading it. Each must equal the sum of
// the fields its loop reads: a tile is 2+2+2+1+1+2+2 = 12. If one were too small, the reads could
// pass the end of the buffer.
constexpr size_t kHeaderSize = 16;
constexpr size_t kTileSize = 12;
constexpr size_t kBlockerSize = 4;
constexpr size_t kItemSize = 13;
// 4+2+2+1+4+2 and one byte for the name's length; version 2 adds 2+2+4.
constexpr size_t kCritterSizeV1 = 16;  // without the name bytes
constexpr size_t kCritterSize = 24;    // with the distances and the group

std::string At(const Reader& r)
{
    return " at byte " + std::to_string(r.At());
}

}  // namespace

// On false, reason holds a phrase that reads on from the file's name, and out is unchanged. On
// true, reason is left as it was.
bool DecodeMap(const uint8_t* bytes, size_t size, MapData& out, std::string& reason)
{
    Reader r(bytes, size);
    MapData map;
    // This one check covers every read down to the height: 4+2+2+4+2+2 = 16 bytes.
    if (!r.Has(kHeaderSize)) {
        reason = "is shorter than its header";
        return false;
    }
    if (r.Text(4) != std::string(kMagic, 4)) {
        reason = "is not a map file (no DMAP mark)";
        return false;
    }
    uint16_t version = r.U16();
    if (version < 1 || version > MAP_FORMAT_VERSION) {
        reason = "has format version " + std::to_string(version) + ", expected 1 to " +
                 std::to_string(MAP_FORMAT_VERSION);
        return false;
    }
    // Version 1 critters have no look distance, weapon range or group; those members then keep
    // MapCritter's defaults.
    const size_t critterSize = version == 1 ? kCritterSizeV1 : kCritterSize;
    r.U16();  // reserved
    map.MapId = r.U32();
    map.Width = r.U16();
    map.Height = r.U16();
    // Settled before any record is read, because the coordinate checks and the hex indexes below
    // depend on both sides.
    if (map.Width == 0 || map.Height == 0 || map.Width > MAX_MAP_SIDE ||
        map.Height > MAX_MAP_SIDE) {
        reason = "has size " + std::to_string(map.Width) + " x " + std::to_string(map.Height) +
                 " hexes, outside 1 to " + std::to_string(MAX_MAP_SIDE);
        return false;
    }
    // Coordinates are unsigned, so the upper bounds are enough.
    auto inside = [&](uint16_t x, uint16_t y) { return x < map.Width && y < map.Height; };
    auto outside = [&](const char* what, uint16_t x, uint16_t y) {
        reason = std::string("has ") + what + " on hex " + std::to_string(x) + ", " +
                 std::to_string(y) + " outside the map";
    };
    // A count whose records do not fit in what is left is a truncated or damaged file; the
    // product is 64-bit so no count can wrap it.
    auto fits = [&](uint64_t count, size_t record, const char* what) {
        if (r.Has(count * record))
            return true;
        reason = std::string("ends inside its ") + what + " (" + std::to_string(count) +
                 " announced" + At(r) + ")";
        return false;
    };
    auto counted = [&](size_t width, const char* what) {
        if (r.Has(width))
            return true;
        reason = std::string("ends before its ") + what + " count" + At(r);
        return false;
    };

    if (!counted(2, "art"))
        return false;
    uint16_t artCount = r.U16();
    // Names vary in length, so the section cannot be checked at once: each name needs its length
    // byte first, then that many bytes.
    for (uint16_t i = 0; i < artCount; ++i) {
        if (!r.Has(1)) {
            reason = "ends inside its art names" + At(r);
            return false;
        }
        uint8_t length = r.U8();
        if (!r.Has(length)) {
            reason = "ends inside its art names" + At(r);
            return false;
        }
        std::string name = r.Text(length);
        // One bad name refuses the whole map, because tiles, items and critters refer to names by
        // index and skipping one would shift the rest.
        if (!IsPlainRelativeName(name)) {
            reason =
                "has art name " + std::to_string(i) + " that is empty or not a plain relative name";
            return false;
        }
        map.Art.push_back(std::move(name));
    }
    auto artOk = [&](uint16_t art, bool optional) {
        // NO_ART passes only where a picture is optional: for items and critters, not for tiles.
        if (art < map.Art.size() || (optional && art == NO_ART))
            return true;
        reason = "refers to art " + std::to_string(art) + " of " + std::to_string(map.Art.size());
        return false;
    };

    if (!counted(4, "tile"))
        return false;
    uint32_t tileCount = r.U32();
    // Must come before the reserve, or a damaged count of 4294967295 would ask memory for that
    // many tiles. Once it passes, the fixed-size reads in the loop need no checks of their own.
    if (!fits(tileCount, kTileSize, "tiles"))
        return false;
    map.Tiles.reserve(tileCount);
    for (uint32_t i = 0; i < tileCount; ++i) {
        MapTile t;
        t.X = r.U16();
        t.Y = r.U16();
        t.Art = r.U16();
        t.Layer = r.U8();
        uint8_t roof = r.U8();
        // Offsets are signed and stored in two's complement: 0xFFF0 reads as -16.
        t.OffsX = static_cast<int16_t>(r.U16());
        t.OffsY = static_cast<int16_t>(r.U16());
        if (!inside(t.X, t.Y)) {
            outside("a tile", t.X, t.Y);
            return false;
        }
        if (roof > 1) {
            reason = "has a tile with roof mark " + std::to_string(roof) + ", expected 0 or 1";
            return false;
        }
        t.Roof = roof == 1;
        if (!artOk(t.Art, false))
            return false;
        map.Tiles.push_back(t);
    }

    if (!counted(4, "scroll blocker"))
        return false;
    uint32_t blockerCount = r.U32();
    if (!fits(blockerCount, kBlockerSize, "scroll blockers"))
        return false;
    map.Blockers.reserve(blockerCount);
    for (uint32_t i = 0; i < blockerCount; ++i) {
        uint16_t x = r.U16(), y = r.U16();
        if (!inside(x, y)) {
            outside("a scroll blocker", x, y);
            return false;
        }
        // Kept as a row-by-row hex index: x 5, y 2 on a map 100 wide gives 205.
        map.Blockers.push_back(static_cast<uint32_t>(y) * map.Width + x);
    }

    // Items and critters have separate id sets, so an item and a critter may share a number.
    std::set<uint32_t> ids;
    if (!counted(4, "item"))
        return false;
    uint32_t itemCount = r.U32();
    if (!fits(itemCount, kItemSize, "items"))
        return false;
    map.Items.reserve(itemCount);
    for (uint32_t i = 0; i < itemCount; ++i) {
        MapItem it;
        it.Id = r.U32();
        it.ProtoId = r.U16();
        it.Type = r.U8();
        it.X = r.U16();
        it.Y = r.U16();
        it.Art = r.U16();
        if (!inside(it.X, it.Y)) {
            outside("an item", it.X, it.Y);
            return false;
        }
        if (it.Id == 0 || !ids.insert(it.Id).second) {
            reason = "has an item with id " + std::to_string(it.Id) + " (zero or used twice)";
            return false;
        }
        if (!artOk(it.Art, true))
            return false;
        map.Items.push_back(it);
    }

    if (!counted(4, "critter"))
        return false;
    uint32_t critterCount = r.U32();
    // Counts only the fixed part of each critter; the names come on top and are checked in the
    // loop.
    if (!fits(critterCount, critterSize, "critters"))
        return false;
    std::set<uint32_t> critterIds;
    std::set<uint32_t> occupied;
    bool chosen = false;
    for (uint32_t i = 0; i < critterCount; ++i) {
        // Names use up bytes the first check had counted. Two version 2 critters pass it with 48
        // bytes left, but a 10-byte name in the first leaves only 14 for the second, which needs
        // 24.
        if (!r.Has(critterSize)) {
            reason = "ends inside its critters" + At(r);
            return false;
        }
        MapCritter c;
        c.Id = r.U32();
        c.X = r.U16();
        c.Y = r.U16();
        c.Dir = r.U8();
        c.Flags = r.U32();
        c.Art = r.U16();
        if (version >= 2) {
            c.LookDistance = r.U16();
            c.WeaponRange = r.U16();
            c.Group = r.U32();
        }
        uint8_t nameLength = r.U8();
        if (!r.Has(nameLength)) {
            reason = "ends inside its critters" + At(r);
            return false;
        }
        c.Name = r.Text(nameLength);
        if (!inside(c.X, c.Y)) {
            outside("a critter", c.X, c.Y);
            return false;
        }
        if (c.Id == 0 || !critterIds.insert(c.Id).second) {
            reason = "has a critter with id " + std::to_string(c.Id) + " (zero or used twice)";
            return false;
        }
        // At most one critter stands on a hex; the key is the same index as the blockers use.
        if (!occupied.insert(static_cast<uint32_t>(c.Y) * map.Width + c.X).second) {
            reason = "has two critters on hex " + std::to_string(c.X) + ", " + std::to_string(c.Y);
            return false;
        }
        if (c.Dir >= DirCount()) {
            reason = "has a critter facing direction " + std::to_string(c.Dir) + " of " +
                     std::to_string(DirCount());
            return false;
        }
        // A map without a chosen critter is accepted; a second one is refused.
        if (c.Flags & FCRIT_CHOSEN) {
            if (chosen) {
                reason = "marks more than one critter as the player's own";
                return false;
            }
            chosen = true;
        }
        if (!artOk(c.Art, true))
            return false;
        if (c.LookDistance > MAX_CRITTER_DISTANCE || c.WeaponRange > MAX_CRITTER_DISTANCE) {
            reason = "has a critter with look distance " + std::to_string(c.LookDistance) +
                     " and weapon range " + std::to_string(c.WeaponRange) + ", above " +
                     std::to_string(MAX_CRITTER_DISTANCE);
            return false;
        }
        map.Critters.push_back(std::move(c));
    }
    // Leftover bytes mean that the counts and the data disagree, so the map is refused even though
    // every record was read.
    if (r.Left() != 0) {
        reason = "has " + std::to_string(r.Left()) + " bytes after its critters";
        return false;
    }
    out = std::move(map);
    return true;
}

// Always writes the current version, so a map decoded from version 1 comes out with the longer
// critter records. Nothing is checked here: the caller must keep each name within 255 bytes and
// the art list within 65535 entries, the most their count fields hold.
std::vector<uint8_t> EncodeMap(const MapData& map)
{
    Writer w;
    w.Text(std::string(kMagic, 4));
    w.U16(MAP_FORMAT_VERSION);
    w.U16(0);
    w.U32(map.MapId);
    w.U16(map.Width);
    w.U16(map.Height);
    w.U16(static_cast<uint16_t>(map.Art.size()));
    for (const std::string& name : map.Art) {
        w.U8(static_cast<uint8_t>(name.size()));
        w.Text(name);
    }
    w.U32(static_cast<uint32_t>(map.Tiles.size()));
    for (const MapTile& t : map.Tiles) {
        w.U16(t.X);
        w.U16(t.Y);
        w.U16(t.Art);
        w.U8(t.Layer);
        w.U8(t.Roof ? 1 : 0);
        w.U16(static_cast<uint16_t>(t.OffsX));
        w.U16(static_cast<uint16_t>(t.OffsY));
    }
    w.U32(static_cast<uint32_t>(map.Blockers.size()));
    // Keeps the division below defined when the map has no width.
    const uint32_t width = map.Width ? map.Width : 1;
    for (uint32_t index : map.Blockers) {
        // Undoes DecodeMap's index: 205 on a map 100 wide gives x 5, y 2.
        w.U16(static_cast<uint16_t>(index % width));
        w.U16(static_cast<uint16_t>(index / width));
    }
    w.U32(static_cast<uint32_t>(map.Items.size()));
    for (const MapItem& it : map.Items) {
        w.U32(it.Id);
        w.U16(it.ProtoId);
        w.U8(it.Type);
        w.U16(it.X);
        w.U16(it.Y);
        w.U16(it.Art);
    }
    w.U32(static_cast<uint32_t>(map.Critters.size()));
    for (const MapCritter& c : map.Critters) {
        w.U32(c.Id);
        w.U16(c.X);
        w.U16(c.Y);
        w.U8(c.Dir);
        w.U32(c.Flags);
        w.U16(c.Art);
        w.U16(c.LookDistance);
        w.U16(c.WeaponRange);
        w.U32(c.Group);
        w.U8(static_cast<uint8_t>(c.Name.size()));
        w.Text(c.Name);
    }
    // out is a member of w, so a plain return would copy the bytes.
    return std::move(w.out);
}

bool LoadMapFile(const std::string& name, MapData& out)
{
    // Checked before a file name is built from it, since the name can come straight from the
    // command line.
    if (!IsPlainRelativeName(name)) {
        WriteLogF("LoadMapFile", " - Map name<%s> is not a plain relative name.\n", name.c_str());
        return false;
    }
    FileManager file;
    std::string fileName = name + ".dmap";
    if (!file.LoadFile(fileName, PT_MAPS)) {
        // Only a missing file is logged here; another load failure returns false with no line from
        // this function.
        if (file.Missing())
            WriteLogF("LoadMapFile", " - Map file<%s> not found.\n", fileName.c_str());
        return false;
    }
    std::string reason;
    if (!DecodeMap(file.GetBuf(), file.GetFsize(), out, reason)) {
        WriteLogF("LoadMapFile", " - Map file<%s> %s.\n", fileName.c_str(), reason.c_str());
        return false;
    }
    return true;
}
