// The file manager: loose files before data packs, the budgets of what a game folder's files
// may declare, names outside the ANSI code page, the start-up's check of the packs, and
// saving.
#include "data_pack.h"
#include "engine/client.h"
#include "engine/file_manager.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "work_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds the string from pointer and size, so zero bytes inside the content are kept and compared.
std::string Loaded(const FileManager& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetBuf()), file.GetFsize());
}

// Packs are registered for the whole process, not per object, so TearDown clears them while the
// work folder is still alive. Without that a later test could find files of an earlier one.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override { GameOpt.DaDataPath = "data"; }
    void TearDown() override { FileManager::ClearDataFiles(); }
    ScopedWorkFolder folder;
};

// panel.frm is in both packs, only.frm is in a pack and loose, and loose.frm has no packed copy,
// so each load singles out one step of the search order.
TEST_F(FileManagerTest, LooseFileFirstThenPacksInOrder)
{
    std::filesystem::create_directories("data");
    MakePack("data/a_first.zip", {{"art/intrface/panel.frm", "from first pack"},
                                  {"art/intrface/only.frm", "only in a pack"}});
    MakePack("data/b_second.zip",
             {{"art/intrface/panel.frm", "from second pack"}, {"art/critters/hero.frm", "hero"}});
    WriteTextFile("data/art/intrface/loose.frm", "loose");
    WriteTextFile("data/art/intrface/only.frm", "loose wins");
    // Has to follow the writing of the packs, because it registers those it finds in the folder.
    ASSERT_TRUE(FileManager::InitDataFiles("data"));

    FileManager file;
    ASSERT_TRUE(file.LoadFile("panel.frm", PT_ART_INTRFACE));
    EXPECT_EQ(Loaded(file), "from first pack");
    ASSERT_TRUE(file.LoadFile("only.frm", PT_ART_INTRFACE));
    EXPECT_EQ(Loaded(file), "loose wins");
    ASSERT_TRUE(file.LoadFile("loose.frm", PT_ART_INTRFACE));
    EXPECT_EQ(Loaded(file), "loose");
    ASSERT_TRUE(file.LoadFile("HERO.FRM", PT_ART_CRITTERS));  // packs ignore letter case
    EXPECT_EQ(Loaded(file), "hero");
    // The path is folded to "panel.frm" before the search, so the folder "sub" need not exist.
    ASSERT_TRUE(file.LoadFile("sub/../panel.frm", PT_ART_INTRFACE));
    // The name exists, but under another path type. After the failure the object no longer holds
    // the file loaded before it, hence the size of 0.
    EXPECT_FALSE(file.LoadFile("hero.frm", PT_ART_INTRFACE));
    EXPECT_EQ(file.GetFsize(), 0u);
}

// Every entry sits in a pack of a few hundred bytes; only the last one is honest.
TEST_F(FileManagerTest, PackEntriesAreBoundByTheBudgetAndTheirBytes)
{
    std::filesystem::create_directories("data");
    const std::string zeros(4096, '\0');
    // Works on its own copy of an honest entry and falsifies only the declared size, so a refusal
    // can have no other cause.
    auto lying = [](const char* name, RawEntry e, uint64_t size) {
        e.name = name;
        e.size = size;
        return e;
    };
    RawEntry badCrc = HonestEntry("maps/crc.dmap", "honest bytes");
    // Changes a single bit of the checksum; size and bytes still agree.
    badCrc.crc ^= 1;
    struct Case {
        RawEntry entry;
        const char* logged;
    };
    // Ordered by how far a load gets: refused for the budget, refused because the compressed bytes
    // cannot hold the declared size, and refused while reading. The 4096 zeros are declared once
    // as 5000 and once as 3000 to miss in both directions.
    const Case cases[] = {
        {lying("maps/huge.dmap", HonestEntry("", "x"), uint64_t(1) << 40),
         "declares <1099511627776> bytes, over the budget of <285212672> bytes"},
        {lying("maps/almost4g.dmap", HonestEntry("", "x"), 0xFFFFFFF0u),
         "declares <4294967280> bytes, over the budget of <285212672> bytes"},
        // Wraps to 5 in a 32-bit size_t.
        {lying("maps/wraps.dmap", HonestEntry("", "12345"), (uint64_t(1) << 32) + 5),
         "declares <4294967301> bytes, over the budget"},
        {lying("maps/inflates.dmap", HonestEntry("", zeros, 8), 200u << 20),
         "declares <209715200> bytes, more than its <"},
        {lying("maps/stored.dmap", HonestEntry("", "12345"), 6),
         "declares <6> bytes, more than its <5> compressed bytes can hold"},
        {lying("maps/short.dmap", HonestEntry("", zeros, 8), 5000),
         "is unreadable, error<ends before the 5000 bytes it declares>"},
        {lying("maps/long.dmap", HonestEntry("", zeros, 8), 3000),
         "is unreadable, error<holds more than the 3000 bytes it declares>"},
        {badCrc, "is unreadable, error<CRC error>"},
    };
    std::vector<RawEntry> entries;
    for (const Case& c : cases)
        entries.push_back(c.entry);
    // The control entry: it shares the pack with the bad ones and must still load.
    entries.push_back(HonestEntry("maps/fine.dmap", zeros, 8));
    MakeRawPack("data/hostile.zip", entries);
    ASSERT_TRUE(FileManager::InitDataFiles("data"));
    ASSERT_TRUE(LogToFile("engine.log"));

    FileManager file;
    for (const Case& c : cases) {
        // Drops the five characters of "maps/", because the path type adds that folder.
        const std::string name = c.entry.name.substr(5);
        EXPECT_FALSE(file.LoadFile(name, PT_MAPS)) << name;
        // Missing() is kept for names found nowhere, as with absent.dmap below. These entries are
        // found and then refused.
        EXPECT_FALSE(file.Missing()) << name;
        EXPECT_TRUE(FileManager::FileExists(name, PT_MAPS)) << name;
    }
    ASSERT_TRUE(file.LoadFile("fine.dmap", PT_MAPS));
    EXPECT_EQ(Loaded(file), zeros);
    EXPECT_FALSE(file.LoadFile("absent.dmap", PT_MAPS));
    EXPECT_TRUE(file.Missing());
    // The log is closed so that its text is complete when read.
    LogFinish();
    const std::string log = ReadTextFile("engine.log");
    for (const Case& c : cases)
        EXPECT_NE(log.find("FileManager::LoadFile - File<maps\\" + c.entry.name.substr(5) +
                           "> of data pack<data\\hostile.zip> " + c.logged),
                  std::string::npos)
            << c.logged << "\n"
            << log;
}

// A sparse file: its bytes cost the disk nothing, reading them costs the budget.
TEST_F(FileManagerTest, LooseFileOverTheBudgetIsRefused)
{
    // The file has to exist before it can be resized.
    WriteTextFile("data/maps/big.dmap", "");
    // The limit itself would be allowed by the budget, so the test takes the first size beyond it.
    std::filesystem::resize_file("data/maps/big.dmap", FileManager::kMaxFileBytes + 1);
    ASSERT_TRUE(LogToFile("engine.log"));
    FileManager file;
    EXPECT_FALSE(file.LoadFile("big.dmap", PT_MAPS));
    EXPECT_FALSE(file.Missing());
    LogFinish();
    EXPECT_NE(ReadTextFile("engine.log")
                  .find("FileManager::LoadFile - File<data\\maps\\big.dmap> is larger than the "
                        "budget of <285212672> bytes.\n"),
              std::string::npos)
        << ReadTextFile("engine.log");
}

// Windows opens a narrow name in the ANSI code page: names outside it must go through UTF-16.
TEST_F(FileManagerTest, LooseFilesAreSeenUnderADataFolderOutsideTheAnsiCodePage)
{
    // Cyrillic letters, given as UTF-8 and converted with u8path wherever the test itself makes a
    // path of them.
    const std::string data = "Данные";
    GameOpt.DaDataPath = data;
    std::filesystem::create_directories(std::filesystem::u8path(data));
    MakePack(data + "/remaster_static.zip", {{"art/intrface/panel.png", "packed"}});
    // The pack is registered before the loose files are written, so they must be found without a
    // second registration.
    ASSERT_TRUE(FileManager::InitDataFiles(data));
    WriteTextFile(std::filesystem::u8path(data + "/art/intrface/panel.png"), "loose png");
    WriteTextFile(std::filesystem::u8path(data + "/art/intrface/panel.frm"), "loose frm");

    EXPECT_TRUE(FileManager::FileExists("panel.frm", PT_ART_INTRFACE));
    // False although the pack has the entry, because the loose copy comes first.
    EXPECT_FALSE(FileManager::IsFileInPackNamed("panel.png", PT_ART_INTRFACE, "remaster_static"));
    FileManager file;
    ASSERT_TRUE(file.LoadFile("panel.png", PT_ART_INTRFACE));
    EXPECT_EQ(Loaded(file), "loose png");
}

// The start-up's data-file check: every pack that cannot be opened is named to the player (and
// in the log), and the client's start stops before its window.
TEST_F(FileManagerTest, UnusablePacksAreNamedAndStopTheStart)
{
    ASSERT_TRUE(LogToFile("engine.log"));
    WriteTextFile("data/broken.zip", "not a zip");
    MakePack("data/good.zip", {{"art/a.frm", "a"}});
    // The opening signature of a zip entry and nothing more, so checking the first bytes alone
    // would not reject it.
    WriteTextFile("data/cut.zip", "PK\x03\x04");
    DAClient client;
    // Init has to report the failure itself; the log then shows how far it came.
    EXPECT_FALSE(client.Init());
    LogFinish();
    const std::string log = ReadTextFile("engine.log");
    EXPECT_NE(log.find("FileManager::LoadDataFile - Can't open data pack<data\\broken.zip>"),
              std::string::npos)
        << log;
    // One message lists both unusable packs and leaves out good.zip, so the player learns of all
    // of them at once.
    EXPECT_NE(log.find("Drossmoor cannot start, these data files cannot be opened: "
                       "data\\broken.zip, data\\cut.zip.\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Sprite manager"), std::string::npos) << log;
}

// Covers replacing a longer file, creating a new one from the same unchanged buffer, and failing
// when the folder is missing. The "%" checks that the text is stored literally.
TEST_F(FileManagerTest, SaveOutBufToFileCreatesAndTruncates)
{
    WriteTextFile("out.cfg", "a much longer old content\n");
    FileManager file;
    file.AppendOutText("A = 1\n");
    file.AppendOutText("100% = x\n");
    ASSERT_TRUE(file.SaveOutBufToFile("out.cfg", PT_ROOT));
    EXPECT_EQ(ReadTextFile("out.cfg"), "A = 1\n100% = x\n");
    ASSERT_TRUE(file.SaveOutBufToFile("new.cfg", PT_ROOT));
    EXPECT_EQ(ReadTextFile("new.cfg"), "A = 1\n100% = x\n");
    EXPECT_FALSE(file.SaveOutBufToFile("missing\\folder.cfg", PT_ROOT));
}

}  // namespace
