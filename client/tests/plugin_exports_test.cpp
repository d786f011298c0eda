/*
 * Loads real plug-in libraries into a client and calls the client's exports from them, checking
 * results, reference counts, log lines and the exact bytes sent. PluginExports prepares the log,
 * the scripts and the "caller" plug-in; Call then finds that plug-in's function for an export, and
 * LoadMap supplies a small map when a test needs one. RunScriptMessages adds a connection to
 * LoopbackPeer, so a message goes from the export into the client's output buffer, over the socket
 * and back to the test. Everything hangs on the global Self, which is set before the scripts load
 * and cleared after they finish.
 */
#include "engine/client.h"
#include "engine/game_options.h"
#include "engine/hex_manager.h"
#include "engine/item.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "engine/script.h"
#include "engine/sprites.h"
#include "plugin_fixture.h"
#include "plugins/davuzad.h"
#include "work_folder.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <vector>

using namespace AngelScript;

namespace {

// The game server's end of the client's connection: listens on a loopback port, takes the one
// connection and reads what arrives.
class LoopbackPeer {
public:
    // Leaves a listening socket behind. From here on a client can connect before Accept is called,
    // because the system completes the connection and queues it.
    LoopbackPeer()
    {
#if defined(_WIN32)
        WSADATA data;
        // Windows refuses socket calls until this has run.
        WSAStartup(MAKEWORD(2, 2), &data);
#endif
        listener = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the system for a free one, so
        // parallel runs do not collide.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener, 1);
#if defined(_WIN32)
        int size = sizeof(address);
#else
        socklen_t size = sizeof(address);
#endif
        // Reads back the port that was chosen; it comes in network byte order.
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    // The peer is still invalid if Accept never ran, and CloseSocket passes over such a handle.
    ~LoopbackPeer()
    {
        CloseSocket(peer);
        CloseSocket(listener);
    }
    uint16_t Port() const
    {
        return port;
    }
    // Blocks until a connection is there, so the client has to connect first.
    void Accept()
    {
        peer = accept(listener, nullptr, nullptr);
    }
    // Collects exactly size bytes, however the stream is cut into pieces. If the connection ends
    // early the result is shorter, and a comparison then fails on length. While it stays open,
    // asking for more than was sent blocks.
    std::vector<uint8_t> Read(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        size_t got = 0;
        while (got < size) {
            int n = recv(peer, reinterpret_cast<char*>(bytes.data() + got),
                         static_cast<int>(size - got), 0);
            // 0 means the other end closed, a negative value an error.
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

private:
#if defined(_WIN32)
    using Handle = SOCKET;
    static void CloseSocket(Handle s)
    {
        // SOCKET is unsigned, so a test for a negative value would not work here.
        if (s != INVALID_SOCKET)
            closesocket(s);
    }
    Handle listener = INVALID_SOCKET, peer = INVALID_SOCKET;
#else
    using Handle = int;
    static void CloseSocket(Handle s)
    {
        // 0 is a valid descriptor; only negative values mean none.
        if (s >= 0)
            close(s);
    }
    Handle listener = -1, peer = -1;
#endif
    uint16_t port = 0;
};

// A running client with scripts and one plug-in, all inside a folder of its own.
class PluginExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // First, so that the failures below can print what the client logged.
        ASSERT_TRUE(LogToFile("client.log"));
        // The exports take no client argument, so the global must point at this one before scripts
        // or plug-ins can run.
        Self = &client;
        ASSERT_TRUE(client.ReloadScripts()) << ReadTextFile("client.log");
        // The library has to be in the cache folder before it is loaded by its short name.
        InstallPlugin("caller", "cache\\scripts.caller.dll");
        plugin = Script::LoadDynamicLibrary("caller");
        ASSERT_NE(plugin, nullptr) << ReadTextFile("client.log");
    }
    void TearDown() override
    {
        // Scripts end while Self and the client still exist. Self is cleared afterwards, since the
        // client is destroyed next.
        Script::Finish();
        Self = nullptr;
    }
    template <typename Function>
    Function Call(const char* exportName)
    {
        // Looks for "Call_" plus the export's name, with the type the caller passes in; the type
        // is not checked against the library.
        Function function = FindIn<Function>(plugin, (std::string("Call_") + exportName).c_str());
        // An ASSERT cannot be used in a function that returns a value, so a missing export is
        // named here and the test goes on.
        EXPECT_NE(function, nullptr) << exportName;
        return function;
    }
    // A map of 20 x 20 hexes with these items (id, type) on hex (3, 3), the view built on it.
    void LoadMap(const std::vector<std::pair<uint32_t, uint8_t>>& items = {})
    {
        MapData map;
        map.MapId = 1;
        map.Width = 20;
        map.Height = 20;
        for (const auto& [id, type] : items)
            map.Items.push_back(MapItem{id, static_cast<uint16_t>(100 + type), type, 3, 3});
        // A failed ASSERT leaves only this helper; the calling test continues.
        ASSERT_TRUE(client.HexMngr.LoadMap(map, {}));
        // The view is placed at hex (5, 7), which the view queries later expect back.
        client.HexMngr.RebuildMap(5, 7);
    }

    // Declared before the client and so destroyed after it: the folder outlasts everything that
    // uses its files.
    ScopedWorkFolder folder;
    DAClient client;
    void* plugin = nullptr;
};

// Slot 0 is empty and slot 1 stands on frame 2, so the answer is Ind[2] = 23. An empty slot, the
// index just past the end and the largest index all give 0.
TEST_F(PluginExports, AnimationFrameIsTheCurrentOnesSpriteAndZeroForNoAnimation)
{
    std::unique_ptr<AnyFrames> frames = AnyFrames::Create(3, 300);
    frames->Ind = {21, 22, 23};
    client.Animations.emplace_back();
    client.Animations.push_back(std::make_unique<DAClient::IfaceAnim>());
    // Only lent to the animation; the test's unique_ptr keeps ownership.
    client.Animations[1]->Frames = frames.get();
    client.Animations[1]->CurSpr = 2;
    auto curSpr = Call<Client_AnimGetCurSpr_t>("Client_AnimGetCurSpr");
    EXPECT_EQ(curSpr(1), 23u);
    EXPECT_EQ(curSpr(0), 0u);
    EXPECT_EQ(curSpr(2), 0u);
    EXPECT_EQ(curSpr(0xFFFFFFFF), 0u);
}

// The layers start as 4, 1, 1. Changing layer 1 must hit index 1 only, keep its sprite id 12 and
// leave index 2 alone. Layer 9 is absent, so it is appended with sprite id 0.
TEST_F(PluginExports, ChangeTileUpdatesTheFirstEntryOfALayerOrAppendsOne)
{
    auto changeTile = Call<Field_ChangeTile_t>("Field_ChangeTile");
    LoadMap();
    Field& field = client.HexMngr.GetField(4, 5);
    // Only the addresses matter: they serve as distinguishable animation pointers and are not real
    // animations, so nothing may read through them.
    int frames[2];
    auto* first = reinterpret_cast<AnyFrames*>(&frames[0]);
    auto* second = reinterpret_cast<AnyFrames*>(&frames[1]);
    for (const TileEntry& tile :
         {TileEntry{11, 0, 0, 4}, TileEntry{12, 0, 0, 1}, TileEntry{13, 0, 0, 1}})
        *client.HexMngr.AddTile(field, false) = tile;

    TileEntry* changed = changeTile(&field, first, -5, 7, 1, false);
    EXPECT_EQ(changed, &field.Tiles[1]);
    EXPECT_EQ(changed->Anim, first);
    EXPECT_EQ(changed->OffsX, -5);
    EXPECT_EQ(changed->OffsY, 7);
    EXPECT_EQ(changed->Layer, 1);
    EXPECT_EQ(changed->SprId, 12u);
    EXPECT_EQ(field.Tiles[2].Anim, nullptr);

    TileEntry* added = changeTile(&field, second, 2, 3, 9, false);
    ASSERT_EQ(field.TileCount, 4u);
    EXPECT_EQ(added, &field.Tiles[3]);
    EXPECT_EQ(added->Anim, second);
    EXPECT_EQ(added->Layer, 9);
    EXPECT_EQ(added->SprId, 0u);

    // Layer 1 exists among the tiles but not among the roofs, so this appends to the roof list and
    // leaves the tiles as they are.
    TileEntry* roof = changeTile(&field, second, 0, 0, 1, true);
    ASSERT_EQ(field.RoofCount, 1u);
    EXPECT_EQ(roof, &field.Roofs[0]);
    EXPECT_EQ(field.TileCount, 4u);
    EXPECT_EQ(field.Tiles[1].Anim, first);
}

// The map's lists share one block: a list a plug-in grows past its room moves, keeps its
// entries in order and leaves its neighbours' entries as they were.
TEST_F(PluginExports, ChangeTileGrowsAListWithoutTouchingItsNeighbours)
{
    auto changeTile = Call<Field_ChangeTile_t>("Field_ChangeTile");
    MapData map;
    map.MapId = 1;
    map.Width = 4;
    map.Height = 1;
    map.Art = {"a", "b", "c", "d"};
    // Each hex gets one tile at layer 0 whose art index is its column, so its sprite id becomes
    // 100 + x and shows whose entry it is.
    for (uint16_t x = 0; x < 4; ++x)
        map.Tiles.push_back(MapTile{x, 0, x, 0, false, 0, 0});
    // A roof on the hex that will grow, to show that its other list survives the move.
    map.Tiles.push_back(MapTile{1, 0, 0, 7, true, 0, 0});
    ASSERT_TRUE(client.HexMngr.LoadMap(map, {100, 101, 102, 103}));
    Field& grown = client.HexMngr.GetField(1, 0);
    int frames[40];
    // Layer 0 is taken, so layers 1 to 40 are all appended and each entry's index equals its
    // layer.
    for (uint8_t layer = 1; layer <= 40; ++layer) {
        TileEntry* entry = changeTile(&grown, reinterpret_cast<AnyFrames*>(&frames[layer - 1]),
                                      layer, 0, layer, false);
        ASSERT_NE(entry, nullptr);
        // The list may have moved, so its address is read again each time; the returned pointer
        // must lie in the new place.
        EXPECT_EQ(entry, &grown.Tiles[layer]);
    }
    // The original tile and the 40 added ones.
    ASSERT_EQ(grown.TileCount, 41u);
    EXPECT_EQ(grown.Tiles[0].SprId, 101u);
    for (uint8_t layer = 1; layer <= 40; ++layer) {
        EXPECT_EQ(grown.Tiles[layer].Layer, layer);
        EXPECT_EQ(grown.Tiles[layer].OffsX, layer);
        EXPECT_EQ(grown.Tiles[layer].Anim, reinterpret_cast<AnyFrames*>(&frames[layer - 1]));
    }
    ASSERT_EQ(grown.RoofCount, 1u);
    EXPECT_EQ(grown.Roofs[0].Layer, 7);
    for (int x : {0, 2, 3}) {
        const Field& other = client.HexMngr.GetField(x, 0);
        ASSERT_EQ(other.TileCount, 1u) << x;
        EXPECT_EQ(other.Tiles[0].SprId, 100u + x) << x;
        EXPECT_EQ(other.Tiles[0].Anim, nullptr) << x;
        EXPECT_EQ(other.RoofCount, 0u) << x;
    }

    // A cell of no loaded map has no storage to grow into: refused, as is one of a map left.
    Field stray;
    EXPECT_EQ(changeTile(&stray, nullptr, 0, 0, 1, false), nullptr);
    EXPECT_EQ(stray.TileCount, 0u);
    // An address inside the map's cells but in the middle of one. Checking that it lies between
    // the first and last cell would accept it, so the export must also check the cell boundary.
    auto* halfway = reinterpret_cast<Field*>(reinterpret_cast<char*>(&grown) + sizeof(Field) / 2);
    EXPECT_EQ(changeTile(halfway, nullptr, 0, 0, 99, false), nullptr);
    EXPECT_EQ(grown.TileCount, 41u);
    EXPECT_EQ(client.HexMngr.GetField(2, 0).TileCount, 1u);
    client.HexMngr.UnloadMap();
    // Only the address of the former cell is passed; the reference is not read after the unload.
    EXPECT_EQ(changeTile(&grown, nullptr, 0, 0, 1, false), nullptr);
    EXPECT_EQ(ReadTextFile("client.log")
                      .find("Field_ChangeTile - The hex cell is not one of the "
                            "loaded map's, nothing changed.\n") != std::string::npos,
              true);
}

// Of the six items only ids 1 and 5 count: grid, generic and wall items are skipped by type, and
// the door because it is marked invalid.
TEST_F(PluginExports, AllItemsSkipsSceneryWallsAndInvalidItemsAndHoldsReferences)
{
    LoadMap({{1, ITEM_TYPE_ARMOR},
             {2, ITEM_TYPE_GRID},
             {3, ITEM_TYPE_GENERIC},
             {4, ITEM_TYPE_WALL},
             {5, ITEM_TYPE_MISC},
             {6, ITEM_TYPE_DOOR}});
    const std::vector<ItemCl*>& items = client.HexMngr.GetItems();
    ASSERT_EQ(items.size(), 6u);
    items[5]->IsNotValid = true;
    auto allItems = Call<HexMngr_GetAllItems_ScriptArray_t>("HexMngr_GetAllItems_ScriptArray");

    // Without an array the call only counts, so no item may gain a reference.
    EXPECT_EQ(allItems(nullptr), 2);
    for (ItemCl* item : items)
        EXPECT_EQ(item->RefCounter, 1) << item->Id;

    asITypeInfo* type = Script::GetEngine()->GetTypeInfoByDecl("array<ItemCl@>");
    ASSERT_NE(type, nullptr);
    // Starts with one null element, to show that items are appended and existing elements stay.
    CScriptArray* array = CScriptArray::Create(type, 1u);
    // The result is the number of items added, not the array's new size of 3.
    EXPECT_EQ(allItems(array), 2);
    ASSERT_EQ(array->GetSize(), 3u);
    EXPECT_EQ(*static_cast<ItemCl**>(array->At(0)), nullptr);
    EXPECT_EQ(*static_cast<ItemCl**>(array->At(1)), items[0]);
    EXPECT_EQ(*static_cast<ItemCl**>(array->At(2)), items[4]);
    // One reference is the map's, the other the array's; releasing the array gives the second
    // back.
    EXPECT_EQ(items[0]->RefCounter, 2);
    EXPECT_EQ(items[4]->RefCounter, 2);
    EXPECT_EQ(items[1]->RefCounter, 1);
    array->Release();
    EXPECT_EQ(items[0]->RefCounter, 1);
}

// The map does hold an item, but one of a skipped type, so the answer is 0 and the array stays
// empty.
TEST_F(PluginExports, AllItemsOfAnEmptyListLeavesTheArrayAlone)
{
    LoadMap({{2, ITEM_TYPE_GRID}});
    asITypeInfo* type = Script::GetEngine()->GetTypeInfoByDecl("array<ItemCl@>");
    CScriptArray* array = CScriptArray::Create(type, 0u);
    EXPECT_EQ(Call<HexMngr_GetAllItems_ScriptArray_t>("HexMngr_GetAllItems_ScriptArray")(array), 0);
    EXPECT_EQ(array->GetSize(), 0u);
    array->Release();
}

TEST_F(PluginExports, ViewQueriesAnswerOnlyWithAMap)
{
    auto screenHexes = Call<HexMngr_GetScreenHexes_t>("HexMngr_GetScreenHexes");
    auto position = Call<HexMngr_GetHexCurrentPosition_t>("HexMngr_GetHexCurrentPosition");
    // Values no query would give here, so a refused call that still wrote its outputs would show.
    int x = -99, y = -99;
    EXPECT_FALSE(screenHexes(&x, &y));
    EXPECT_FALSE(position(3, 3, &x, &y));
    EXPECT_EQ(x, -99);
    EXPECT_EQ(y, -99);

    LoadMap();
    ASSERT_TRUE(screenHexes(&x, &y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);

    // A hex of the view lies where the view put it; one far off the map is still computed.
    const std::vector<ViewField>& view = client.HexMngr.GetViewField();
    // Takes a hex on the map, since the export's unsigned coordinates cannot express a negative
    // one, and away from column 5, where the view was set.
    auto onMap = std::find_if(view.begin(), view.end(), [&](const ViewField& vf) {
        return client.HexMngr.IsHexOnMap(vf.HexX, vf.HexY) && vf.HexX != 5;
    });
    ASSERT_NE(onMap, view.end());
    const ViewField& shown = *onMap;
    ASSERT_TRUE(
        position(static_cast<uint16_t>(shown.HexX), static_cast<uint16_t>(shown.HexY), &x, &y));
    EXPECT_EQ(x, shown.ScrX);
    EXPECT_EQ(y, shown.ScrY);
    int farX = 0, farY = 0, nextX = 0, nextY = 0;
    ASSERT_TRUE(position(500, 500, &farX, &farY));
    // Two columns further, so both have the same parity and any offset between odd and even
    // columns cancels out. What remains is twice the hex width at the same height.
    ASSERT_TRUE(position(502, 500, &nextX, &nextY));
    EXPECT_EQ(nextX - farX, 2 * GameOpt.MapHexWidth);
    EXPECT_EQ(nextY, farY);
}

// The sprite keeps the caller's addresses instead of copies, so those variables must live as long
// as it stays in the tree. The valid flag tells the caller when that ends: insertion sets it and
// clearing the tree resets it.
TEST_F(PluginExports, InsertSpriteGoesIntoTheMainTreeWithTheCallersAddresses)
{
    auto drawTree = Call<HexMngr_GetDrawTree_t>("HexMngr_GetDrawTree");
    auto insert = Call<Sprites_InsertSprite_t>("Sprites_InsertSprite");
    Sprites* tree = drawTree();
    ASSERT_EQ(tree, &client.HexMngr.GetDrawTree());

    uint32_t id = 77;
    int16_t ox = 1, oy = 2;
    uint8_t alpha = 128;
    bool valid = false;
    Sprite* sprite =
        insert(tree, DRAW_ORDER_ITEM, 4, 6, 0, 30, 40, 5, &id, &ox, &oy, &alpha, nullptr, &valid);
    ASSERT_EQ(tree->Size(), 1u);
    EXPECT_EQ(sprite, &(*tree)[0]);
    EXPECT_EQ(sprite->HexX, 4);
    EXPECT_EQ(sprite->HexY, 6);
    EXPECT_EQ(sprite->ScrX, 30);
    EXPECT_EQ(sprite->ScrY, 40);
    EXPECT_EQ(sprite->Id(), 77u);
    EXPECT_EQ(sprite->OffsX, &ox);
    EXPECT_EQ(sprite->Alpha, &alpha);
    EXPECT_EQ(sprite->DrawEffect, nullptr);
    EXPECT_TRUE(valid);
    // The tree belongs to the client and outlives the locals above, so the sprite has to go before
    // the test returns.
    tree->Clear();
    EXPECT_FALSE(valid);
}

// A careless plug-in's calls: each export refuses what it cannot use, logs why, and writes
// nothing.
TEST_F(PluginExports, CarelessArgumentsAreRefusedWithALogLine)
{
    LoadMap({{1, ITEM_TYPE_ARMOR}, {5, ITEM_TYPE_MISC}});
    InstallPlugin("hostile", "cache\\scripts.hostile.dll");
    void* hostile = Script::LoadDynamicLibrary("hostile");
    ASSERT_NE(hostile, nullptr) << ReadTextFile("client.log");
    using Run = CScriptArray*(DAVUZAD_CDECL*)();
    Run run = FindIn<Run>(hostile, "Hostile_Run");
    ASSERT_NE(run, nullptr);

    // Taken before the calls, because the loaded map may already have put sprites into the tree.
    const size_t sprites = client.HexMngr.GetDrawTree().Size();
    CScriptArray* ints = run();
    // The plug-in's own record shows that every call was made and returned, in this order.
    EXPECT_EQ(ReadTextFile("hostile.calls"),
              "InsertSprite<1>\nChangeTile<1>\nSendRunScript<1>\nScreenHexes<1>\n"
              "HexPosition<1>\nAllItems<1>\n");
    ASSERT_NE(ints, nullptr);
    // This is the array of the wrong element type from the last call; it must come back empty. The
    // test releases it.
    EXPECT_EQ(ints->GetSize(), 0u);
    ints->Release();
    EXPECT_EQ(client.HexMngr.GetDrawTree().Size(), sprites);
    EXPECT_TRUE(client.Bout.IsEmpty());
    for (ItemCl* item : client.HexMngr.GetItems())
        EXPECT_EQ(item->RefCounter, 1);
    const std::string log = ReadTextFile("client.log");
    for (const char* line : {
             "Sprites_InsertSprite - No sprite tree given, nothing inserted.\n",
             "Field_ChangeTile - No hex cell given, nothing changed.\n",
             "Net_SendRunScript - No function name given, nothing sent.\n",
             "HexMngr_GetScreenHexes - No output address given.\n",
             "HexMngr_GetHexCurrentPosition - No output address given.\n",
             "HexMngr_GetAllItems_ScriptArray - The array does not hold ItemCl@, no items.\n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

// Fails each request, as if memory had run out.
void* FailingAlloc(size_t)
{
    return nullptr;
}

TEST_F(PluginExports, AllItemsWritesNothingWhenTheArrayCannotGrow)
{
    LoadMap({{1, ITEM_TYPE_ARMOR}});
    asITypeInfo* type = Script::GetEngine()->GetTypeInfoByDecl("array<ItemCl@>");
    CScriptArray* array = CScriptArray::Create(type, 0u);
    // The allocator is shared by all script arrays. It is swapped after Create, which needs memory
    // itself, and restored straight after the call, before any check.
    CScriptArray::SetMemoryFunctions(FailingAlloc, asFreeMem);
    const int count =
        Call<HexMngr_GetAllItems_ScriptArray_t>("HexMngr_GetAllItems_ScriptArray")(array);
    CScriptArray::SetMemoryFunctions(asAllocMem, asFreeMem);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array->GetSize(), 0u);
    // The map's own reference only: an item that could not be stored must not be counted as held.
    EXPECT_EQ(client.HexMngr.GetItems()[0]->RefCounter, 1);
    EXPECT_NE(ReadTextFile("client.log")
                  .find("HexMngr_GetAllItems_ScriptArray - The array cannot grow, no items.\n"),
              std::string::npos);
    array->Release();
}

// A plug-in compiled against davuzad.h reads the options block through the header's layout.
TEST_F(PluginExports, PlugInReadsTheGameOptionsThroughTheHeader)
{
    InstallPlugin("full", "cache\\scripts.full.dll");
    void* full = Script::LoadDynamicLibrary("full");
    ASSERT_NE(full, nullptr) << ReadTextFile("client.log");
    using Describe = void(DAVUZAD_CDECL*)(char*, int);
    Describe describe = FindIn<Describe>(full, "DescribeOptions");
    ASSERT_NE(describe, nullptr);
    // Values unlike the defaults, and of several types, so a field read from the wrong offset
    // shows up in the text.
    GameOpt.ScreenWidth = 1234;
    GameOpt.Port = 4567;
    GameOpt.SpritesZoom = 1.75f;
    GameOpt.MapHexWidth = 48;
    GameOpt.ShowRoof = false;
    // 52 characters, too long for a string's internal buffer, so the plug-in must follow the
    // pointer to the heap. The short "engl" tests the other form.
    GameOpt.DaDataPath = "D:\\Games\\Drossmoor\\a data folder longer than sixteen";
    GameOpt.Language = "engl";
    GameOpt.ShowCrit = true;
    char text[512] = {};
    describe(text, sizeof(text));
    EXPECT_EQ(std::string(text),
              "ScreenWidth<1234> Port<4567> SpritesZoom<1.75> MapHexWidth<48> ShowRoof<0> "
              "DaDataPath<D:\\Games\\Drossmoor\\a data folder longer than sixteen:52> "
              "Language<engl> ShowCrit<1>");
}

// The same client, connected to a peer in the same thread.
class RunScriptMessages : public PluginExports {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since it creates the scripts and sets Self.
        PluginExports::SetUp();
        // The listening socket queues the connection, so connecting first and accepting afterwards
        // works without a second thread.
        ASSERT_TRUE(client.NetConnect("localhost", peer.Port()));
        peer.Accept();
    }
    // Sending only fills the client's output buffer; NetOutput pushes it to the socket. Pass the
    // exact number of bytes expected, as Read waits for all of them.
    std::vector<uint8_t> Sent(size_t size)
    {
        client.NetOutput();
        return peer.Read(size);
    }
    LoopbackPeer peer;
};

// id, length, unsafe, name length and "Ping", p0 = 1, p1 = -2, p2 = 0x01020304; then the tail.
std::vector<uint8_t> PingMessage(uint8_t length, uint8_t unsafe, std::vector<uint8_t> tail)
{
    // 27 bytes before the tail, numbers lowest byte first, so -2 is FE FF FF FF. The tail holds a
    // two-byte text length, the text, a two-byte value count and four bytes per value. The length
    // covers the whole message: an empty tail is 4 zero bytes and makes 31.
    std::vector<uint8_t> bytes = {0xAA, 0x7F, 0x5A, 0xBD, length, 0,   0, 0, unsafe,
                                  4,    0,    'P',  'i',  'n',    'g', 1, 0, 0,
                                  0,    0xFE, 0xFF, 0xFF, 0xFF,   4,   3, 2, 1};
    for (uint8_t b : tail)  // one by one: GCC 12 misreads a range insert here (-Warray-bounds)
        bytes.push_back(b);
    return bytes;
}

TEST_F(RunScriptMessages, WithoutTextOrValuesTheMessageIs31Bytes)
{
    auto send = Call<Net_SendRunScript_t>("Net_SendRunScript");
    send(false, "Ping", 1, -2, 0x01020304, nullptr, nullptr, 0);
    EXPECT_EQ(Sent(31), PingMessage(31, 0, {0, 0, 0, 0}));
    EXPECT_EQ(client.BytesSend, 31u);
    // Everything was handed to the socket, nothing is left waiting.
    EXPECT_TRUE(client.Bout.IsEmpty());
}

// A count of 0 or a null address each give the plain 31-byte message. With both, the tail is 2 + 2
// + 2 + 8 = 14 bytes and the length 41.
TEST_F(RunScriptMessages, ValuesNeedBothAnAddressAndACount)
{
    auto send = Call<Net_SendRunScript_t>("Net_SendRunScript");
    const uint32_t values[] = {7, 0xFFFFFFFF};
    send(false, "Ping", 1, -2, 0x01020304, nullptr, values, 0);
    send(false, "Ping", 1, -2, 0x01020304, nullptr, nullptr, 2);
    send(true, "Ping", 1, -2, 0x01020304, "ab", values, 2);
    std::vector<uint8_t> expected = PingMessage(31, 0, {0, 0, 0, 0});
    // A copy, because a vector must not be given a range of its own elements to insert.
    std::vector<uint8_t> again = expected;
    std::vector<uint8_t> full =
        PingMessage(41, 1, {2, 0, 'a', 'b', 2, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    expected.insert(expected.end(), again.begin(), again.end());
    expected.insert(expected.end(), full.begin(), full.end());
    // The stream has no message boundaries, so all three are read and compared as one run of 103
    // bytes.
    EXPECT_EQ(Sent(expected.size()), expected);
}

TEST_F(RunScriptMessages, ScriptFunctionsSendTheSameMessage)
{
    // The first call uses the unsafe variant with null for text and values, the second the plain
    // one with both. Only the unsafe byte and the tail may differ from what the export sends.
    asIScriptModule* module = Script::BuildModule(
        "net", "void main() { RunServerScriptUnsafe(\"Ping\", 1, -2, 0x01020304, null, null);\n"
               "  int[] values = {7};\n  string name = \"Ping\", text = \"ab\";\n"
               "  RunServerScript(name, 1, -2, 0x01020304, text, values); }\n");
    ASSERT_NE(module, nullptr) << ReadTextFile("client.log");
    ASSERT_TRUE(Script::RunFunction(module, "void main()"));
    std::vector<uint8_t> expected = PingMessage(31, 1, {0, 0, 0, 0});
    // 27 bytes and a tail of 2 + 2 + 2 + 4 make 37.
    std::vector<uint8_t> second = PingMessage(37, 0, {2, 0, 'a', 'b', 1, 0, 7, 0, 0, 0});
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Sent(expected.size()), expected);
}

// Lengths travel in two bytes, so 65536 would arrive as 0. Name and values are each tried one past
// the limit, and the text exactly at it.
TEST_F(RunScriptMessages, LengthsOver65535AreRefusedAndNothingIsSent)
{
    auto send = Call<Net_SendRunScript_t>("Net_SendRunScript");
    const std::string longName(65536, 'n');
    send(false, longName.c_str(), 0, 0, 0, nullptr, nullptr, 0);
    std::vector<uint32_t> values(65536, 1);
    send(false, "Ping", 0, 0, 0, nullptr, values.data(), 65536);
    // Refused before anything is written, so no half message is left in the buffer.
    EXPECT_TRUE(client.Bout.IsEmpty());
    EXPECT_NE(ReadTextFile("client.log")
                  .find("DAClient::Net_SendRunScript - Message not sent, name<65536> text<0> "
                        "values<0>, at most 65535 each.\n"),
              std::string::npos);
    EXPECT_NE(ReadTextFile("client.log").find("name<4> text<0> values<65536>"), std::string::npos);
    const std::string longest(65535, 't');
    send(false, "Ping", 0, 0, 0, longest.c_str(), nullptr, 0);
    // Still in the buffer, as nothing has called NetOutput: the 31 bytes of a message without text
    // plus the text itself.
    EXPECT_EQ(client.Bout.Size(), 31u + 65535u);
}

}  // namespace
