// Hostile game folders through the client program itself: each case writes one small hostile
// item (a data pack, art, a map, scripts, the configuration file) into a fresh game folder and
// runs the program on it under a time limit. None may crash it or hang it; each is refused
// with its log line, and the client goes on, or stops with its start-up failure where the item
// is required.
#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../data_pack.h"
#include "../work_folder.h"
#include "client_process.h"
#include "engine/crash_notice.h"
#include "engine/file_manager.h"
#include "engine/map_file.h"
#include "image_fixtures.h"

namespace {

// A run under Wine starts in a few seconds; a script call's time limit is five.
constexpr int kRunLimitSeconds = 90;

// The path is relative to the data folder: inside a pack it is the entry's name as it stands,
// while a loose file is written under "data/" + kPanel. The log shows it with backslashes.
const std::string kPanel = "art/intrface/panel.png";

std::string Png(int w, int h)
{
    return AsText(EncodePng(w, h, PlacePixels(w, h, 0x10)));
}

// A 4 x 4 map with the art list `art`, whose tiles show its first name.
void WriteMap(const std::vector<std::string>& art)
{
    // The art names go into the map as given, without a check here, so that a case can pass a name
    // the client has to refuse.
    MapData map;
    map.MapId = 7;
    map.Width = 4;
    map.Height = 4;
    map.Art = art;
    for (uint16_t y = 0; y < map.Height; ++y)
        for (uint16_t x = 0; x < map.Width; ++x)
            map.Tiles.push_back(MapTile{x, y, 0, 0, false, 0, 0});
    // The bytes are copied by range, so zeros inside the map survive the way into a string. The
    // file name must stay "town", which the test passes to -LocalMap.
    const std::vector<uint8_t> bytes = EncodeMap(map);
    WriteTextFile("data/maps/town.dmap", std::string(bytes.begin(), bytes.end()));
}

void WriteScripts(const std::string& list, const std::string& main)
{
    // main.fos is written even where the list names another script, so a case about the list still
    // passes some text for it.
    WriteTextFile("data/scripts/client.lst", list);
    WriteTextFile("data/scripts/main.fos", main);
}

// Puts together a valid PNG of 8192 x 8192 pixels by hand. Its rows take (8192 * 4 + 1) * 8192 =
// 268443648 bytes before compression, one extra byte per row for the PNG filter type.
std::string LargePng()
{
    const uint32_t side = 8192;
    std::string raw;
    raw.reserve((side * 4 + 1) * side);
    // Byte 0 of the row stays zero, the PNG filter type "none"; the pixel bytes start at index 1.
    // All rows are equal, which keeps the compressed file small.
    std::string row(side * 4 + 1, '\0');
    for (uint32_t x = 0; x < side * 4; x++)
        row[x + 1] = static_cast<char>(x * 7);
    for (uint32_t y = 0; y < side; y++)
        raw += row;
    // compress2 takes the buffer's capacity in zSize and leaves the written length there, so the
    // buffer starts at the upper bound and is cut to length afterwards.
    std::string z(compressBound(static_cast<uLong>(raw.size())), '\0');
    uLongf zSize = static_cast<uLongf>(z.size());
    compress2(reinterpret_cast<Bytef*>(z.data()), &zSize,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 1);
    z.resize(zSize);
    // PNG numbers are big-endian: 8192, or 0x2000, becomes the bytes 00 00 20 00.
    auto be = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The length counts the data alone, while the CRC covers the kind and the data. IEND therefore
    // has length 0 but still a CRC over its four letters.
    auto chunk = [&](const std::string& kind, const std::string& data) {
        const std::string body = kind + data;
        return be(static_cast<uint32_t>(data.size())) + body + be(Crc32Of(body));
    };
    // Both literals with binary bytes are given their length: the five header bytes after the
    // sizes (8 bits a channel, RGBA, three zeros) would otherwise end at the first zero.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be(side) + be(side) + std::string("\x08\x06\0\0\0", 5)) +
           chunk("IDAT", z) + chunk("IEND", "");
}

// Changes only the name and the declared size; the stored data and the CRC stay those of the
// honest entry, so the size is the one thing that does not fit.
RawEntry Lying(const std::string& name, RawEntry entry, uint64_t size)
{
    entry.name = name;
    entry.size = size;
    return entry;
}

enum class Outcome {
    Runs,          // the client goes on without the item and ends when its window closes
    StopsAtStart,  // the item is required: the start-up fails and the client ends with -1
};

// One row of the corpus. `write` runs inside the test, after the usual configuration is in place,
// so it may replace that file too.
struct Case {
    const char* name;
    std::function<void()> write;
    // Searched for as a part of the log, so a fragment of a line is enough where the rest varies.
    const char* logged;
    bool localMap = false;  // enters data/maps/town.dmap
    Outcome outcome = Outcome::Runs;
};

// The budget for one entry is 285212672 bytes, or 272 MiB. A declared size of 2^32 + 5 would look
// like 5 if it were cut to 32 bits, so the expected line must show the full 4294967301.
const Case kCases[] = {
    // Data packs: the panel is the first art the client reads.
    {"entry declaring 2^40 bytes",
     [] { MakeRawPack("data/a.zip", {Lying(kPanel, HonestEntry("", "x"), uint64_t(1) << 40)}); },
     "FileManager::LoadFile - File<art\\intrface\\panel.png> of data pack<data\\a.zip> declares "
     "<1099511627776> bytes, over the budget of <285212672> bytes.\n"},
    {"entry declaring 2^32 + 5 bytes, 5 in 32 bits",
     [] { MakeRawPack("data/a.zip", {Lying(kPanel, HonestEntry("", "12345"), (1ull << 32) + 5)}); },
     "declares <4294967301> bytes, over the budget of <285212672> bytes.\n"},
    {"entry declaring 1.5 GiB from 4 KiB",
     [] {
         // 3 << 29 is 1610612736, which still fits 32 unsigned bits but is over the budget.
         MakeRawPack("data/a.zip",
                     {Lying(kPanel, HonestEntry("", std::string(4096, '\0'), 8), 3ull << 29)});
     },
     "declares <1610612736> bytes, over the budget of <285212672> bytes.\n"},
    {"entry declaring 200 MiB from 4 KiB",
     [] {
         // 200 MiB is inside the budget of 272 MiB, so the refusal has to come from the entry's
         // second limit, which the expected text names with "more than its".
         MakeRawPack("data/a.zip",
                     {Lying(kPanel, HonestEntry("", std::string(4096, '\0'), 8), 200u << 20)});
     },
     "declares <209715200> bytes, more than its <"},
    {"entry that fails its CRC",
     [] {
         // An XOR with a nonzero value is certain to change the CRC, whatever it was; data and
         // sizes stay right.
         RawEntry e = HonestEntry(kPanel, Png(8, 8));
         e.crc ^= 0x5A;
         MakeRawPack("data/a.zip", {e});
     },
     "of data pack<data\\a.zip> is unreadable, error<CRC error>.\n"},
    {"entry of 256 MiB of zeros in a pack of a quarter MiB",
     [] { MakeRawPack("data/a.zip", {HonestEntry(kPanel, std::string(256u << 20, '\0'), 8)}); },
     "SpriteManager::LoadSingleImage - Can't decode file<panel.png>"},
    // Art.
    {"PNG cut short", [] { WriteTextFile("data/" + kPanel, Png(40, 30).substr(0, 60)); },
     "SpriteManager::LoadSingleImage - Can't decode file<panel.png>"},
    {"PNG claiming 65535 x 65535",
     [] {
         // Width and height begin at byte 16, after the 8-byte signature, the chunk's length and
         // its kind. Each becomes 00 00 FF FF, or 65535.
         std::string png = Png(4, 4);
         png.replace(16, 8, std::string("\0\0\xFF\xFF\0\0\xFF\xFF", 8));
         WriteTextFile("data/" + kPanel, png);
     },
     "SpriteManager::LoadSingleImage - Can't decode file<panel.png>"},
    {"dafrm frame outside the game folder",
     [] {
         // The frame's name climbs three levels from data/art/tiles to this file. It really exists
         // there, so the refusal comes from the name and not from a missing file.
         WriteTextFile("outside.png", Png(2, 2));
         WriteTextFile("data/art/tiles/torch.dafrm", "dafrm 1\nframe ../../../outside.png\n");
         WriteMap({"torch.dafrm"});
     },
     "SpriteManager::LoadAnimationDafrm - Frame<../../../outside.png> of file<torch.dafrm> is "
     "not a plain relative name.\n",
     true},
    {"dafrm of 65535 frames of one small image",
     [] {
         WriteTextFile("data/art/tiles/dot.png", Png(3, 3));
         std::string text = "dafrm 1\n";
         for (int i = 0; i < 65535; i++)
             text += "frame dot.png\n";
         WriteTextFile("data/art/tiles/many.dafrm", text);
         WriteMap({"many.dafrm"});
     },
     "reason<line 4098: direction 0 has more than the budget of 4096 frames>.\n", true},
    {"FRM claiming 65535 frames",
     [] {
         Bytes frm = MakeFrm(10, {{2, 2, 0, 0, 1}});
         // Bytes 8 and 9 hold the frame count; with both at 0xFF it reads 65535 while the file
         // still carries one frame.
         frm[8] = frm[9] = 0xFF;
         WriteTextFile("data/art/tiles/wall.frm", AsText(frm));
         WriteMap({"wall.frm"});
     },
     "SpriteManager::LoadAnimationFrm - Can't read file<wall.frm>, reason<65535 frames, more "
     "than the budget of 4096>.\n",
     true},
    // Each inside its own budget, together past the budget of all art.
    {"map naming four images of 8192 x 8192",
     [] {
         // One image has 67108864 pixels, under the budget of 100663296; two already make
         // 134217728. The slow encoding is done once and the result written under four names.
         const std::string big = LargePng();
         for (int i = 0; i < 4; i++)
             WriteTextFile("data/art/tiles/big" + std::to_string(i) + ".png", big);
         WriteMap({"big0.png", "big1.png", "big2.png", "big3.png"});
     },
     "SpriteManager::AddAtlasSprite - Image of <8192> x <8192> pixels passes the budget of "
     "<100663296> pixels of all art",
     true},
    // Maps.
    {"map file cut short",
     [] {
         // A colour as the art name needs no art file, so only the missing last 9 bytes can spoil
         // this map.
         WriteMap({"#FF406040"});
         const std::string map = ReadTextFile("data/maps/town.dmap");
         WriteTextFile("data/maps/town.dmap", map.substr(0, map.size() - 9));
     },
     "LoadMapFile - Map file<town.dmap> ", true},
    {"map art name outside the game folder", [] { WriteMap({"../../../outside.png"}); },
     "has art name 0 that is empty or not a plain relative name", true},
    // Scripts.
    {"script list naming a file outside the game folder",
     [] { WriteScripts("../../outside.fos\n", ""); },
     "DAClient::LoadClientScripts - Script<../../outside.fos> not found.\n", false,
     Outcome::StopsAtStart},
    {"script that does not compile", [] { WriteScripts("main.fos\n", "\x01\xFF void {{{\n"); },
     "Script::BuildModule - Build of module<client> fail.\n", false, Outcome::StopsAtStart},
    {"start() that never returns",
     [] { WriteScripts("main.fos\n", "void start() { for (;;) {} }\n"); },
     " - Script call aborted, time limit<5000 ms>, module<client>, function<void start()>"},
    {"start() recursing without end",
     [] {
         WriteScripts("main.fos\n", "int deep(int n) { return deep(n + 1) + 1; }\n"
                                    "void start() { deep(0); }\n");
     },
     " - Script exception<"},
    {"script writing a hex width of 0 on a map",
     [] {
         WriteMap({"#FF406040"});
         WriteScripts("main.fos\n", "void start() { __MapHexWidth = 0; }\n");
     },
     "__MapHexWidth - Script error<value 0 outside", true},
    // The configuration file.
    {"data path naming no folder",
     [] {
         // This replaces the configuration written by the test, so the screen size has to be given
         // again.
         WriteTextFile("DAvuzad.cfg", "DavuzadDataPath =\nScreenWidth = 640\nScreenHeight = 480\n");
     },
     "DavuzadDataPath<> names no folder, the data folder is<data>.\n"},
    {"configuration of binary junk",
     [] {
         // 131 is odd, so each run of 256 steps gives every byte value once, zeros and line ends
         // included. The line end after the junk puts the valid settings on lines of their own.
         std::string junk;
         for (int i = 0; i < 4096; i++)
             junk += static_cast<char>((i * 131 + 7) % 256);
         WriteTextFile("DAvuzad.cfg", junk + "\nScreenWidth = 640\nScreenHeight = 480\n");
     },
     "DAvuzad finished.\n"},
};

class HostileCorpus : public ::testing::TestWithParam<Case> {};

TEST_P(HostileCorpus, IsRefusedWithALogLineAndNeverCrashesOrHangs)
{
    const Case& c = GetParam();
    ScopedWorkFolder folder;
    // Must come before c.write(), as the configuration cases overwrite this file.
    WriteTextFile("DAvuzad.cfg", "ScreenWidth = 640\nScreenHeight = 480\n");
    c.write();
    std::vector<std::string> args = {"-DemoScreenshot", "frame.png"};
    if (c.localMap)
        args.insert(args.begin(), {"-LocalMap", "town"});
    const int status = RunClient(args, "", kRunLimitSeconds);
    EXPECT_NE(status, kTimedOut);
    EXPECT_EQ(status, c.outcome == Outcome::Runs ? 0 : kMinusOneStatus);
    const std::string log = ReadTextFile("DAvuzad.log");
    // The crash notice is looked for on its own, since the status alone would not tell how the
    // client ended.
    EXPECT_EQ(log.find(CrashNoticeText()), std::string::npos) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.logged << "\n" << log;
    // The closing line has to be there for a run that goes on and absent for a failed start-up, so
    // both directions are checked.
    EXPECT_EQ(log.find("DAvuzad finished.\n") != std::string::npos, c.outcome == Outcome::Runs)
        << log;
}

// GoogleTest takes only letters, digits and underscores in these names, so "entry declaring 2^40
// bytes" becomes "entrydeclaring240bytes". Names must still differ after this, because duplicates
// are rejected.
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileCorpus, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
