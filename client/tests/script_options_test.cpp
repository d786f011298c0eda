// The game options as script globals, from a game folder's script: each reads what the
// configuration file and the command line gave it, writes within range reach the engine, writes
// outside are refused with a log line, writes to read-only ones do not compile, and the
// scripting documentation lists every global as the table registers it.
#include "drossmoor/info_panel_block.h"
#include "drossmoor/options.h"
#include "drossmoor/script_options.h"
#include "drossmoor/view_geometry.h"
#include "engine/client.h"
#include "engine/command_line.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "engine/paths.h"
#include "engine/script.h"
#include "named_cases.h"
#include "script_fixture.h"
#include "work_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

using case_printing::operator<<;

// Runs start scripts made of generated text through a client and checks what they leave in the log
// and in GameOpt. LoadOptions puts a configuration file and a command line in place and has the
// client read them; RunStart then writes one script into the data folder named by GameOpt and
// reloads the scripts, which runs it. Tables of rows supply the values to give, the text a script
// should read back and the writes to be refused. The last test needs no script: it renders the
// registered options and the documented table in one form and compares the two texts.
const ScriptOption& Option(const std::string& name)
{
    for (const ScriptOption& option : ScriptOptions())
        if (name == option.Name)
            return option;
    // An unknown name marks the test as failed but does not stop it, so a row still has to be
    // returned for the reference to be valid.
    ADD_FAILURE() << "no option " << name;
    return ScriptOptions().front();
}

// The member order matters: folder is built before client and destroyed after it, so the client
// lives wholly inside the work folder.
class ScriptOptionsTest : public ::testing::Test {
protected:
    // The log is opened before the test body because the checks read script output and errors back
    // from it. A failed ASSERT here keeps the body from running.
    void SetUp() override { ASSERT_TRUE(LogToFile("client.log")); }
    // Only the refused writes load a map, but unloading is done after every test so that none has
    // to remember it.
    void TearDown() override { client.HexMngr.UnloadMap(); }
    void LoadOptions(const std::string& configText, std::vector<const char*> arguments)
    {
        WriteTextFile("DAvuzad.cfg", configText);
        // The program name takes index 0, as on a real command line, so the caller's arguments
        // start at index 1. The vector is taken by value because of this insertion.
        arguments.insert(arguments.begin(), "Drossmoor.exe");
        SetCommandLine(static_cast<int>(arguments.size()), arguments.data());
        LoadClientOptions();
    }
    // Runs `body` as the game folder's start function; false when the script does not build.
    bool RunStart(const std::string& body)
    {
        // The path is worked out on each call, after any LoadOptions. When a test's configuration
        // has moved the data path to data2, the script is written there and not to the default
        // folder.
        const std::string scripts = ToHostPath(GameOpt.DaDataPath) + "/scripts/";
        WriteTextFile(scripts + "client.lst", "options.fos\n");
        WriteTextFile(scripts + "options.fos", "void start()\n{\n" + body + "}\n");
        return client.ReloadScripts();
    }
    ScopedWorkFolder folder;
    DAClient client;
};

// One non-default value for every option the client reads at start-up, as text and as the
// script then reads it.
struct Given {
    // The global a script sees is this name with two underscores in front. The key in the
    // configuration line may differ: FullScr is set by FullScreen, Port by RemotePort.
    const char* option;
    const char* configLine;  // empty: given on the command line
    // The text that adding the global to a string gives, so a flag written as 1 in the file is
    // expected as true.
    const char* scriptValue;
};

// Some rows read back something other than their line. FixedFPS is 60 in the file but -25 on the
// command line, which wins. UiScale is 150 from the command line while UiScaleConfigured keeps the
// file's 200. The interface size is the window's divided by the scale in force: 1920 / 1.5 = 1280
// and 1080 / 1.5 = 720. The data path loses its detour, so mods/../data2 reads as data2.
const Given givenValues[] = {
    {"OpenGLDebug", "OpenGLDebug = 1", "true"},
    {"AssimpLogging", "AssimpLogging = true", "true"},
    {"FullScr", "FullScreen = 1", "true"},
    {"VSync", "VSync = 1", "true"},
    {"Light", "Light = 55", "55"},
    {"ScrollDelay", "ScrollDelay = 40", "40"},
    {"ScrollStep", "ScrollStep = 20", "20"},
    {"TextDelay", "TextDelay = 2000", "2000"},
    {"DamageHitDelay", "DamageHitDelay = 700", "700"},
    {"ScreenWidth", "ScreenWidth = 1920", "1280"},
    {"ScreenHeight", "ScreenHeight = 1080", "720"},
    {"UiScale", "", "150"},
    {"UiScaleConfigured", "UiScale = 200", "200"},
    {"SpritesFiltering", "SpritesFiltering = 1", "true"},
    {"DrossmoorGraphics", "DrossmoorGraphics = 1", "true"},
    {"MultiSampling", "MultiSampling = 4", "4"},
    {"AlwaysOnTop", "AlwaysOnTop = 1", "true"},
    {"FlushVal", "FlushValue = 300", "300"},
    {"BaseTex", "BaseTexture = 4096", "4096"},
    {"FixedFPS", "FixedFPS = 60", "-25"},
    {"MsgboxInvert", "InvertMessBox = 1", "true"},
    {"MessNotify", "WinNotify = 0", "false"},
    {"SoundNotify", "SoundNotify = 1", "true"},
    {"Port", "RemotePort = 4444", "4444"},
    {"ProxyType", "ProxyType = 2", "2"},
    {"ProxyPort", "ProxyPort = 3128", "3128"},
    {"AlwaysRun", "AlwaysRun = 1", "true"},
    {"DefaultCombatMode", "DefaultCombatMode = 2", "2"},
    {"IndicatorType", "IndicatorType = 1", "1"},
    {"DoubleClickTime", "DoubleClickTime = 400", "400"},
    {"CombatMessagesType", "CombatMessagesType = 1", "1"},
    {"Animation3dFPS", "Animation3dFPS = 30", "30"},
    {"Animation3dSmoothTime", "Animation3dSmoothTime = 500", "500"},
    {"HelpInfo", "", "true"},
    {"DebugInfo", "", "true"},
    {"DebugNet", "", "true"},
    {"DebugSprites", "", "true"},
    {"DaDataPath", "DavuzadDataPath = mods/../data2", "data2"},
    {"Host", "RemoteHost = server.local", "server.local"},
    {"ProxyHost", "ProxyHost = proxy.local", "proxy.local"},
    {"ProxyUser", "ProxyUser = wanderer", "wanderer"},
    {"ProxyPass", "ProxyPass = secret", "secret"},
    {"Name", "UserName = Wanderer", "Wanderer"},
    {"KeyboardRemap", "KeyboardRemap = 30 44", "30 44"},
    {"Language", "", "engl"},
};

// The options the client does not read, set by the engine or the game; each a value other
// than its default, the numbers each a different one.
struct Set {
    const char* option;
    // The lambdas capture nothing and so convert to this plain function pointer. The assignment
    // waits until the test calls it, after the options are loaded.
    void (*set)();
    // With no number repeated in the table, a numeric global bound to another row's field would
    // read the wrong text and be noticed.
    const char* scriptValue;
};

// clang-format off
const Set setValues[] = {
    {"Ping", [] { GameOpt.Ping = 41; }, "41"},
    {"FPS", [] { GameOpt.FPS = 42; }, "42"},
    {"SoundVolume", [] { GameOpt.SoundVolume = 43; }, "43"},
    {"MusicVolume", [] { GameOpt.MusicVolume = 44; }, "44"},
    {"MouseX", [] { GameOpt.MouseX = 45; }, "45"},
    {"MouseY", [] { GameOpt.MouseY = 46; }, "46"},
    {"SpritesZoom", [] { GameOpt.SpritesZoom = 0.75f; }, "0.75"},
    {"SpritesZoomMin", [] { GameOpt.SpritesZoomMin = 0.5f; }, "0.5"},
    {"SpritesZoomMax", [] { GameOpt.SpritesZoomMax = 2.5f; }, "2.5"},
    {"DisableKeyboardEvents", [] { GameOpt.DisableKeyboardEvents = true; }, "true"},
    {"DisableMouseEvents", [] { GameOpt.DisableMouseEvents = true; }, "true"},
    {"DisableLMenu", [] { GameOpt.DisableLMenu = true; }, "true"},
    {"HideCursor", [] { GameOpt.HideCursor = true; }, "true"},
    {"NoobCursor", [] { GameOpt.NoobCursor = true; }, "true"},
    {"AlwaysRunMoveDist", [] { GameOpt.AlwaysRunMoveDist = 47; }, "47"},
    {"ShowPlayerNames", [] { GameOpt.ShowPlayerNames = false; }, "false"},
    {"ShowNpcNames", [] { GameOpt.ShowNpcNames = true; }, "true"},
    {"ShowCritId", [] { GameOpt.ShowCritId = true; }, "true"},
    {"MapHexagonal", [] { GameOpt.MapHexagonal = false; }, "false"},
    {"MapHexWidth", [] { GameOpt.MapHexWidth = 48; }, "48"},
    {"MapHexHeight", [] { GameOpt.MapHexHeight = 24; }, "24"},
    {"MapHexLineHeight", [] { GameOpt.MapHexLineHeight = 18; }, "18"},
    {"ScrollCheck", [] { GameOpt.ScrollCheck = false; }, "false"},
    {"MouseScroll", [] { GameOpt.MouseScroll = false; }, "false"},
    {"ScrollKeybLeft", [] { GameOpt.ScrollKeybLeft = true; }, "true"},
    {"ScrollKeybRight", [] { GameOpt.ScrollKeybRight = true; }, "true"},
    {"ScrollKeybUp", [] { GameOpt.ScrollKeybUp = true; }, "true"},
    {"ScrollKeybDown", [] { GameOpt.ScrollKeybDown = true; }, "true"},
    {"ScrollMouseLeft", [] { GameOpt.ScrollMouseLeft = true; }, "true"},
    {"ScrollMouseRight", [] { GameOpt.ScrollMouseRight = true; }, "true"},
    {"ScrollMouseUp", [] { GameOpt.ScrollMouseUp = true; }, "true"},
    {"ScrollMouseDown", [] { GameOpt.ScrollMouseDown = true; }, "true"},
    {"ShowTile", [] { GameOpt.ShowTile = false; }, "false"},
    {"ShowRoof", [] { GameOpt.ShowRoof = false; }, "false"},
    {"ShowItem", [] { GameOpt.ShowItem = false; }, "false"},
    {"ShowCrit", [] { GameOpt.ShowCrit = false; }, "false"},
    {"ShowGroups", [] { GameOpt.ShowGroups = false; }, "false"},
};
// clang-format on

TEST_F(ScriptOptionsTest, EveryGlobalReadsWhatTheSettingsGaveIt)
{
    std::string config;
    // A row with an empty configLine adds just a blank line, which the options reader has to pass
    // over.
    for (const Given& g : givenValues)
        config += std::string(g.configLine) + "\n";
    // The value -25 starts with a dash like a switch and must still be taken as the value of
    // -FixedFPS. Language is given without a dash.
    LoadOptions(config, {"-FixedFPS", "-25", "-UiScale", "150", "-HelpInfo", "-DebugInfo",
                         "-DebugNet", "-DebugSprites", "Language", "engl"});
    // These are set last before the script is built, so start reads them as they stand here.
    for (const Set& v : setValues)
        v.set();
    std::string body;
    // One Log call per registered option, taken from the table itself. For Ping the statement is
    // Log("Ping=" + __Ping); and the line looked for in the log is Script: Ping=41.
    for (const ScriptOption& option : ScriptOptions())
        body += "    Log(\"" + std::string(option.Name) + "=\" + __" + option.Name + ");\n";
    ASSERT_TRUE(RunStart(body));
    const std::string log = Log();
    std::map<std::string, std::string> expected;
    for (const Given& g : givenValues)
        expected[g.option] = g.scriptValue;
    for (const Set& v : setValues)
        expected[v.option] = v.scriptValue;
    for (const ScriptOption& option : ScriptOptions()) {
        // An option added to the client's table without a row in givenValues or setValues stops
        // the test here, which keeps the two lists complete.
        ASSERT_TRUE(expected.count(option.Name)) << option.Name << " has no value to read";
        // The newline belongs to the searched text: without it an expected 4 would also be found
        // in a logged 4096.
        EXPECT_NE(log.find("Script: " + std::string(option.Name) + "=" + expected[option.Name] +
                           "\n"),
                  std::string::npos)
            << option.Name << "\n"
            << log;
    }
}

TEST_F(ScriptOptionsTest, WriteToAReadOnlyGlobalDoesNotCompile)
{
    // Only the options reader sets these.
    for (const char* readOnly : {"ScreenWidth", "ScreenHeight", "UiScale", "UiScaleConfigured",
                                 "DrossmoorGraphics", "HelpInfo", "DebugInfo", "DebugNet",
                                 "DebugSprites", "DaDataPath"}) {
        // Assigning the global to itself gives the statement matching types whether the option is
        // a bool, a number or a string, so the write is the one thing left for the compiler to
        // reject.
        const std::string name = std::string("__") + readOnly;
        EXPECT_FALSE(RunStart("    " + name + " = " + name + ";\n")) << name;
        // The 3 is the row of the assignment in the script RunStart writes, which ties the error
        // to that statement and not to the script as a whole.
        EXPECT_NE(Log().find("Script error: options.fos (3, "), std::string::npos) << name;
        ASSERT_TRUE(LogToFile("client.log"));
    }
}



TEST_F(ScriptOptionsTest, WritesWithinRangeReachTheEngine)
{
    // Besides plain assignment this covers writes that first read the value: the zoom goes from 1
    // to 1.5, AlwaysRunMoveDist from 1 to 2, and Host is assigned and then appended to.
    ASSERT_TRUE(RunStart("    __FixedFPS = -30;\n    __MapHexWidth = 48;\n"
                         "    __SpritesZoom += 0.5;\n    __ShowRoof = false;\n"
                         "    __AlwaysRunMoveDist++;\n    __Host = \"server\";\n"
                         "    __Host += \".local\";\n    __ProxyPass = \"secret\";\n"));
    EXPECT_EQ(GameOpt.Host, "server.local");
    EXPECT_EQ(GameOpt.ProxyPass, "secret");
    // The limit is checked through the information panel, which shows a negative FixedFPS by its
    // size and the word sleep: -30 becomes limit 30, sleep.
    EXPECT_NE(InfoPanelText(0, 0).find("FPS: 0 (limit 30, sleep)"), std::string::npos);
    EXPECT_EQ(GameOpt.MapHexWidth, 48);
    EXPECT_FLOAT_EQ(GameOpt.SpritesZoom, 1.5f);
    EXPECT_FALSE(GameOpt.ShowRoof);
    EXPECT_EQ(GameOpt.AlwaysRunMoveDist, 2u);
}

struct RefusedWrite {
    // Used for the generated test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    const char* statement;
    const char* option;
    // Only the part between the opening bracket and the kept value; the test adds the rest.
    const char* logged;
};

class RefusedWrites : public ScriptOptionsTest,
                      public ::testing::WithParamInterface<RefusedWrite> {};

// Each value below broke the client when a script could write it: the view divided by a hex
// size of 0, a negative one made the view's size negative, a huge one asked the hex art for
// gigabytes, and a zoom of 0 or infinity sized the view by it.
TEST_P(RefusedWrites, KeepTheValueAndLogTheScriptsPlace)
{
    const RefusedWrite& c = GetParam();
    // Read before the script runs, because the same text is needed twice: as the value that must
    // remain and as the kept value in the message.
    const std::string before = ScriptOptionValueText(Option(c.option));
    // A refused write is logged but does not make the start function fail, so the reload still has
    // to succeed.
    ASSERT_TRUE(RunStart(std::string("    ") + c.statement + ";\n"));
    EXPECT_EQ(ScriptOptionValueText(Option(c.option)), before);
    const std::string log = Log();
    EXPECT_NE(log.find(std::string("__") + c.option + " - Script error<" + c.logged +
                       ", kept " + before + ">, module<client>, function<void start()>, line<3>."),
              std::string::npos)
        << log;

    // The value that was kept must also be usable: with a map loaded, resizing works out the
    // view's size from the hex sizes and the zoom, and both counts have to come out above 0.
    MapData map;
    map.Width = map.Height = 20;
    ASSERT_TRUE(client.HexMngr.LoadMap(map, {}));
    client.HexMngr.ResizeView();
    EXPECT_GT(ViewScreenColumns(), 0);
    EXPECT_GT(ViewScreenRows(), 0);
}

// The zoom rows make their values by float arithmetic: 1e30 * 1e30 is past the largest float and
// becomes infinity, and infinity minus infinity is not a number. That last value compares false
// with both bounds, so a range check that only asks whether a value is too small or too large
// would let it through. In NegativeUint the script's -1 turns into 4294967295 on its way to an
// unsigned option, so it is refused for being above 100.
const RefusedWrite refusedWrites[] = {
    {"HexWidthZero", "__MapHexWidth = 0", "MapHexWidth", "value 0 outside 16 to 256"},
    {"LineHeightZero", "__MapHexLineHeight = 0", "MapHexLineHeight", "value 0 outside 6 to 256"},
    {"LineHeightNegative", "__MapHexLineHeight = -12", "MapHexLineHeight",
     "value -12 outside 6 to 256"},
    {"HexWidthHuge", "__MapHexWidth = 100000", "MapHexWidth", "value 100000 outside 16 to 256"},
    {"HexHeightHuge", "__MapHexHeight = 100000", "MapHexHeight",
     "value 100000 outside 8 to 256"},
    {"ZoomZero", "__SpritesZoom = 0", "SpritesZoom", "value 0 outside 0.2 to 10"},
    {"ZoomInfinite", "float big = 1e30; __SpritesZoom = big * big", "SpritesZoom",
     "value inf outside 0.2 to 10"},
    {"ZoomNotANumber", "float big = 1e30; __SpritesZoomMax = big * big - big * big",
     "SpritesZoomMax", "value nan outside 0.1 to 10"},
    {"TextDelayPastItsRange", "__TextDelay = 5000", "TextDelay", "value 5000 outside 1000 to 3000"},
    {"NegativeUint", "__ScrollDelay = -1", "ScrollDelay", "value 4294967295 outside 0 to 100"},
    {"CombatModeLowBits", "__DefaultCombatMode = 3", "DefaultCombatMode",
     "value 3 outside 0 to 2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedWrites, ::testing::ValuesIn(refusedWrites),
                         CaseName());

// The three documented columns of a row of the game options' table: declaration, what a
// script may write, default.
using DocRow = std::vector<std::string>;

std::vector<DocRow> DocumentedOptions()
{
    std::ifstream doc(SCRIPTING_DOC);
    // EXPECT is used because ASSERT cannot return from a function with a result. If the file does
    // not open, the loop reads nothing and the empty list fails the comparison too.
    EXPECT_TRUE(doc.is_open()) << SCRIPTING_DOC;
    std::vector<DocRow> rows;
    bool inSection = false;
    for (std::string line; std::getline(doc, line);) {
        // Each second-level heading switches the section on or off, so reading stops counting at
        // the next one. A third-level heading has a # where the space is expected and leaves the
        // state alone.
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## Game options";
        // Only rows whose first cell opens with a backtick are options; this passes over the
        // table's heading row and the dashes below it.
        if (!inSection || line.rfind("| `", 0) != 0)
            continue;
        DocRow row;
        // The leading bar is dropped, as otherwise the first cell would come out empty and shift
        // the columns.
        std::istringstream cells(line.substr(1));
        // The size is tested before the next cell is read, so columns after the third are ignored.
        // Each cell loses one character at both ends, the padding spaces; a cell of two characters
        // or fewer counts as empty.
        for (std::string cell; row.size() < 3 && std::getline(cells, cell, '|');)
            row.push_back(cell.size() > 2 ? cell.substr(1, cell.size() - 2) : "");
        // Fills a short row with empty cells, since Printed reads indexes 0 to 2 without checking.
        row.resize(3);
        rows.push_back(row);
    }
    return rows;
}

// Both sides are compared as text with one row to a line, so a mismatch is reported as a readable
// difference between lines.
std::string Printed(const std::vector<DocRow>& rows)
{
    std::string text;
    for (const DocRow& row : rows)
        text += "| " + row[0] + " | " + row[1] + " | " + row[2] + " |\n";
    return text;
}

TEST_F(ScriptOptionsTest, DocumentationListsEveryGlobalWithRangeAndDefault)
{
    // The defaults are what the client runs with when neither a file nor a switch sets them.
    LoadOptions("", {});
    std::vector<DocRow> expected;
    for (const ScriptOption& option : ScriptOptions()) {
        const bool readOnly = option.Access == ScriptOptionAccess::ReadOnly;
        // The rows follow the order of ScriptOptions and the text must match exactly, so the
        // document has to list the options in that same order, with the declaration in backticks.
        expected.push_back({"`" + ScriptOptionDeclaration(option) + "`",
                            readOnly ? "read only" : ScriptOptionRangeText(option),
                            ScriptOptionValueText(option)});
    }
    EXPECT_EQ(Printed(DocumentedOptions()), Printed(expected));
}

}  // namespace
