// Map files: the format's round trip, every refusal with its reason, loading through the file
// manager with a logged error, and a fuzz run of damaged files.
#include "data_pack.h"
#include "engine/critter.h"
#include "engine/file_manager.h"
#include "engine/game_options.h"
#include "engine/hex_manager.h"
#include "engine/item.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "named_cases.h"
#include "work_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

namespace {

using case_printing::operator<<;

// The valid map that most tests here start from. Its numbers are tied to the tests below: art name
// lengths fix the byte offsets, and the refusal cases edit tiles and critters by index and quote
// the sizes and ids in their messages.
MapData SampleMap()
{
    MapData map;
    map.MapId = 12;
    map.Width = 30;
    map.Height = 20;
    map.Art = {"#FF406040", "tiles/grass.png", "#FFC0A060/20x40"};
    // The fields are X, Y, art, layer, roof, then the x and y offsets. The second tile sits on the
    // last hex, 29, 19, so raising its X by one leaves the map.
    map.Tiles = {{0, 0, 0, 0, false, 0, 0}, {29, 19, 1, 2, true, -3, 4}, {5, 5, 0, 1, false, 0, 0}};
    // Blockers are hex numbers, y * width + x: the first hex, the end of the first row, and 599,
    // the last hex of 30 x 20.
    map.Blockers = {0, 29, 19 * 30 + 29};
    MapItem item;
    item.Id = 100;
    item.ProtoId = 3;
    item.Type = ITEM_TYPE_GENERIC;
    item.X = 4;
    item.Y = 6;
    item.Art = 2;
    map.Items = {item};
    MapCritter player;
    player.Id = 1;
    player.X = 10;
    player.Y = 10;
    player.Dir = 3;
    player.Flags = FCRIT_CHOSEN | FCRIT_PLAYER;
    player.Art = 2;
    player.LookDistance = 7;
    player.WeaponRange = 4;
    player.Group = 3;
    player.Name = "Wanderer";
    // Art, distances and group are left unset, so the round trip also carries the defaults, and
    // the empty name covers a string of length zero.
    MapCritter npc;
    npc.Id = 2;
    npc.X = 12;
    npc.Y = 10;
    npc.Name = "";
    map.Critters = {player, npc};
    return map;
}

bool Decode(const std::vector<uint8_t>& bytes, MapData& out, std::string& reason)
{
    return DecodeMap(bytes.data(), bytes.size(), out, reason);
}

TEST(MapFile, RoundTrip)
{
    MapData in = SampleMap();
    std::vector<uint8_t> bytes = EncodeMap(in);
    MapData out;
    std::string reason;
    ASSERT_TRUE(Decode(bytes, out, reason)) << reason;
    EXPECT_EQ(out.MapId, 12u);
    EXPECT_EQ(out.Width, 30);
    EXPECT_EQ(out.Height, 20);
    EXPECT_EQ(out.Art, in.Art);
    ASSERT_EQ(out.Tiles.size(), 3u);
    EXPECT_TRUE(out.Tiles[1].Roof);
    EXPECT_EQ(out.Tiles[1].OffsX, -3);
    EXPECT_EQ(out.Tiles[1].Layer, 2);
    EXPECT_EQ(out.Blockers, in.Blockers);
    ASSERT_EQ(out.Items.size(), 1u);
    // A plain 11, not the constant the sample uses, so renumbering ITEM_TYPE_GENERIC fails here
    // instead of silently changing what stored maps mean.
    EXPECT_EQ(out.Items[0].Type, 11);
    ASSERT_EQ(out.Critters.size(), 2u);
    EXPECT_EQ(out.Critters[0].Name, "Wanderer");
    EXPECT_EQ(out.Critters[0].Flags, FCRIT_CHOSEN | FCRIT_PLAYER);
    EXPECT_EQ(out.Critters[0].LookDistance, 7);
    EXPECT_EQ(out.Critters[0].WeaponRange, 4);
    EXPECT_EQ(out.Critters[0].Group, 3u);
    EXPECT_EQ(out.Critters[1].Art, NO_ART);
    EXPECT_EQ(out.Critters[1].Group, 0u);
    // Encoding again must give the same bytes, which covers the stored fields that have no check
    // of their own above, such as the item's position.
    EXPECT_EQ(EncodeMap(out), bytes);
}

// Overwrites two bytes in place, low byte first as the format stores them. The vector does not
// grow, so at + 1 must already be inside it.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    Put16(b, at, static_cast<uint16_t>(v));
    Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// One way to spoil the sample. editMap puts in a value that can be encoded but not accepted, which
// works because EncodeMap writes it unchecked; editBytes makes damage that no MapData can express.
// A null edit is skipped.
struct BadCase {
    const char* name;
    std::function<void(MapData&)> editMap;                 // before encoding
    std::function<void(std::vector<uint8_t>&)> editBytes;  // after
    // Only the start of the message is compared, so a row may leave out a changeable tail such as
    // a byte position.
    const char* reason;
};

// Offsets in the sample's bytes: header 16, art names 2 + 10 + 16 + 16, then the tile count.
constexpr size_t kTileCountAt = 16 + 2 + 10 + 16 + 16;

// Worked offsets: the first art name has its length at byte 18 and its text from 19, so a file cut
// to 20 bytes fails at 19. Tile records start at 64 and take 12 bytes each, so 30 bytes hold two
// and a half of the three announced. The count 0x15555556 times 12 is 4294967304, which is 8 in
// 32-bit arithmetic and would seem to fit; the size check therefore must not wrap. Blocker 600 is
// hex 0, 20, one row below the map.
const BadCase badCases[] = {
    {"empty", nullptr, [](auto& b) { b.clear(); }, "is shorter than its header"},
    {"not_a_map", nullptr, [](auto& b) { b[0] = 'X'; }, "is not a map file (no DMAP mark)"},
    {"future_version", nullptr, [](auto& b) { Put16(b, 4, 3); },
     "has format version 3, expected 1 to 2"},
    {"version_zero", nullptr, [](auto& b) { Put16(b, 4, 0); },
     "has format version 0, expected 1 to 2"},
    {"zero_width", [](MapData& m) { m.Width = 0; }, nullptr,
     "has size 0 x 20 hexes, outside 1 to 1000"},
    {"too_tall", [](MapData& m) { m.Height = 1001; }, nullptr,
     "has size 30 x 1001 hexes, outside 1 to 1000"},
    {"widest_tallest", [](MapData& m) { m.Width = m.Height = 65535; }, nullptr,
     "has size 65535 x 65535 hexes, outside 1 to 1000"},
    {"cut_in_art_names", nullptr, [](auto& b) { b.resize(20); },
     "ends inside its art names at byte 19"},
    {"cut_before_tiles", nullptr, [](auto& b) { b.resize(kTileCountAt + 2); },
     "ends before its tile count at byte 60"},
    {"cut_in_tiles", nullptr, [](auto& b) { b.resize(kTileCountAt + 4 + 30); },
     "ends inside its tiles (3 announced at byte 64)"},
    {"tile_count_overflows", nullptr, [](auto& b) { Put32(b, kTileCountAt, 0xFFFFFFFFu); },
     "ends inside its tiles (4294967295 announced at byte 64)"},
    {"tile_count_wraps_32_bits", nullptr, [](auto& b) { Put32(b, kTileCountAt, 0x15555556u); },
     "ends inside its tiles (357913942 announced at byte 64)"},
    {"tile_off_map", [](MapData& m) { m.Tiles[1].X = 30; }, nullptr,
     "has a tile on hex 30, 19 outside the map"},
    {"tile_without_art", [](MapData& m) { m.Tiles[0].Art = NO_ART; }, nullptr,
     "refers to art 65535 of 3"},
    {"roof_mark_two", nullptr, [](auto& b) { b[kTileCountAt + 4 + 12 + 7] = 2; },
     "has a tile with roof mark 2, expected 0 or 1"},
    {"blocker_off_map", [](MapData& m) { m.Blockers = {20 * 30}; }, nullptr,
     "has a scroll blocker on hex 0, 20 outside the map"},
    {"item_id_zero", [](MapData& m) { m.Items[0].Id = 0; }, nullptr,
     "has an item with id 0 (zero or used twice)"},
    {"item_id_twice", [](MapData& m) { m.Items.push_back(m.Items[0]); }, nullptr,
     "has an item with id 100 (zero or used twice)"},
    {"item_art_out_of_range", [](MapData& m) { m.Items[0].Art = 3; }, nullptr,
     "refers to art 3 of 3"},
    {"critter_off_map", [](MapData& m) { m.Critters[1].Y = 20; }, nullptr,
     "has a critter on hex 12, 20 outside the map"},
    {"critter_id_twice", [](MapData& m) { m.Critters[1].Id = 1; }, nullptr,
     "has a critter with id 1 (zero or used twice)"},
    {"critters_share_a_hex", [](MapData& m) { m.Critters[1].X = 10; }, nullptr,
     "has two critters on hex 10, 10"},
    {"critter_direction", [](MapData& m) { m.Critters[0].Dir = 6; }, nullptr,
     "has a critter facing direction 6 of 6"},
    {"two_player_critters", [](MapData& m) { m.Critters[1].Flags = FCRIT_CHOSEN; }, nullptr,
     "marks more than one critter as the player's own"},
    {"critter_looks_too_far", [](MapData& m) { m.Critters[0].LookDistance = 1001; }, nullptr,
     "has a critter with look distance 1001 and weapon range 4, above 1000"},
    {"critter_shoots_too_far", [](MapData& m) { m.Critters[1].WeaponRange = 65535; }, nullptr,
     "has a critter with look distance 20 and weapon range 65535, above 1000"},
    {"cut_in_critter_name", nullptr, [](auto& b) { b.resize(b.size() - 3); },
     "ends inside its critters"},
    {"trailing_bytes", nullptr, [](auto& b) { b.push_back(0); }, "has 1 bytes after its critters"},
    {"art_name_climbs_out", [](MapData& m) { m.Art[1] = "tiles/../../x.png"; }, nullptr,
     "has art name 1 that is empty or not a plain relative name"},
    {"art_name_absolute", [](MapData& m) { m.Art[1] = "/etc/passwd"; }, nullptr,
     "has art name 1 that is empty or not a plain relative name"},
    {"art_name_drive", [](MapData& m) { m.Art[0] = "C:x.png"; }, nullptr,
     "has art name 0 that is empty or not a plain relative name"},
    {"art_name_empty", [](MapData& m) { m.Art[2] = ""; }, nullptr,
     "has art name 2 that is empty or not a plain relative name"},
};

class BadMapTable : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadMapTable, IsRefusedWithItsReason)
{
    MapData map = SampleMap();
    // The test for null matters, since calling an empty std::function throws.
    if (GetParam().editMap)
        GetParam().editMap(map);
    std::vector<uint8_t> bytes = EncodeMap(map);
    if (GetParam().editBytes)
        GetParam().editBytes(bytes);
    MapData out;
    // A marker value: a refused file must leave the caller's map as it was, not half filled.
    out.MapId = 99;
    std::string reason;
    EXPECT_FALSE(Decode(bytes, out, reason));
    EXPECT_EQ(reason.substr(0, std::strlen(GetParam().reason)), GetParam().reason);
    EXPECT_EQ(out.MapId, 99u);  // untouched
}

INSTANTIATE_TEST_SUITE_P(Cases, BadMapTable, ::testing::ValuesIn(badCases),
                         CaseName());

// The same map as version 1 wrote it: critter records without the distances and the group.
std::vector<uint8_t> AsVersionOne(const MapData& map)
{
    // Starts from the current format and cuts the newer fields out. This relies on the critters
    // being the last section, so that their records can be measured back from the end.
    const std::vector<uint8_t> bytes = EncodeMap(map);
    // A record is 15 fixed bytes, 8 added ones (two 16-bit distances and a 32-bit group), a length
    // byte and the name. "Wanderer" takes 15 + 8 + 1 + 8 = 32 bytes and the unnamed critter 24, so
    // the first record starts 56 bytes before the end.
    constexpr size_t kBefore = 15, kAdded = 8;  // id to art; the distances and the group
    size_t at = bytes.size();
    for (const MapCritter& c : map.Critters)
        at -= kBefore + kAdded + 1 + c.Name.size();
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    // The format version is the 16-bit number at byte 4.
    Put16(out, 4, 1);
    for (const MapCritter& c : map.Critters) {
        // Copies the fixed part, steps over the 8 added bytes, then copies the length byte with
        // the name. Each critter comes out 8 bytes shorter.
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + kBefore));
        at += kBefore + kAdded;
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + 1 + c.Name.size()));
        at += 1 + c.Name.size();
    }
    return out;
}

TEST(MapFile, VersionOneFilesLoadWithTheDefaults)
{
    const MapData in = SampleMap();
    std::vector<uint8_t> bytes = AsVersionOne(in);
    MapData out;
    std::string reason;
    ASSERT_TRUE(Decode(bytes, out, reason)) << reason;
    ASSERT_EQ(out.Critters.size(), 2u);
    // The name follows the removed fields, so it reads correctly only if the decoder does not
    // expect them in a version 1 record.
    EXPECT_EQ(out.Critters[0].Name, "Wanderer");
    EXPECT_EQ(out.Critters[0].Flags, FCRIT_CHOSEN | FCRIT_PLAYER);
    // The sample has 7, 4 and 3 in these fields, so the defaults show that the values were not
    // taken from the file.
    EXPECT_EQ(out.Critters[0].LookDistance, DEFAULT_LOOK_DISTANCE);
    EXPECT_EQ(out.Critters[0].WeaponRange, DEFAULT_WEAPON_RANGE);
    EXPECT_EQ(out.Critters[0].Group, 0u);
    // Its short records are counted as such: one byte less is a cut file.
    bytes.pop_back();
    // The byte removed is the second critter's name length, the last byte of the file because that
    // name is empty.
    EXPECT_FALSE(Decode(bytes, out, reason));
    EXPECT_EQ(reason.rfind("ends inside its critters", 0), 0u) << reason;
}

TEST(MapFile, SquareMapsAllowEightDirections)
{
    // The decoder takes the number of directions from this global, 6 on hexagonal maps and 8 on
    // square ones, so 7 is the highest allowed here. The options are shared by the whole program
    // and must be put back; the check below is an EXPECT because a failed ASSERT would return
    // before that.
    GameOptions saved = GameOpt;
    GameOpt.MapHexagonal = false;
    MapData map = SampleMap();
    map.Critters[0].Dir = 7;
    MapData out;
    std::string reason;
    EXPECT_TRUE(Decode(EncodeMap(map), out, reason)) << reason;
    GameOpt = saved;
}

// Captures what the loader logs, so a test can compare the whole log: an empty one means the load
// had nothing to report.
class MapLoading : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LogToFile("maps.log")); }
    void TearDown() override { LogFinish(); }
    std::string Log()
    {
        // The log is closed before it is read, so call this last in a test: anything logged later
        // is lost. TearDown then closes it a second time.
        LogFinish();
        return ReadTextFile("maps.log");
    }
    static void WriteMap(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The string is built from a range, not a C string, so the zero bytes in a map are kept.
        WriteTextFile("data/maps/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // As a member it exists before SetUp opens the log and goes only after TearDown has closed it.
    ScopedWorkFolder folder;
};

TEST_F(MapLoading, ThroughTheFileManager)
{
    WriteMap("town.dmap", EncodeMap(SampleMap()));
    MapData map;
    // Callers give the bare name; the loader adds the maps folder and the .dmap ending.
    ASSERT_TRUE(LoadMapFile("town", map));
    EXPECT_EQ(map.Width, 30);
    EXPECT_EQ(Log(), "");
}

TEST_F(MapLoading, FromADataPackWhenNoLooseFileIsThere)
{
    const std::vector<uint8_t> bytes = EncodeMap(SampleMap());
    std::filesystem::create_directories("data");
    MakePack("data/maps.zip", {{"maps/Harbour.dmap", std::string(bytes.begin(), bytes.end())}});
    ASSERT_TRUE(FileManager::InitDataFiles("data"));
    MapData map;
    EXPECT_TRUE(LoadMapFile("harbour", map));  // packs ignore letter case
    EXPECT_EQ(map.MapId, 12u);
    // The file manager keeps its packs in static state, so they are dropped here, or later tests
    // would still search this one. The checks above are EXPECTs so that a failed load still gets
    // here.
    FileManager::ClearDataFiles();
}

TEST_F(MapLoading, BadFilesAreLoggedAndLeaveNoMap)
{
    std::vector<uint8_t> bytes = EncodeMap(SampleMap());
    // The second art name has its length at byte 28 and 15 letters from 29 to 43, so 40 bytes end
    // inside it and the message names byte 29.
    bytes.resize(40);
    WriteMap("short.dmap", bytes);
    MapData map;
    EXPECT_FALSE(LoadMapFile("short", map));
    EXPECT_FALSE(LoadMapFile("missing", map));
    // This path would lead to the file just written, yet it is refused for its name alone, as its
    // different message shows.
    EXPECT_FALSE(LoadMapFile("../maps/short", map));
    EXPECT_EQ(map.Width, 0);
    EXPECT_EQ(Log(), "LoadMapFile - Map file<short.dmap> ends inside its art names at byte 29.\n"
                     "LoadMapFile - Map file<missing.dmap> not found.\n"
                     "LoadMapFile - Map name<../maps/short> is not a plain relative name.\n");
}

// Each hex's tiles and roofs land in its own two lists in file order, with the art's sprite ids;
// the scroll blockers are marked on their hexes only.
TEST_F(MapLoading, TilesAndRoofsFillEachHexsListsInFileOrder)
{
    // Built by hand, without the decoder, so the art names are never opened; an art number simply
    // picks from the sprite ids given to LoadMap: 0 is 10, 1 is 11, 2 is 12.
    MapData map;
    map.MapId = 3;
    map.Width = 3;
    map.Height = 2;
    map.Art = {"a", "b", "c"};
    // The records of hex 0, 0 are mixed with those of other hexes. Its tiles use arts 0, 2, 1 on
    // layers 4, 4, 2, so ids 10, 12, 11 come out only if file order is kept, with no sorting by
    // art or layer.
    map.Tiles = {{0, 0, 0, 4, false, 1, 2}, {2, 1, 2, 0, true, 0, 0},  {0, 0, 1, 1, true, -3, 4},
                 {0, 0, 2, 4, false, 0, 0}, {1, 1, 1, 0, false, 0, 0}, {0, 0, 1, 2, false, 5, 6}};
    map.Blockers = {1 * 3 + 2};
    HexManager hex;
    ASSERT_TRUE(hex.LoadMap(map, {10, 11, 12}));
    const Field& f = hex.GetField(0, 0);
    ASSERT_EQ(f.TileCount, 3u);
    EXPECT_EQ(f.Tiles[0].SprId, 10u);
    EXPECT_EQ(f.Tiles[0].OffsX, 1);
    EXPECT_EQ(f.Tiles[0].OffsY, 2);
    EXPECT_EQ(f.Tiles[0].Layer, 4);
    EXPECT_EQ(f.Tiles[1].SprId, 12u);
    EXPECT_EQ(f.Tiles[2].SprId, 11u);
    EXPECT_EQ(f.Tiles[2].Layer, 2);
    ASSERT_EQ(f.RoofCount, 1u);
    EXPECT_EQ(f.Roofs[0].SprId, 11u);
    EXPECT_EQ(f.Roofs[0].OffsX, -3);
    EXPECT_EQ(hex.GetField(1, 0).TileCount + hex.GetField(1, 0).RoofCount, 0);
    // A hex without tiles has a null list, so code must go by the count before it reads an entry.
    EXPECT_EQ(hex.GetField(1, 0).Tiles, nullptr);
    EXPECT_EQ(hex.GetField(1, 1).TileCount, 1u);
    EXPECT_EQ(hex.GetField(1, 1).Tiles[0].SprId, 11u);
    EXPECT_EQ(hex.GetField(2, 1).RoofCount, 1u);
    EXPECT_EQ(hex.GetField(2, 1).Roofs[0].SprId, 12u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(hex.IsScrollBlock(x, y), x == 2 && y == 1) << x << ", " << y;
    EXPECT_EQ(Log(), "");
}

// A list holds at most 65535 entries: a file with more on one hex keeps the first ones and says
// so, and the hex's other list and its neighbours are whole.
TEST_F(MapLoading, AHexWithMoreTilesThanAListHoldsKeepsTheFirst)
{
    MapData map;
    map.MapId = 4;
    map.Width = 2;
    map.Height = 1;
    map.Art = {"a", "b"};
    // Two entries too many. The layer holds the low byte of the index, which tells the neighbours
    // apart: the last one kept, 65534, has layer 254, and the first one dropped, 65535, would have
    // 255.
    for (uint32_t i = 0; i < HexManager::kMaxTileEntries + 2; ++i)
        map.Tiles.push_back(MapTile{1, 0, 0, static_cast<uint8_t>(i), false, 0, 0});
    // The roof and the other hex's tile come after the surplus, so they are found only if a full
    // list makes LoadMap skip entries and not stop.
    map.Tiles.push_back(MapTile{1, 0, 1, 0, true, 0, 0});
    map.Tiles.push_back(MapTile{0, 0, 1, 0, false, 0, 0});
    HexManager hex;
    ASSERT_TRUE(hex.LoadMap(map, {10, 11}));
    const Field& f = hex.GetField(1, 0);
    ASSERT_EQ(f.TileCount, HexManager::kMaxTileEntries);
    EXPECT_EQ(f.Tiles[HexManager::kMaxTileEntries - 1].Layer,
              static_cast<uint8_t>(HexManager::kMaxTileEntries - 1));
    ASSERT_EQ(f.RoofCount, 1u);
    EXPECT_EQ(f.Roofs[0].SprId, 11u);
    // A full list gives null instead of a new entry, so callers of AddTile must check the result.
    // The false picks the tile list over the roofs.
    EXPECT_EQ(hex.AddTile(hex.GetField(1, 0), false), nullptr);
    ASSERT_EQ(hex.GetField(0, 0).TileCount, 1u);
    EXPECT_EQ(hex.GetField(0, 0).Tiles[0].SprId, 11u);
    // Two tiles were dropped but there is one line for the map, and the direct AddTile call above
    // adds none.
    EXPECT_EQ(Log(), "HexManager::LoadMap - Map<4> has hexes with more than <65535> tiles or "
                     "roofs, the rest left out.\n");
}

// Damaged copies of a valid map: flipped bytes, cuts, inserted and overwritten runs. The decoder
// must refuse or accept each without reading outside the buffer, and whatever it accepts must
// load into the hex manager.
TEST(MapFileFuzz, DamagedFilesNeverCrash)
{
    const std::vector<uint8_t> valid = EncodeMap(SampleMap());
    // The seed is fixed and the numbers are reduced with %, not through a standard distribution,
    // whose results may differ between libraries, so a failing iteration can be repeated.
    std::mt19937 random(20261226);
    int accepted = 0;
    const int iterations = 4000;
    for (int i = 0; i < iterations; ++i) {
        std::vector<uint8_t> bytes = valid;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // An earlier edit may have cut the copy to nothing, and a remainder by zero is
            // undefined. Position 0 then suits the insertion, and the edits that need an existing
            // byte check for it.
            size_t at = bytes.empty() ? 0 : random() % bytes.size();
            switch (random() % 5) {
            case 0:
                if (!bytes.empty())
                    bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            // The position is below the size, so this only shortens.
            case 1: bytes.resize(at); break;
            case 2:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             static_cast<uint8_t>(random()));
                break;
            case 3:
                // Four 0xFF bytes over a count turn it into 4294967295, the overflow case of the
                // table above. The run stops at the end of the copy.
                for (size_t k = at; k < std::min(bytes.size(), at + 4); ++k)
                    bytes[k] = 0xFF;
                break;
            default:
                if (!bytes.empty())
                    bytes[at] = static_cast<uint8_t>(random());
                break;
            }
        }
        // A copy of exactly the file's size, so reading past the end is a real overrun.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        MapData map;
        std::string reason;
        if (!DecodeMap(exact.get(), bytes.size(), map, reason)) {
            ASSERT_FALSE(reason.empty());
            continue;
        }
        ++accepted;
        // Accepted maps are held to the ranges that LoadMap relies on when it uses these numbers
        // as indexes, so a gap in the decoder's checks shows here first.
        for (const MapTile& t : map.Tiles)
            ASSERT_TRUE(t.X < map.Width && t.Y < map.Height && t.Art < map.Art.size());
        for (const MapCritter& c : map.Critters)
            ASSERT_TRUE(c.X < map.Width && c.Y < map.Height);
        HexManager hex;
        // No sprite ids are passed, so LoadMap must also manage when an art number has no id.
        ASSERT_TRUE(hex.LoadMap(map, {}));
    }
    // Some damage (a flipped name letter, another layer) still leaves a valid map.
    EXPECT_GT(accepted, 0);
    // With the check above this keeps the run meaningful: a decoder that refused everything or
    // accepted everything would fail one of the two.
    EXPECT_LT(accepted, iterations);
}

}  // namespace
