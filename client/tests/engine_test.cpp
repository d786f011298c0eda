/*
 * Runs the client's engine helpers through small tests: path and number reading, configuration,
 * packs and loose files, the log, scripts, frame pacing, a full state reset and the crash report's
 * log tail. Much of this state is shared by the whole process, such as the global options, the
 * registered packs, the script engine and the open log, so the fixtures set it up and tear it down
 * around each test. Tests that touch the disk mostly work with relative names inside a scoped work
 * folder. Those that check messages open the log before the action and close it before reading it
 * back. Pure functions are driven by tables of inputs and expected results.
 */
#include "data_pack.h"
#include "engine/client.h"
#include "engine/command_line.h"
#include "engine/config_file.h"
#include "engine/crash_report.h"
#include "engine/file_manager.h"
#include "engine/frame_limiter.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/process_state.h"
#include "engine/script.h"
#include "engine/text.h"
#include "named_cases.h"
#include "platform/platform.h"
#include "work_folder.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

using namespace AngelScript;

namespace {

using case_printing::operator<<;

// One row of the path table. Results use backslashes on every platform, so a row such as
// "./data/art/" becomes "data\art\" and keeps its closing separator.
struct PathCase {
    const char* input;
    const char* normalised;
};

// Found by GoogleTest through argument lookup, so a failing row is reported by its input path and
// not as raw bytes.
void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.input;
}

class NormalizePathTable : public ::testing::TestWithParam<PathCase> {};

// A ".." removes the folder before it only while there is one to remove. In "a\..\..\b" the first
// ".." cancels "a" and the second has nothing left, so it stays and gives "..\b". A drive is no
// such folder, which is why "C:\..\x" is unchanged.
TEST_P(NormalizePathTable, Normalises)
{
    EXPECT_EQ(NormalizePath(GetParam().input), GetParam().normalised);
}

// clang-format off
const PathCase pathCases[] = {
    {".\\data", "data"},
    {"./data/art/", "data\\art\\"},
    {"data\\art\\..\\maps\\x.map", "data\\maps\\x.map"},
    {"data\\.\\.\\x", "data\\x"},
    {"a\\b\\..\\..\\c", "c"},
    {"..\\data", "..\\data"},
    {"a\\..\\..\\b", "..\\b"},
    {"C:\\..\\x", "C:\\..\\x"},
    {"\\root\\.\\x", "\\root\\x"},
    {"", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, NormalizePathTable, ::testing::ValuesIn(pathCases));

// Only the separators change here: the leading ".\" survives, so this conversion does not fold
// dots as NormalizePath does.
TEST(ToHostPath, BackslashesBecomeTheHostsSeparator)
{
#if defined(_WIN32)
    EXPECT_EQ(ToHostPath(".\\data\\x.cfg"), ".\\data\\x.cfg");
#else
    EXPECT_EQ(ToHostPath(".\\data\\x.cfg"), "./data/x.cfg");
#endif
}

// One text with the result of each of the two readers, which differ only for hexadecimal input:
// "0x500" is 1280 for the first, while the second stops at the "x" and returns 0.
struct IntCase {
    const char* text;
    int strToInt;
    int decimal;
};

void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << c.text;
}

class IntegerReadingTable : public ::testing::TestWithParam<IntCase> {};

// Both readers stop at the first character that does not fit, so "12abc" gives 12 and "abc" gives
// 0. They do not skip a leading space, and too large a number is held at 2147483647 instead of
// wrapping.
TEST_P(IntegerReadingTable, Reads)
{
    EXPECT_EQ(StrToInt(GetParam().text), GetParam().strToInt);
    EXPECT_EQ(ReadDecimal(GetParam().text), GetParam().decimal);
}

// clang-format off
const IntCase intCases[] = {
    {"1280", 1280, 1280}, {"-42", -42, -42},   {"+7", 7, 7},       {"0x500", 1280, 0},
    {"0XfF", 255, 0},     {"0x", 0, 0},        {"12abc", 12, 12},  {"abc", 0, 0},
    {"", 0, 0},           {" 5", 0, 0},        {"-", 0, 0},        {"99999999999", 2147483647, 2147483647},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, IntegerReadingTable, ::testing::ValuesIn(intCases));

// One text covers all the line rules, so the order of its lines matters: "Later" stands after the
// indented line and before the section, and the keys read as missing are told apart from the
// others by the default they return.
TEST(ConfigFile, LineRules)
{
    ConfigFile config;
    // The text mixes line ends and has a note after a value. Spaces around a key and its value are
    // dropped, but those inside "two words" are kept.
    config.SetText("Light=5\nName  =  two words   # note\nEmpty =\nCrLf = 3\r\nScreenWidthX = 9\n"
                   "  Indented = 1\nLater = 1\n[Section]\nBelow = 1\n");
    EXPECT_EQ(config.GetInt("Light", 0), 5);
    EXPECT_EQ(config.GetStr("Name", "-"), "two words");
    EXPECT_EQ(config.GetStr("Empty", "-"), "");
    // A key that is present with no value reads as 0, not as the default of 4. The default is for
    // missing keys only.
    EXPECT_EQ(config.GetInt("Empty", 4), 0);
    EXPECT_EQ(config.GetInt("CrLf", 0), 3);
    EXPECT_EQ(config.GetInt("ScreenWidth", -1), -1);  // another key that starts with it
    // A key counts only when it starts its line, so the spaces before this one hide it.
    EXPECT_EQ(config.GetInt("Indented", -1), -1);
    // Keys below a section header are not found by a plain lookup.
    EXPECT_EQ(config.GetInt("Below", -1), -1);
    // Still found, so an indented line is passed over without ending the reading.
    EXPECT_TRUE(config.IsKey("Later"));
    EXPECT_EQ(config.GetStr("Missing", "def"), "def");
}

// Light stands in both files and the user's 1 wins over the default 2. ScrollStep is only in the
// default file and is still found, so the two files are combined key by key.
TEST(ConfigFile, UserFileBeforeDefaultFile)
{
    ScopedWorkFolder folder;
    WriteTextFile("DAvuzad.cfg", "Light = 1");  // no final line feed
    WriteTextFile("data/default.cfg", "Light = 2\nScrollStep = 20\n");
    ClientConfig().LoadClientConfig();
    EXPECT_EQ(ClientConfig().GetInt("Light", 0), 1);
    EXPECT_EQ(ClientConfig().GetInt("ScrollStep", 0), 20);
}

// This test writes next to the test program and not in a work folder, so it has to remove its own
// file.
TEST(ConfigFileName, ProgramNameWhenItsFileExistsBesideTheProgram)
{
    std::filesystem::path beside = std::filesystem::u8path(Platform::ProgramFilePath());
    beside.replace_extension("cfg");
    // A file left by an interrupted run would make the first expectation fail.
    std::filesystem::remove(beside);
    EXPECT_EQ(GetConfigFileName(), "DAvuzad.cfg");
    // An empty file is enough, because the choice of name depends on the file being there and not
    // on its content.
    WriteTextFile(beside, "");
    EXPECT_EQ(GetConfigFileName(), "client_engine_test.cfg");
    std::filesystem::remove(beside);
}

// The length comes from the file manager and not from a closing zero, so contents made of zero
// bytes compare in full.
std::string Loaded(const FileManager& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetBuf()), file.GetFsize());
}

// Gives each test an empty place and the data folder "data". The list of packs is static and
// outlives a FileManager object, so it must be cleared or a later test would still search these
// packs. TearDown runs before the folder member is destroyed, so the packs are let go while their
// folder still exists.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override { GameOpt.DaDataPath = "data"; }
    void TearDown() override { FileManager::ClearDataFiles(); }
    ScopedWorkFolder folder;
};

// The same names are placed in several sources to show which one wins: a loose file beats any
// pack, and among packs the one registered first wins, here a_first.zip.
TEST_F(FileManagerTest, LooseFileFirstThenPacksInOrder)
{
    std::filesystem::create_directories("data");
    MakePack("data/a_first.zip", {{"art/intrface/panel.frm", "from first pack"},
                                  {"art/intrface/only.frm", "only in a pack"}});
    MakePack("data/b_second.zip",
             {{"art/intrface/panel.frm", "from second pack"}, {"art/critters/hero.frm", "hero"}});
    WriteTextFile("data/art/intrface/loose.frm", "loose");
    WriteTextFile("data/art/intrface/only.frm", "loose wins");
    // Packs are registered by this call, so they have to be written before it. Loose files are
    // looked up on each load and need no registration.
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
    // The name is normalised before the lookup, so "sub/.." drops out although no folder "sub"
    // exists.
    ASSERT_TRUE(file.LoadFile("sub/../panel.frm", PT_ART_INTRFACE));
    // hero.frm exists only under art/critters, and the path type decides which folder is searched.
    // The failed load also empties the object, so the size is 0 and not that of the panel loaded
    // before.
    EXPECT_FALSE(file.LoadFile("hero.frm", PT_ART_INTRFACE));
    EXPECT_EQ(file.GetFsize(), 0u);
}

// Every entry sits in a pack of a few hundred bytes; only the last one is honest.
TEST_F(FileManagerTest, PackEntriesAreBoundByTheBudgetAndTheirBytes)
{
    std::filesystem::create_directories("data");
    const std::string zeros(4096, '\0');
    // Takes an honest entry by value and changes only its name and declared size. Its bytes and
    // checksum stay true, so the size is the one false thing about it.
    auto lying = [](const char* name, RawEntry e, uint64_t size) {
        e.name = name;
        e.size = size;
        return e;
    };
    RawEntry badCrc = HonestEntry("maps/crc.dmap", "honest bytes");
    // One flipped bit keeps the size right and makes only the checksum disagree with the bytes.
    badCrc.crc ^= 1;
    struct Case {
        RawEntry entry;
        // The part of the expected log line that follows the file and pack names.
        const char* logged;
    };
    // The rows follow three kinds of refusal. The first three declare more than the budget. The
    // next two fit the budget but claim more than their compressed bytes could give: 200 << 20 is
    // 209715200, below 285212672. The last three are found out only by reading: 4096 real bytes
    // stand against a declared 5000 and then 3000, and one checksum is wrong.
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
    // An honest entry in the same pack shows that bad neighbours do not spoil the pack.
    entries.push_back(HonestEntry("maps/fine.dmap", zeros, 8));
    MakeRawPack("data/hostile.zip", entries);
    ASSERT_TRUE(FileManager::InitDataFiles("data"));
    // The log must be open before the loads below, since their messages are what the end of the
    // test looks for.
    ASSERT_TRUE(LogToFile("engine.log"));

    FileManager file;
    for (const Case& c : cases) {
        // Cuts off "maps/", which PT_MAPS supplies again: "maps/huge.dmap" is asked for as
        // "huge.dmap".
        const std::string name = c.entry.name.substr(5);
        EXPECT_FALSE(file.LoadFile(name, PT_MAPS)) << name;
        // A refused entry is not a missing one. Missing() tells the two failures apart, and
        // FileExists agrees that the name is there.
        EXPECT_FALSE(file.Missing()) << name;
        EXPECT_TRUE(FileManager::FileExists(name, PT_MAPS)) << name;
    }
    // The same object is used after all the refusals, so a failed load must leave it fit for the
    // next one.
    ASSERT_TRUE(file.LoadFile("fine.dmap", PT_MAPS));
    EXPECT_EQ(Loaded(file), zeros);
    EXPECT_FALSE(file.LoadFile("absent.dmap", PT_MAPS));
    EXPECT_TRUE(file.Missing());
    // Closing the log first makes sure that all its lines are in the file before it is read.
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
    // Creates the file, since resize_file can only change one that exists.
    WriteTextFile("data/maps/big.dmap", "");
    // One byte over the budget, the smallest size that has to be refused.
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
    // The folder name is UTF-8 and is turned into a path by u8path, because a plain narrow string
    // would be read in the code page on Windows.
    const std::string data = "Данные";
    GameOpt.DaDataPath = data;
    std::filesystem::create_directories(std::filesystem::u8path(data));
    MakePack(data + "/remaster_static.zip", {{"art/intrface/panel.png", "packed"}});
    ASSERT_TRUE(FileManager::InitDataFiles(data));
    WriteTextFile(std::filesystem::u8path(data + "/art/intrface/panel.png"), "loose png");
    WriteTextFile(std::filesystem::u8path(data + "/art/intrface/panel.frm"), "loose frm");

    EXPECT_TRUE(FileManager::FileExists("panel.frm", PT_ART_INTRFACE));
    // The pack does hold this name, but the loose file hides it, so the answer is about the source
    // a load would use.
    EXPECT_FALSE(FileManager::IsFileInPackNamed("panel.png", PT_ART_INTRFACE, "remaster_static"));
    FileManager file;
    ASSERT_TRUE(file.LoadFile("panel.png", PT_ART_INTRFACE));
    EXPECT_EQ(Loaded(file), "loose png");
}

// The start-up's data-file check: every pack that cannot be opened is named to the player (and
// in the log), and the client's start stops before its window.
TEST_F(FileManagerTest, UnusablePacksAreNamedAndStopTheStart)
{
    // Opened before Init, so that the messages of the failed start land in it.
    ASSERT_TRUE(LogToFile("engine.log"));
    WriteTextFile("data/broken.zip", "not a zip");
    MakePack("data/good.zip", {{"art/a.frm", "a"}});
    // Only the four opening bytes of a zip entry, with no directory behind them, so the file looks
    // like a pack at its start and still cannot be opened.
    WriteTextFile("data/cut.zip", "PK\x03\x04");
    DAClient client;
    EXPECT_FALSE(client.Init());
    LogFinish();
    const std::string log = ReadTextFile("engine.log");
    EXPECT_NE(log.find("FileManager::LoadDataFile - Can't open data pack<data\\broken.zip>"),
              std::string::npos)
        << log;
    // Both bad packs stand in one message, so the check goes on past the first failure. good.zip
    // is not named.
    EXPECT_NE(log.find("Drossmoor cannot start, these data files cannot be opened: "
                       "data\\broken.zip, data\\cut.zip.\n"),
              std::string::npos)
        << log;
    // The absence of this text shows that the start ended before the sprite manager was reached.
    EXPECT_EQ(log.find("Sprite manager"), std::string::npos) << log;
}

// The old content is longer than the new, so any of it left behind would show. The "%" must come
// out as written, which holds only if the text is not used as a format. Saving keeps the buffer,
// so the second file gets the same text, and a missing folder is not created.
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

// Each prefix is switched on for a single line and off again, so the pattern also proves that a
// prefix does not leak into the next line.
TEST(Log, TaggedLinesPrefixesAndClosing)
{
    ScopedWorkFolder folder;
    ASSERT_TRUE(LogToFile("engine.log"));
    WriteLog("Graphics: %s.\n", "Classic");
    WriteLogF("SpriteManager::LoadAnimation", " - Extension not found, file<%s>.\n", "x");
    LogWithTime(true);
    WriteLog("timed\n");
    LogWithTime(false);
    LogWithThread(true);
    // The name belongs to the thread that sets it. Joining before the prefix is switched off keeps
    // the order of the lines fixed.
    std::thread([] {
        LogSetThreadName("worker");
        WriteLog("threaded\n");
    }).join();
    LogWithThread(false);
    LogFinish();
    EXPECT_FALSE(LogFileOpen());
    // Written after closing, so it must not reach the file. regex_match compares the whole text
    // and would fail on an extra line.
    WriteLog("lost\n");

    std::string text = ReadTextFile("engine.log");
    EXPECT_TRUE(std::regex_match(
        text, std::regex("Graphics: Classic\\.\n"
                         "SpriteManager::LoadAnimation - Extension not found, file<x>\\.\n"
                         "\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] timed\n"
                         "\\[worker\\] threaded\n")))
        << text;
}

// Starts and ends the script engine around each test, so registrations and errors of one test do
// not reach the next.
class ScriptHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Script::Init()); }
    void TearDown() override { Script::Finish(); }
    ScopedWorkFolder folder;
};

// A global, because the function handed to the script engine is a plain one and has no object to
// keep its argument in.
std::string failingName;
void FailingFunction(const std::string& name)
{
    failingName = name;
    Script::RaiseError("DAClient::SScriptFunc::Global_Failing", "Invalid name.");
}

TEST_F(ScriptHost, ScriptErrorTextAndLogLine)
{
    ASSERT_TRUE(Script::RegisterGlobal("void Failing(const string& in name)", &FailingFunction));
    asIScriptModule* module =
        Script::BuildModule("errors", "void main()\n{\n  Failing(\"x\");\n}\n");
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(LogToFile("engine.log"));
    EXPECT_TRUE(Script::RunFunction(module, "void main()"));
    Script::RaiseError("Outside", "No script.");
    LogFinish();
    EXPECT_EQ(failingName, "x");
    EXPECT_EQ(Script::GetLastError(), "No script.");
    EXPECT_EQ(
        ReadTextFile("engine.log"),
        "DAClient::SScriptFunc::Global_Failing - Script error<Invalid name.>, module<errors>, "
        "function<void main()>, line<3>.\n"
        "Outside - Script error<No script.>.\n");
}

// The declaration names an unknown type. A count of exactly 1 also shows that Init registered its
// own functions without an error.
TEST_F(ScriptHost, FailedRegistrationIsCountedAndLogged)
{
    ASSERT_TRUE(LogToFile("engine.log"));
    EXPECT_FALSE(Script::RegisterGlobal("void Broken(nosuchtype x)", &FailingFunction));
    LogFinish();
    EXPECT_EQ(Script::GetRegistrationErrors(), 1);
    EXPECT_NE(ReadTextFile("engine.log").find("Register<void Broken(nosuchtype x)> fail"),
              std::string::npos);
}

// A failed build gives a null module. The log names the module and row 1, as the script is one
// line, and the column is left open.
TEST_F(ScriptHost, CompileErrorsGoToTheLog)
{
    ASSERT_TRUE(LogToFile("engine.log"));
    EXPECT_EQ(Script::BuildModule("bad", "void main() { undefined(); }"), nullptr);
    LogFinish();
    EXPECT_NE(ReadTextFile("engine.log").find("Script error: bad (1, "), std::string::npos);
}

// One row of the limiter's table; the times are in milliseconds, and name labels the case in the
// test output.
struct FrameSleepCase {
    const char* name;
    int fixedFps;
    bool vsync;
    uint32_t elapsedMs;
    uint32_t sleepMs;
};

class FrameSleepTable : public ::testing::TestWithParam<FrameSleepCase> {};

// The frame time is 1000 divided by the limit without its sign, in whole milliseconds: 100 gives
// 10, less 4 already used leaves 6, and -60 gives 16. A late frame gives 0 instead of a negative
// number, which would wrap in the unsigned result.
TEST_P(FrameSleepTable, SleepsWhatIsLeftOfTheFrameTime)
{
    const FrameSleepCase& c = GetParam();
    EXPECT_EQ(FrameSleepMs(c.fixedFps, c.vsync, c.elapsedMs), c.sleepMs);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FrameSleepTable, ::testing::Values(
    FrameSleepCase{"QuickFrameSleepsTheRest", 100, false, 4, 6},
    FrameSleepCase{"FrameOfExactlyTheFrameTime", 100, false, 10, 0},
    FrameSleepCase{"SlowFrameDoesNotSleep", 100, false, 25, 0},
    FrameSleepCase{"NegativeLimitsTheSameWay", -60, false, 0, 16},
    FrameSleepCase{"ZeroDoesNotLimit", 0, false, 0, 0},
    FrameSleepCase{"VSyncLeavesItToTheSwap", 100, true, 0, 0},
    FrameSleepCase{"AboveAThousandIsUnderAMillisecond", 10000, false, 0, 0}),
    CaseName());
// clang-format on

}  // namespace

// Every piece of state is first moved away from its starting value, since a reset that did nothing
// would otherwise pass.
TEST(ProcessState, ResetReturnsToTheStartingState)
{
    ScopedWorkFolder folder;
    MakePack("pack.zip", {{"scripts/a.fos", "x"}});
    ASSERT_TRUE(FileManager::LoadDataFile("pack.zip"));
    ASSERT_TRUE(Script::Init());
    Script::RaiseError("Test", "failed");
    Script::SetScriptPathType(PT_CACHE);
    const char* argv[] = {"Drossmoor", "-Singleplayer"};
    SetCommandLine(2, argv);
    Singleplayer = true;
    GameOpt.ScreenWidth = 1234;
    LogToFile("engine.log");

    // The pack, script engine, last error, script path, command line, options and log are all
    // expected to be back after this one call.
    ResetEngineState();

    EXPECT_EQ(Script::GetEngine(), nullptr);
    EXPECT_EQ(Script::GetLastError(), "");
    EXPECT_EQ(Script::GetScriptPathType(), PT_SERVER_SCRIPTS);
    FileManager file;
    // The file was in pack.zip, so failing to load it shows that the pack is no longer registered.
    EXPECT_FALSE(file.LoadFile("a.fos", PT_SERVER_SCRIPTS));
    EXPECT_EQ(CommandLine, "");
    EXPECT_FALSE(Singleplayer);
    // Compared with a newly built GameOptions, so the test holds when the default width changes.
    EXPECT_EQ(GameOpt.ScreenWidth, GameOptions().ScreenWidth);
    EXPECT_FALSE(LogFileOpen());
}

namespace {

TEST(CrashReport, LastLinesOfTheLogTail)
{
    struct Case {
        const char* tail;
        int lines;
        // False when the tail was cut from the middle of a longer log. Its first line may then be
        // only a part, so it is dropped: "part\nb\nc\n" with room for 5 lines keeps "b\nc\n".
        bool fromFileStart;
        const char* kept;
    };
    // A last line without a line end still counts as a line: two lines of "a\nb\nc" are "b\nc". A
    // cut tail with no line end at all is one partial line, so nothing is kept.
    const Case cases[] = {
        {"a\nb\nc\n", 2, true, "b\nc\n"},
        {"a\nb\nc", 2, true, "b\nc"},
        {"a\nb\n", 5, true, "a\nb\n"},
        {"part\nb\nc\n", 5, false, "b\nc\n"},
        {"part\nb\nc\n", 1, false, "c\n"},
        {"no line end at all", 3, false, ""},
        {"", 3, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastLogLines(c.tail, c.lines, c.fromFileStart), c.kept) << c.tail;
}

}  // namespace
