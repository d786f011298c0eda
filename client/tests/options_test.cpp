/*
 * Writes small configuration files and command lines, runs the client's option loader on them and
 * compares the globals it leaves behind. The route is the same everywhere: a ScopedWorkFolder
 * gives the test a folder of its own, Load fills it and installs the command line, and
 * LoadClientOptions turns both into GameOpt, the real screen size and the interface scale. Tables
 * carry the single-value and scale cases, and separate tests cover logging, presence switches and
 * the data path. The options and the log belong to the whole process, so order matters: a log file
 * must be open before Load if the test is to see what loading does to it.
 */
#include "drossmoor/options.h"
#include "engine/command_line.h"
#include "engine/crash_notice.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "named_cases.h"
#include "work_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using case_printing::operator<<;

// The input of one load. It is an aggregate, so a table row may stop early: {"Light = 50\n"} gives
// a user file only, with no default file, no arguments and the usual program path.
struct Sources {
    std::string userFile;                // "DAvuzad.cfg"; empty: no file
    std::string defaultFile;             // "data/default.cfg"; empty: no file
    std::vector<std::string> arguments;  // after the program's path
    // Becomes argv[0]. The rows with a switch name inside a folder name show that this text is
    // searched for switches too, so the default must not contain one.
    std::string programPath = "/games/drossmoor/Drossmoor";
};

// Runs one complete load. The files go to relative paths, so a ScopedWorkFolder must be alive
// before the call.
void Load(const Sources& sources)
{
    // An empty text writes nothing and removes nothing, so a second Load in the same folder still
    // sees the file of the first.
    if (!sources.userFile.empty())
        WriteTextFile("DAvuzad.cfg", sources.userFile);
    if (!sources.defaultFile.empty())
        WriteTextFile("data/default.cfg", sources.defaultFile);
    // The array borrows the strings' buffers, so the pointers hold only as long as sources does.
    std::vector<const char*> argv{sources.programPath.c_str()};
    for (const std::string& argument : sources.arguments)
        argv.push_back(argument.c_str());
    // The count includes the program path: {"-Light", "30"} makes argc 3.
    SetCommandLine(static_cast<int>(argv.size()), argv.data());
    // Presence switches leave their field alone when absent, so without this fresh value a field
    // set by an earlier test would survive the load.
    GameOpt = GameOptions();
    // Lines without time or thread can be compared as exact text.
    LogWithTime(false);
    LogWithThread(false);
    LoadClientOptions();
}

// The folder is made before each test body and goes after it, so no test finds another's
// configuration files.
class ClientOptions : public ::testing::Test {
protected:
    ScopedWorkFolder folder;
};

// These are the values for an absent key, and they are not always the values a bad key is reset
// to: TextDelay is 3000 here but an out-of-range 5000 becomes 30000, and ProxyPort is 8080 here
// but 70000 becomes 1080. Changing one does not change the other.
TEST_F(ClientOptions, DefaultsWithoutFilesOrSwitches)
{
    Load({});
    EXPECT_EQ(RealScreenWidth, 800);
    EXPECT_EQ(RealScreenHeight, 600);
    EXPECT_EQ(UiScale, 100);
    // Zero means that no file gave a scale. UiScale itself is already resolved to 100.
    EXPECT_EQ(UiScaleConfigured, 0);
    EXPECT_EQ(GameOpt.ScreenWidth, 800);
    EXPECT_EQ(GameOpt.ScreenHeight, 600);
    EXPECT_EQ(GameOpt.Light, 20);
    EXPECT_EQ(GameOpt.ScrollDelay, 10u);
    EXPECT_EQ(GameOpt.ScrollStep, 12);
    EXPECT_EQ(GameOpt.TextDelay, 3000u);
    EXPECT_EQ(GameOpt.MultiSampling, 0);
    EXPECT_EQ(GameOpt.FlushVal, 50);
    EXPECT_EQ(GameOpt.BaseTex, 1024);
    EXPECT_EQ(GameOpt.FixedFPS, 100);
    EXPECT_TRUE(GameOpt.MessNotify);
    EXPECT_FALSE(GameOpt.FullScr);
    EXPECT_EQ(GameOpt.Port, 4000u);
    EXPECT_EQ(GameOpt.ProxyPort, 8080u);
    EXPECT_EQ(GameOpt.Animation3dFPS, 10u);
    EXPECT_EQ(GameOpt.Animation3dSmoothTime, 0u);
    EXPECT_FALSE(DrossmoorGraphics);
    EXPECT_EQ(GameOpt.DaDataPath, "data");
    EXPECT_EQ(GameOpt.Host, "localhost");
    EXPECT_EQ(GameOpt.ProxyHost, "localhost");
    EXPECT_EQ(GameOpt.Name, "");
    EXPECT_FALSE(GameOpt.HelpInfo || GameOpt.DebugInfo || GameOpt.DebugNet || GameOpt.DebugSprites);
}

// One load and one number to check. Every result is widened to long long so that flags, signed and
// unsigned fields share a table; texts are compared inside the row and give 1 for a match.
struct OptionCase {
    const char* name;
    Sources sources;
    // Called after the load, so it must read the globals at that moment and not capture a value
    // while the table is built.
    std::function<long long()> field;
    long long expected;
};

// Reads the interface width, not the window's. The rows that use it expect the full 1280 because
// the scale stays at 100 for 1280 x 600.
long long Width()
{
    return GameOpt.ScreenWidth;
}
long long FullScreen()
{
    return GameOpt.FullScr;
}

// A new folder for each row, so that a row without files really starts without them.
class OptionTable : public ::testing::TestWithParam<OptionCase> {
protected:
    ScopedWorkFolder folder;
};

// Rows that check two fields pack them into one number: width 1024 from the user file and height
// 900 from the default file give 1024 * 10000 + 900 = 10240900. Range checks come after the switch
// has replaced the file's value: FlushValue 100 with the switch 0 ends at 50, the reset value, and
// not at 100.
TEST_P(OptionTable, FinalValue)
{
    // Opened before the load, or the row expecting LogFileOpen() to be 0 would pass without the
    // switch having done anything.
    ASSERT_TRUE(LogToFile("client.log"));
    Load(GetParam().sources);
    EXPECT_EQ(GetParam().field(), GetParam().expected);
    // Ends the logging into this row's folder before the fixture gives the folder up.
    LogFinish();
}

// clang-format off
const OptionCase optionCases[] = {
    // Ranges and their resets.
    {"ScreenWidthAboveRangeResetsTo800", {"ScreenWidth = 99999\n"}, [] { return (long long)RealScreenWidth; }, 800},
    {"ScreenHeightBelowRangeResetsTo600", {"ScreenHeight = 99\n"}, [] { return (long long)RealScreenHeight; }, 600},
    {"TextDelayResetsTo30000", {"TextDelay = 5000\n"}, [] { return (long long)GameOpt.TextDelay; }, 30000},
    {"TextDelayInRangeKept", {"TextDelay = 1000\n"}, [] { return (long long)GameOpt.TextDelay; }, 1000},
    {"ProxyPortResetsTo1080", {"ProxyPort = 70000\n"}, [] { return (long long)GameOpt.ProxyPort; }, 1080},
    {"MultiSamplingResetsToMinusOne", {"MultiSampling = 17\n"}, [] { return (long long)GameOpt.MultiSampling; }, -1},
    {"MultiSamplingMinusOneKept", {"MultiSampling = -1\n"}, [] { return (long long)GameOpt.MultiSampling; }, -1},
    {"SmoothTimeResetsTo250", {"Animation3dSmoothTime = 20000\n"}, [] { return (long long)GameOpt.Animation3dSmoothTime; }, 250},
    {"CombatModeKeepsLowEightBits", {"DefaultCombatMode = 258\n"}, [] { return (long long)GameOpt.DefaultCombatMode; }, 2},
    {"CombatModeThreeResetsToZero", {"DefaultCombatMode = 3\n"}, [] { return (long long)GameOpt.DefaultCombatMode; }, 0},
    {"NegativeUnsignedResets", {"ScrollDelay = -1\n"}, [] { return (long long)GameOpt.ScrollDelay; }, 10},
    {"ScrollStepBelowRangeResets", {"ScrollStep = 3\n"}, [] { return (long long)GameOpt.ScrollStep; }, 12},
    {"RangeRunsOnTheSwitchValue", {"FlushValue = 100\n", "", {"-FlushValue", "0"}}, [] { return (long long)GameOpt.FlushVal; }, 50},
    {"FixedFpsNegativeInRange", {"FixedFPS = -10000\n"}, [] { return (long long)GameOpt.FixedFPS; }, -10000},
    {"DamageHitDelayHasItsOwnSwitch", {"", "", {"-OptDamageHitDelay", "500"}}, [] { return (long long)GameOpt.DamageHitDelay; }, 500},
    {"DamageHitDelayIgnoresPlainSwitchName", {"DamageHitDelay = 7\n", "", {"-DamageHitDelay=9"}}, [] { return (long long)GameOpt.DamageHitDelay; }, 7},
    // Configuration reader.
    {"TrueAndFalseInAnyCase", {"FullScreen = TRUE\nWinNotify = False\n"}, [] { return (long long)(GameOpt.FullScr * 10 + GameOpt.MessNotify); }, 10},
    {"ValueEndsAtCommentSigns", {"Light = 42# dim\nScrollStep = 20; fast\n"}, [] { return (long long)(GameOpt.Light * 100 + GameOpt.ScrollStep); }, 4220},
    {"UserFileWinsOverDefaultFile", {"ScreenWidth = 1024\n", "ScreenWidth = 1600\nScreenHeight = 900\n"}, [] { return (long long)(RealScreenWidth * 10000 + RealScreenHeight); }, 10240900},
    {"KeyBelowSectionHeaderNotFound", {"[Section]\nScreenWidth = 1024\n"}, [] { return (long long)RealScreenWidth; }, 800},
    {"DefaultFileBelowUserSectionNotFound", {"[Keys]\n", "Light = 50\n"}, [] { return (long long)GameOpt.Light; }, 20},
    {"GraphicsOption", {"DrossmoorGraphics = 1\n"}, [] { return (long long)DrossmoorGraphics; }, 1},
    // The switch rule.
    {"SwitchBeatsConfiguration", {"ScreenWidth = 1024\n", "", {"-ScreenWidth", "1280"}}, Width, 1280},
    {"SwitchValueAfterEqualsSign", {"", "", {"-ScreenWidth=1280"}}, Width, 1280},
    {"SwitchZeroStillReplaces", {"FullScreen = 1\n", "", {"-FullScreen", "0"}}, FullScreen, 0},
    {"SwitchLastArgumentReadsNoDigits", {"FullScreen = 1\n", "", {"-FullScreen"}}, FullScreen, 0},
    {"SwitchFollowedBySwitchReadsNoDigits", {"FullScreen = 1\n", "", {"-FullScreen", "-VSync", "1"}}, FullScreen, 0},
    {"SwitchFollowedByBlankAndOne", {"", "", {"-FullScreen", "1"}}, FullScreen, 1},
    {"SwitchIsCaseSensitive", {"", "", {"-fullscreen", "1"}}, FullScreen, 0},
    {"SwitchInsideProgramPath", {"", "", {}, "/games/-FullScreen=1/Drossmoor"}, FullScreen, 1},
    {"FirstOccurrenceCounts", {"", "", {"-Light", "30", "-Light", "40"}}, [] { return (long long)GameOpt.Light; }, 30},
    {"LoggingTimeSwitchTurnsFileLoggingOff", {"", "", {"-LoggingTime", "1"}}, [] { return (long long)LogFileOpen(); }, 0},
    {"PresenceSwitchNeedsNoValue", {"", "", {"-DebugNet"}}, [] { return (long long)GameOpt.DebugNet; }, 1},
    {"TextSwitchTakesNextWord", {"UserName = alice\n", "", {"-UserName", "bob"}}, [] { return (long long)(GameOpt.Name == "bob"); }, 1},
    {"TextSwitchWithoutWordKeepsConfiguration", {"UserName = alice\n", "", {"-UserName"}}, [] { return (long long)(GameOpt.Name == "alice"); }, 1},
    {"TextTrailingBlanksRemoved", {"RemoteHost = game.example   \n"}, [] { return (long long)(GameOpt.Host == "game.example"); }, 1},
    {"DataPathNormalised", {"DavuzadDataPath = .\\\\mods/../data2\\\\.\n"}, [] { return (long long)(GameOpt.DaDataPath == "data2"); }, 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, OptionTable, ::testing::ValuesIn(optionCases),
                         CaseName());

// A window size with the scale asked for, and what must come out. The interface size is the window
// size times 100 over the scale, rounded down: 2560 at 150 gives 1706.
struct ScaleCase {
    const char* name;
    int realWidth, realHeight;
    const char* configured;   // "UiScale" line value, or null for no line
    const char* switchValue;  // "-UiScale" value, or null for no switch
    // The last number is the file's value as read, even when it is invalid or a switch overrides
    // it: 50 stays 50 while the scale in use is 100.
    int uiScale, screenWidth, screenHeight, uiScaleConfigured;
};

class UiScaleTable : public ::testing::TestWithParam<ScaleCase> {
protected:
    ScopedWorkFolder folder;
};

// In the automatic rows the scale is the largest of 100, 150, 200, 300 and 400 that leaves at
// least 1280 x 720. So 2560 x 1080 gets 150, since 200 would leave a height of 540. 1600 x 900
// stays at 100, although a configured 125 would fit exactly.
TEST_P(UiScaleTable, ScaleAndInterfaceSize)
{
    const ScaleCase& c = GetParam();
    Sources sources;
    sources.userFile = "ScreenWidth = " + std::to_string(c.realWidth) +
                       "\nScreenHeight = " + std::to_string(c.realHeight) + "\n";
    // Null leaves the line out, while "0" writes one; both must end in the automatic choice.
    if (c.configured)
        sources.userFile += std::string("UiScale = ") + c.configured + "\n";
    // The name and its value are two arguments. A switch of 0 still replaces a configured 200 and
    // so brings the automatic choice back.
    if (c.switchValue)
        sources.arguments = {"-UiScale", c.switchValue};
    Load(sources);
    EXPECT_EQ(RealScreenWidth, c.realWidth);
    EXPECT_EQ(RealScreenHeight, c.realHeight);
    EXPECT_EQ(UiScale, c.uiScale);
    EXPECT_EQ(GameOpt.ScreenWidth, c.screenWidth);
    EXPECT_EQ(GameOpt.ScreenHeight, c.screenHeight);
    EXPECT_EQ(UiScaleConfigured, c.uiScaleConfigured);
}

// clang-format off
const ScaleCase scaleCases[] = {
    // The automatic choice, row by row.
    {"Auto1920x1080", 1920, 1080, nullptr, nullptr, 150, 1280, 720, 0},
    {"Auto1920x1200", 1920, 1200, nullptr, nullptr, 150, 1280, 800, 0},
    {"Auto2560x1440", 2560, 1440, nullptr, nullptr, 200, 1280, 720, 0},
    {"Auto2560x1080", 2560, 1080, nullptr, nullptr, 150, 1706, 720, 0},
    {"Auto3440x1440", 3440, 1440, nullptr, nullptr, 200, 1720, 720, 0},
    {"Auto3840x2160", 3840, 2160, nullptr, nullptr, 300, 1280, 720, 0},
    {"Auto5120x2880", 5120, 2880, nullptr, nullptr, 400, 1280, 720, 0},
    {"Auto1366x768", 1366, 768, nullptr, nullptr, 100, 1366, 768, 0},
    {"Auto1600x900", 1600, 900, nullptr, nullptr, 100, 1600, 900, 0},
    {"Auto1280x720", 1280, 720, nullptr, nullptr, 100, 1280, 720, 0},
    {"ExplicitZeroIsAutomatic", 2560, 1440, "0", nullptr, 200, 1280, 720, 0},
    // Configured scales.
    {"Configured200", 1920, 1080, "200", nullptr, 200, 960, 540, 200},
    {"Configured125", 1920, 1080, "125", nullptr, 125, 1536, 864, 125},
    {"Configured400AtSmallWindow", 800, 600, "400", nullptr, 400, 200, 150, 400},
    {"Configured100", 1920, 1080, "100", nullptr, 100, 1920, 1080, 100},
    {"Invalid50", 1920, 1080, "50", nullptr, 100, 1920, 1080, 50},
    {"Invalid500", 1920, 1080, "500", nullptr, 100, 1920, 1080, 500},
    {"InvalidNegative", 1920, 1080, "-150", nullptr, 100, 1920, 1080, -150},
    // The switch.
    {"SwitchZeroOverConfigured200RunsAutomatic", 1920, 1080, "200", "0", 150, 1280, 720, 200},
    {"SwitchOverConfigured", 1920, 1080, "150", "200", 200, 960, 540, 150},
    {"InvalidSwitch", 1920, 1080, nullptr, "401", 100, 1920, 1080, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, UiScaleTable, ::testing::ValuesIn(scaleCases),
                         CaseName());

// The load must write its own last line while the file is still open, then close it. Comparing the
// whole file shows both that the line is there and that "after" never arrived.
TEST_F(ClientOptions, LoggingOffWritesItsLineLastAndClosesTheFile)
{
    ASSERT_TRUE(LogToFile("client.log"));
    WriteLog("before\n");
    Load({"Logging = 0\n"});
    EXPECT_FALSE(LogFileOpen());
    WriteLog("after\n");
    EXPECT_EQ(ReadTextFile("client.log"), "before\nFile logging off.\n");
}

// An empty file at the end also shows that a load with plain defaults logs nothing.
TEST_F(ClientOptions, LoggingOnKeepsTheFileOpen)
{
    ASSERT_TRUE(LogToFile("client.log"));
    Load({});
    EXPECT_TRUE(LogFileOpen());
    // Closed first, so that the file is complete when it is read.
    LogFinish();
    EXPECT_EQ(ReadTextFile("client.log"), "");
}

TEST_F(ClientOptions, PresenceSwitchesOnlyEverSetTrue)
{
    Load({});
    GameOpt.HelpInfo = true;  // an engine default of true survives a missing switch
    // Called directly, because Load would replace GameOpt and wipe the value just set.
    LoadClientOptions();
    EXPECT_TRUE(GameOpt.HelpInfo);
}

// A data path that names no folder would put the data folder at the drive's root.
TEST_F(ClientOptions, DataPathNamingNoFolderKeepsTheDataFolder)
{
    // An empty value, a value that folds to nothing, and the same through the switch.
    const Sources cases[] = {{"DavuzadDataPath =\n"},
                             {"DavuzadDataPath = .\\\n"},
                             {"", "", {"-DavuzadDataPath", "."}}};
    // All three share one folder. The last writes no user file, so the second one's is still there
    // and the switch has to win over it.
    for (const Sources& sources : cases) {
        ASSERT_TRUE(LogToFile("client.log"));
        Load(sources);
        EXPECT_EQ(GameOpt.DaDataPath, "data") << sources.userFile;
        // The folder is returned with its closing backslash, ready for a file name to follow.
        EXPECT_EQ(GetDataPath(PT_DATA), "data\\");
        LogFinish();
        EXPECT_NE(ReadTextFile("client.log").find("LoadClientOptions - DavuzadDataPath<"),
                  std::string::npos);
    }
}

// The crash notice's language is a one-way switch of the process, so each case runs in a child.
struct LanguageCase {
    const char* name;
    Sources sources;
    // 1 or 0, which is also the exit code expected of the child.
    int russian;
};

// No folder member here: the child makes its own inside the tested statement.
class LanguageTable : public ::testing::TestWithParam<LanguageCase> {};

// The name is looked up without a dash and anywhere in the command line.
// "/games/Language/Drossmoor" therefore counts as a switch whose value is not "russ", and the
// result is 0 although the default is 1.
TEST_P(LanguageTable, RussianCrashNotice)
{
    // This style starts the test program afresh for the child, so a language set earlier in the
    // parent cannot carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The answer travels back as the exit code. The empty pattern accepts whatever the child
    // prints.
    EXPECT_EXIT(
        {
            ScopedWorkFolder folder;
            Load(GetParam().sources);
            std::exit(CrashNoticeIsRussian() ? 1 : 0);
        },
        ::testing::ExitedWithCode(GetParam().russian), "");
}

// clang-format off
const LanguageCase languageCases[] = {
    {"DefaultIsRuss", {}, 1},
    {"UpperCaseRussInFile", {"Language = RUSS\n"}, 1},
    {"RusIsNotRuss", {"Language = rus\n"}, 0},
    {"English", {"Language = engl\n"}, 0},
    {"SwitchWithoutDash", {"Language = engl\n", "", {"Language", "RUSS"}}, 1},
    {"DashedSwitchAlsoContainsIt", {"", "", {"-Language", "engl"}}, 0},
    {"FolderNamedLanguageInProgramPath", {"", "", {}, "/games/Language/Drossmoor"}, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, LanguageTable, ::testing::ValuesIn(languageCases),
                         CaseName());

}  // namespace
