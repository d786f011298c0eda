#include "drossmoor/options.h"
#include "engine/client.h"
#include "engine/command_line.h"
#include "engine/config_file.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/script.h"
#include "named_cases.h"
#include "work_folder.h"
#include <angelscript.h>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace AngelScript;

namespace {

using case_printing::operator<<;

struct UserConfigCase {
    const char* name;
    int realWidth, realHeight, uiScale, configured;
    std::vector<std::string> keyValues;
    const char* fileText;
};

// Builds the array inside the script, so the call crosses the script host like a game's would.
std::string ScriptCalling(const std::vector<std::string>& keyValues)
{
    std::string source = "void main() {\n  string[] keyValues = {";
    for (size_t i = 0; i < keyValues.size(); ++i)
        source += (i ? ", \"" : "\"") + keyValues[i] + "\"";
    source += "};\n  SetUserConfig(keyValues);\n}\n";
    if (keyValues.empty())
        source = "void main() {\n  string[] keyValues;\n  SetUserConfig(keyValues);\n}\n";
    return source;
}

class SetUserConfigTable : public ::testing::TestWithParam<UserConfigCase> {
protected:
    void SetUp() override { ASSERT_TRUE(client.ReloadScripts()); }
    void TearDown() override { Script::Finish(); }
    ScopedWorkFolder folder;
    DAClient client;
};

TEST_P(SetUserConfigTable, WritesTheFile)
{
    const UserConfigCase& c = GetParam();
    RealScreenWidth = c.realWidth;
    RealScreenHeight = c.realHeight;
    UiScale = c.uiScale;
    UiScaleConfigured = c.configured;
    GameOpt.ScreenWidth = c.realWidth * 100 / c.uiScale;
    GameOpt.ScreenHeight = c.realHeight * 100 / c.uiScale;
    WriteTextFile("DAvuzad.cfg", "OldKey = 1\n");

    asIScriptModule* module = Script::BuildModule("test", ScriptCalling(c.keyValues));
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(Script::RunFunction(module, "void main()"));
    EXPECT_EQ(ReadTextFile("DAvuzad.cfg"), c.fileText);
}

// clang-format off
const UserConfigCase userConfigCases[] = {
    {"InterfaceSizeWrittenAsRealSize", 1920, 1080, 150, 0,
     {"ScreenWidth", "1280", "ScreenHeight", "720"}, "ScreenWidth = 1920\nScreenHeight = 1080\n"},
    {"ConfiguredScaleAppended", 1920, 1080, 150, 150,
     {"ScreenWidth", "1280", "ScreenHeight", "720"},
     "ScreenWidth = 1920\nScreenHeight = 1080\nUiScale = 150\n"},
    {"ScriptsScaleWrittenUnchangedAndNoExtraLine", 1920, 1080, 150, 150,
     {"ScreenWidth", "1280", "ScreenHeight", "720", "UiScale", "200"},
     "ScreenWidth = 1920\nScreenHeight = 1080\nUiScale = 200\n"},
    {"ScriptsScaleKeyInAnyCase", 1920, 1080, 150, 150, {"uiscale", "0"}, "uiscale = 0\n"},
    {"LowerCaseKeyRecognisedAndKept", 1920, 1080, 150, 0, {"screenwidth", "1280"}, "screenwidth = 1920\n"},
    {"OtherWidthKept", 1920, 1080, 150, 0, {"ScreenWidth", "1600"}, "ScreenWidth = 1600\n"},
    {"HexadecimalWidth", 1920, 1080, 150, 0, {"ScreenWidth", "0x500"}, "ScreenWidth = 1920\n"},
    {"WidthValueNotMatchedAgainstHeight", 1920, 1080, 150, 0, {"ScreenWidth", "720"}, "ScreenWidth = 720\n"},
    {"FifthElementIgnored", 1920, 1080, 150, 0, {"A", "1", "B", "2", "C"}, "A = 1\nB = 2\n"},
    {"PercentSignsLiteral", 800, 600, 100, 0, {"Name%s", "100%d"}, "Name%s = 100%d\n"},
    {"InvalidConfiguredScaleWrittenBack", 1920, 1080, 100, 50, {"A", "1"}, "A = 1\nUiScale = 50\n"},
    {"NegativeConfiguredScaleNotWritten", 1920, 1080, 100, -1, {"A", "1"}, "A = 1\n"},
    {"EmptyArrayLeavesOnlyTheScaleLine", 1920, 1080, 150, 150, {}, "UiScale = 150\n"},
    {"SingleElementEmptiesTheFile", 1920, 1080, 150, 0, {"ScreenWidth"}, ""},
    // Pairs that would read back as lines or keys the script did not name are left out.
    {"LineBreaksRefused", 800, 600, 100, 0,
     {"Light\\nDavuzadDataPath", "1", "Light", "1\\r\\nDavuzadDataPath = /", "Tab\\t", "2",
      "ScrollStep", "20"}, "ScrollStep = 20\n"},
    {"DataPathRefusedInAnySpelling", 800, 600, 100, 0,
     {"DavuzadDataPath", "", "davuzaddatapath  ", "/", "Light", "5"}, "Light = 5\n"},
    {"KeysReadAsOthersRefused", 800, 600, 100, 0,
     {"DavuzadDataPath=/x", "y", "[Section", "1", "", "1", " Light", "3", "Light", "4"},
     "Light = 4\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SetUserConfigTable, ::testing::ValuesIn(userConfigCases),
                         CaseName());

// A game script's SetUserConfig at a real size of 1920 x 1080 shown as 1280 x 720, with no
// configured UI scale.
void SaveFromScriptAtUi150(const std::vector<std::string>& keyValues)
{
    DAClient client;
    ASSERT_TRUE(client.ReloadScripts());
    RealScreenWidth = 1920;
    RealScreenHeight = 1080;
    UiScaleConfigured = 0;
    GameOpt.ScreenWidth = 1280;
    GameOpt.ScreenHeight = 720;
    asIScriptModule* module = Script::BuildModule("test", ScriptCalling(keyValues));
    ASSERT_TRUE(Script::RunFunction(module, "void main()"));
    Script::Finish();
}

TEST(SetUserConfig, WrittenFileReadsBackAsTheRealSize)
{
    ScopedWorkFolder folder;
    SaveFromScriptAtUi150({"ScreenWidth", "1280", "ScreenHeight", "720", "Light", "55"});

    ClientConfig().LoadClientConfig();
    EXPECT_EQ(ClientConfig().GetInt("ScreenWidth", 0), 1920);
    EXPECT_EQ(ClientConfig().GetInt("ScreenHeight", 0), 1080);
    EXPECT_EQ(ClientConfig().GetInt("Light", 0), 55);
}

// A script's own spelling of a key is what the file keeps; the next start still reads it.
TEST(SetUserConfig, KeysInTheScriptsSpellingSurviveTheNextStart)
{
    ScopedWorkFolder folder;
    SaveFromScriptAtUi150({"screenwidth", "1280", "SCREENHEIGHT", "720", "uiscale", "200"});
    ASSERT_EQ(ReadTextFile("DAvuzad.cfg"),
              "screenwidth = 1920\nSCREENHEIGHT = 1080\nuiscale = 200\n");

    const char* program[] = {"Drossmoor"};
    SetCommandLine(1, program);
    GameOpt = GameOptions();
    LoadClientOptions();
    EXPECT_EQ(RealScreenWidth, 1920);
    EXPECT_EQ(RealScreenHeight, 1080);
    EXPECT_EQ(UiScaleConfigured, 200);
    EXPECT_EQ(GameOpt.ScreenWidth, 960);
}

// A script could write a line of its own into the file and move the data folder at the next
// start.
TEST(SetUserConfig, ScriptCannotMoveTheDataFolder)
{
    ScopedWorkFolder folder;
    ASSERT_TRUE(LogToFile("client.log"));
    SaveFromScriptAtUi150({"Light", "55\\nDavuzadDataPath = /elsewhere", "DavuzadDataPath", "/"});
    LogFinish();
    EXPECT_NE(ReadTextFile("client.log")
                  .find("DAClient::SScriptFunc::Global_SetUserConfig - Pair<1> key<Light> not "
                        "written: a line break or another control character.\n"),
              std::string::npos);

    const char* program[] = {"Drossmoor"};
    SetCommandLine(1, program);
    GameOpt = GameOptions();
    LoadClientOptions();
    EXPECT_EQ(GameOpt.DaDataPath, "data");
}

// A link of the file's name: the file it leads to is written and the link stays, when that
// file is in the game folder; one leading out of the folder is left alone.
TEST(SetUserConfig, LinkedFileWrittenOnlyInsideTheGameFolder)
{
    ScopedWorkFolder outside;
    WriteTextFile("elsewhere.cfg", "Outside = 1\n");
    const std::filesystem::path elsewhere = std::filesystem::absolute("elsewhere.cfg");
    ScopedWorkFolder folder;
    WriteTextFile("settings/DAvuzad.cfg", "Old = 1\n");
    std::error_code error;
    std::filesystem::create_symlink("settings/DAvuzad.cfg", "DAvuzad.cfg", error);
    if (error)
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    // A temporary left as a link out of the folder is not followed either.
    std::filesystem::create_symlink(elsewhere, "settings/DAvuzad.cfg.tmp");

    SaveFromScriptAtUi150({"Light", "55"});
    EXPECT_TRUE(std::filesystem::is_symlink("DAvuzad.cfg"));
    EXPECT_EQ(ReadTextFile("settings/DAvuzad.cfg"), "Light = 55\n");
    EXPECT_FALSE(std::filesystem::exists("settings/DAvuzad.cfg.tmp"));

    std::filesystem::remove("DAvuzad.cfg");
    std::filesystem::create_symlink(elsewhere, "DAvuzad.cfg");
    ASSERT_TRUE(LogToFile("client.log"));
    SaveFromScriptAtUi150({"Light", "66"});
    LogFinish();
    EXPECT_EQ(ReadTextFile(elsewhere), "Outside = 1\n");
    EXPECT_TRUE(std::filesystem::is_symlink("DAvuzad.cfg"));
    EXPECT_NE(ReadTextFile("client.log")
                  .find(" - File<DAvuzad.cfg> leads outside the game folder, not written.\n"),
              std::string::npos);
}

#if !defined(_WIN32)
// The file may hold a proxy password: a player who made it private keeps it private.
TEST(SetUserConfig, ReplacedFileKeepsItsPermissions)
{
    ScopedWorkFolder folder;
    WriteTextFile("DAvuzad.cfg", "Old = 1\n");
    const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    std::filesystem::permissions("DAvuzad.cfg", mode);
    SaveFromScriptAtUi150({"ProxyPass", "secret"});
    EXPECT_EQ(ReadTextFile("DAvuzad.cfg"), "ProxyPass = secret\n");
    EXPECT_EQ(std::filesystem::status("DAvuzad.cfg").permissions(), mode);
}
#endif

TEST(SetUserConfig, UnwritableFileLeavesNothingAndScriptGoesOn)
{
    ScopedWorkFolder folder;
    std::filesystem::create_directory("DAvuzad.cfg");  // a folder where the file should be
    DAClient client;
    ASSERT_TRUE(client.ReloadScripts());
    asIScriptModule* module = Script::BuildModule(
        "test", "int main() { string[] a = {\"A\", \"1\"}; SetUserConfig(a); return 7; }");
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(Script::RunFunction(module, "int main()"));
    EXPECT_TRUE(std::filesystem::is_directory("DAvuzad.cfg"));
    EXPECT_FALSE(std::filesystem::exists("DAvuzad.cfg.tmp"));
    Script::Finish();
}

#if !defined(_WIN32)
// Exit code 0 when the old settings survive a write that fails midway (past a file-size
// limit) and no temporary file is left. Windows has no file-size limit to fail a write with.
int SaveAgainstAFileSizeLimit()
{
    ScopedWorkFolder folder;
    WriteTextFile("DAvuzad.cfg", "OldKey = 1\n");
    DAClient client;
    if (!client.ReloadScripts())
        return 2;
    UiScaleConfigured = 0;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{20, 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    asIScriptModule* module = Script::BuildModule(
        "test", ScriptCalling({"UserName", "a name much longer than the limit"}));
    if (!module || !Script::RunFunction(module, "void main()"))
        return 3;
    bool kept = ReadTextFile("DAvuzad.cfg") == "OldKey = 1\n";
    bool noLeftover = !std::filesystem::exists("DAvuzad.cfg.tmp");
    return kept && noLeftover ? 0 : 1;
}

TEST(SetUserConfig, FailedWriteKeepsTheOldFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(SaveAgainstAFileSizeLimit()), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
