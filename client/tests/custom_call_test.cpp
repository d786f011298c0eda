// "CustomCall" as the game's client scripts in the game folder see it: the splitting, the commands in their order, the two
// errors logged the engine's way while the script goes on.
#include "drossmoor/custom_call_commands.h"
#include "drossmoor/options.h"
#include "engine/client.h"
#include "engine/custom_call.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "engine/script.h"
#include "engine/script_string.h"
#include "named_cases.h"
#include "script_fixture.h"
#include "work_folder.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace AngelScript;

namespace {

using case_printing::operator<<;

// Runs script text through the client's normal script loading. A test may call Run several times:
// the client's state carries over from one call to the next, which the switch tests rely on.
class CustomCallScript : public ClientScriptTest {
protected:
    // Ships `body` as the game's client script "start" and runs it as the client loads its
    // scripts; the script's global "string result" is returned.
    std::string Run(const std::string& body)
    {
        // The two lines put before the body make its first line number 3 in the script, the line
        // that the error log test expects.
        asIScriptModule* module = LoadClientScript(
            client, "calls.fos", "string result;\nvoid start() {\n" + body + "\n}\n");
        // ASSERT macros need a void function, so the failure is recorded by hand and an empty
        // string returned.
        if (!module) {
            ADD_FAILURE() << "does not load: " << body;
            return "";
        }
        return Global<ScriptString>(module, "result").Text();
    }
};

// One row of the call table. The text in `call` is pasted between the parentheses of CustomCall,
// so it carries its own script quotes and may hold a second argument, the separators.
struct CallCase {
    const char* name;
    const char* call;  // the script's arguments
    const char* result;
    const char* error;  // the last script error afterwards, "" for none
};

class CustomCallCases : public CustomCallScript, public ::testing::WithParamInterface<CallCase> {};

TEST_P(CustomCallCases, ReturnsAndReports)
{
    const CallCase& c = GetParam();
    client.Password = "open sesame";
    client.BytesSend = 1000;
    // Above the signed 32-bit maximum on purpose: the BytesReceive row expects 3000000000 -
    // 4294967296 = -1294967296.
    client.BytesReceive = 3000000000u;
    // The statement after the call runs: an error returns to the script, it raises nothing.
    EXPECT_EQ(Run(std::string("result = CustomCall(") + c.call + "); result += \"|\";"),
              std::string(c.result) + "|");
    EXPECT_EQ(Script::GetLastError(), c.error);
}

// Which error appears depends on the tokens. An empty command with the default separator gives no
// tokens and is reported as empty. A leading blank, or an empty command with an empty separator,
// gives an empty first token, which is an unknown command and so invalid.
constexpr char invalid[] = "Invalid custom call command.";
constexpr char empty[] = "Empty custom call command.";

// clang-format off
const CallCase callCases[] = {
    {"Version", R"("Version")", "0438", ""},
    {"ExtraTokensIgnored", R"("Version 1 2")", "0438", ""},
    {"TrailingSeparatorAddsNoToken", R"("Version ")", "0438", ""},
    {"LeadingSeparatorGivesAnEmptyCommand", R"(" Version")", "", invalid},
    {"LowerCaseIsInvalid", R"("version")", "", invalid},
    {"UpperCaseIsInvalid", R"("VERSION")", "", invalid},
    {"EmptySeparatorKeepsOneToken", R"("GetLanguage", "")", "russ", ""},
    {"EmptySeparatorKeepsTheBlank", R"("GetLanguage russ", "")", "", invalid},
    {"EmptyCommand", R"("")", "", empty},
    {"EmptyCommandWithEmptySeparator", R"("", "")", "", invalid},
    {"OnlyTheSeparatorsFirstCharacterSplits", R"("Version;x,y", ",;")", "", invalid},
    {"TwoCharacterSeparator", R"("Version,x;y", ",;")", "0438", ""},
    {"SetFullscreenAloneIsInvalid", R"("SetFullscreen")", "", invalid},
    {"SetFullscreenWithArgument", R"("SetFullscreen,True", ",;")", "", ""},
    {"GraphicsByDefault", R"("GetDrossmoorGraphics")", "0", ""},
    {"Password", R"("GetPassword")", "open sesame", ""},
    {"BytesSend", R"("BytesSend")", "1000", ""},
    {"BytesReceiveAsSignedDecimal", R"("BytesReceive")", "-1294967296", ""},
    {"SetCursorPosWithoutMap", R"("SetCursorPos")", "", ""},
    {"UnknownCommand", R"("Teleport 10 20")", "", invalid},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Calls, CustomCallCases, ::testing::ValuesIn(callCases),
                         CaseName());

TEST_F(CustomCallScript, ErrorIsLoggedUnderTheEngineNameWithTheScriptsPlace)
{
    Run("result = CustomCall(\"Teleport\");");
    EXPECT_NE(Log().find("DAClient::SScriptFunc::Global_CustomCall - Script error<Invalid custom "
                         "call command.>, module<client>, function<void start()>, line<3>.\n"),
              std::string::npos);
}

TEST_F(CustomCallScript, SwitchesToggleTheirFlags)
{
    // The message box checks below depend on this height, so it is set before the first switch
    // runs.
    GameOpt.ScreenWidth = 1280;
    GameOpt.ScreenHeight = 720;
    Run("CustomCall(\"SwitchIntVisible\"); CustomCall(\"SwitchLookBorders\");"
        "CustomCall(\"SwitchSingleplayerPause\");");
    // One switch from the initial state: the interface starts visible, the others start off.
    // Switching the look borders also asks for their rebuild and leaves the shoot borders alone.
    EXPECT_FALSE(client.IntVisible);
    EXPECT_TRUE(client.DrawLookBorders);
    EXPECT_FALSE(client.DrawShootBorders);
    EXPECT_TRUE(client.RebuildLookBorders);
    EXPECT_TRUE(client.SingleplayerPause);
    // Without the main interface the message box reaches the bottom of the screen.
    EXPECT_EQ(client.MessBoxY + client.MessBoxH, 720);

    // The interface and the pause are switched a second time and must return to their first state,
    // while the added messages and shoot borders are switched for the first time.
    Run("CustomCall(\"SwitchIntVisible\"); CustomCall(\"SwitchIntAddMess\");"
        "CustomCall(\"SwitchShootBorders\"); CustomCall(\"SwitchSingleplayerPause\");");
    EXPECT_TRUE(client.IntVisible);
    EXPECT_TRUE(client.IntAddMess);
    EXPECT_TRUE(client.DrawShootBorders);
    EXPECT_FALSE(client.SingleplayerPause);
    // With the interface shown, the box ends 100 above the bottom of the screen: 720 - 100 = 620.
    // With the added messages on, it must also be taller than 6 * 14 = 84.
    EXPECT_EQ(client.MessBoxY + client.MessBoxH, 620);
    EXPECT_GT(client.MessBoxH, 6 * 14);
}

TEST_F(CustomCallScript, MapDisplaysSwitchAndRebuildTheMap)
{
    MapData map;
    map.Width = 40;
    map.Height = 40;
    ASSERT_TRUE(client.HexMngr.LoadMap(map, {}));
    client.HexMngr.ResizeView();
    client.HexMngr.hexOutlineSprId = 1;
    client.HexMngr.cornerMarkerSprId = 1;
    client.HexMngr.FindSetCenter(20, 20);
    // The baseline: with the grid off its tree is empty, so sprites found there after the switch
    // come from the rebuild.
    ASSERT_EQ(client.HexMngr.GetGridTree().Size(), 0u);

    Run("CustomCall(\"SwitchShowHex\"); CustomCall(\"SwitchShowTrack\");");
    EXPECT_TRUE(client.HexMngr.IsShowHex());
    EXPECT_TRUE(client.HexMngr.IsShowTrack());
    EXPECT_GT(client.HexMngr.GetGridTree().Size(), 0u) << "the map was rebuilt with the grid";

    // The mark is set while the track is shown, so the next switch has something to clear.
    client.HexMngr.SetTrack(3, 4, true);
    Run("CustomCall(\"SwitchShowTrack\"); CustomCall(\"SwitchShowHex\");");
    EXPECT_FALSE(client.HexMngr.IsShowTrack());
    EXPECT_EQ(client.HexMngr.IsTrack(3, 4), false) << "turning the track off clears its marks";
    EXPECT_EQ(client.HexMngr.GetGridTree().Size(), 0u);
}

TEST_F(CustomCallScript, TryExitDisconnectsFirstThenCloses)
{
    // The first TryExit finds a connection and only ends it; the second finds none and requests
    // the quit.
    client.IsConnected = true;
    Run("CustomCall(\"TryExit\");");
    EXPECT_FALSE(client.IsConnected);
    EXPECT_FALSE(client.IsQuitRequested());
    Run("CustomCall(\"TryExit\");");
    EXPECT_TRUE(client.IsQuitRequested());
}

TEST_F(CustomCallScript, NetDisconnectEndsTheConnection)
{
    client.IsConnected = true;
    Run("CustomCall(\"NetDisconnect\");");
    EXPECT_FALSE(client.IsConnected);
    // Ending the connection this way must not also ask the client to quit.
    EXPECT_FALSE(client.IsQuitRequested());
}

TEST_F(CustomCallScript, SaveLogFileWritesTheMessageBoxIntoTheGameFolder)
{
    client.AddMess("You see a door.");
    client.AddMess("The door is locked.");
    // Both saves happen in one script expression, so they normally fall within the same second and
    // would collide if the second one reused the name.
    EXPECT_EQ(Run("result = CustomCall(\"SaveLogFile\") + CustomCall(\"SaveLogFile\");"), "OKOK");
    std::vector<std::string> saved;
    // Only the game folder itself is searched, and the extension filter leaves out files of other
    // kinds. The order of the entries is unspecified, which doesn't matter as both saves hold the
    // same text.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".txt")
            saved.push_back(ReadTextFile(entry.path()));
    ASSERT_EQ(saved.size(), 2u) << "a second save in the same second keeps the first";
    EXPECT_EQ(saved[0], "You see a door.\nThe door is locked.\n");
    EXPECT_EQ(saved[1], saved[0]);
}

TEST_F(CustomCallScript, ScreenshotWithoutAWindowIsEmpty)
{
    // A screenshot that can't be taken gives the script an empty result and no script error.
    EXPECT_EQ(Run("result = CustomCall(\"SaveScreenshot\");"), "");
    EXPECT_EQ(Script::GetLastError(), "");
}

TEST_F(CustomCallScript, GraphicsFollowsTheOption)
{
    // The same command returns "0" in the call table, where the option is left alone.
    DrossmoorGraphics = true;
    EXPECT_EQ(Run("result = CustomCall(\"GetDrossmoorGraphics\");"), "1");
}

TEST_F(CustomCallScript, ResolutionsComeFromThePlatformsDisplayModes)
{
    // The expected text is built from the machine's own display modes, so the test doesn't depend
    // on a particular screen.
    EXPECT_EQ(Run("result = CustomCall(\"GetAllResolutions\");"),
              ResolutionsText(Platform::ListDisplayModes()));
}

TEST(ResolutionsText, ListsEveryModeInTheSystemsOrder)
{
    EXPECT_EQ(ResolutionsText({}), "");
    // The two 800 by 600 modes differ only in their third value, which isn't printed, and they are
    // still listed twice. Each entry ends with a semicolon, the last one too.
    EXPECT_EQ(ResolutionsText({{800, 600, 16, 60}, {800, 600, 32, 60}, {1920, 1080, 32, 60}}),
              "800:600;800:600;1920:1080;");
}

TEST(ResolutionsText, CutsAt4095CharactersInsideAnEntry)
{
    // "1920:1080;" is 10 characters: 410 of them pass the limit in the 410th entry.
    std::vector<Platform::DisplayMode> modes(410, {1920, 1080, 32, 60});
    // 409 whole entries take 4090 characters, leaving room for 5 more, "1920:". The text from 4080
    // on is thus the last whole entry and that fragment.
    std::string text = ResolutionsText(modes);
    ASSERT_EQ(text.size(), 4095u);
    EXPECT_EQ(text.substr(4080), "1920:1080;1920:");
    // One entry fewer stays under the limit and comes back uncut.
    EXPECT_EQ(ResolutionsText(std::vector<Platform::DisplayMode>(409, {1920, 1080, 32, 60})).size(),
              4090u);
}

TEST(SplitCustomCall, LineReaderRules)
{
    using Tokens = std::vector<std::string>;
    // Neighbouring separators give an empty token between them, but nothing is added after a final
    // separator, so "," gives one token and not two.
    EXPECT_EQ(SplitCustomCall("a  b", " "), (Tokens{"a", "", "b"}));
    EXPECT_EQ(SplitCustomCall(",", ","), (Tokens{""}));
    // An empty separator never splits, so even an empty text stays as one token; with a real
    // separator an empty text gives none.
    EXPECT_EQ(SplitCustomCall("", ""), (Tokens{""}));
    EXPECT_EQ(SplitCustomCall("", " "), Tokens{});
}

}  // namespace
