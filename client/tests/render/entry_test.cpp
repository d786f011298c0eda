// The client program's entry, run as a child process in a game folder of its own: the order of
// its steps as its log shows them, and its exit status.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../work_folder.h"
#include "client_process.h"
#include "engine/critter.h"
#include "engine/map_file.h"
#include "plugin_fixture.h"

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "[00:00:00.001] text" gives "text"; a line without the time prefix stays whole.
std::string WithoutTime(const std::string& line)
{
    const bool timed = line.size() > 15 && line[0] == '[' && line[13] == ']' && line[14] == ' ';
    return timed ? line.substr(15) : line;
}

}  // namespace

// Options are read after the log opens and before the first line: with "LoggingTime" every
// line, the first included, carries the time. A failed initialisation ends with -1.
TEST(Entry, OptionsBeforeTheStartLineAndMinusOneWhenInitialisationFails)
{
    ScopedWorkFolder folder;
    WriteTextFile("DAvuzad.cfg", "LoggingTime = 1\n");
    EXPECT_EQ(RunClient({}, "no-such-video-driver"), kMinusOneStatus);

    const std::vector<std::string> lines = Lines(ReadTextFile("DAvuzad.log"));
    ASSERT_EQ(lines.size(), 5u) << ReadTextFile("DAvuzad.log");
    for (const std::string& line : lines)
        EXPECT_NE(WithoutTime(line), line) << "no time prefix: " << line;
    EXPECT_EQ(WithoutTime(lines[0]), "Starting DAvuzad (version 0438-31)...");
    EXPECT_EQ(WithoutTime(lines[1]), "Engine initialization...");
    EXPECT_EQ(WithoutTime(lines[2]), "Sprite manager initialization...");
    EXPECT_EQ(WithoutTime(lines[3]).rfind("SDL Window not created, error<", 0), 0u);
    EXPECT_EQ(WithoutTime(lines[4]), "DAvuzad engine initialization fail.");
}

// The log file is open when the options are read: turning it off is the file's last line.
TEST(Entry, LoggingOffLeavesOnlyItsOwnLine)
{
    ScopedWorkFolder folder;
    WriteTextFile("DAvuzad.cfg", "Logging = 0\n");
    EXPECT_EQ(RunClient({}, "no-such-video-driver"), kMinusOneStatus);
    EXPECT_EQ(ReadTextFile("DAvuzad.log"), "File logging off.\n");
}

TEST(Entry, RunsUntilTheWindowIsClosedAndEndsWithZero)
{
    ScopedWorkFolder folder;
    WriteTextFile("DAvuzad.cfg", "ScreenWidth = 640\nScreenHeight = 480\n");
    // The demo switch saves the first frame and closes the window as a player would.
    EXPECT_EQ(RunClient({"-DemoScreenshot", "frame.png"}), 0);

    const std::vector<std::string> lines = Lines(ReadTextFile("DAvuzad.log"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Starting DAvuzad (version 0438-31)...");
    EXPECT_EQ(lines.back(), "DAvuzad finished.");
    EXPECT_GT(std::filesystem::file_size("frame.png"), 0u);
}

namespace {

// A 90 x 140 map "town" in the game folder, a ring of scroll blockers 10 hexes in from its
// edges and the player's critter in its middle.
void WriteTownMap()
{
    MapData map;
    map.MapId = 4;
    map.Width = 90;
    map.Height = 140;
    map.Art = {"#FF406040"};
    for (uint16_t y = 0; y < map.Height; ++y)
        for (uint16_t x = 0; x < map.Width; ++x) {
            map.Tiles.push_back(MapTile{x, y, 0, 0, false, 0, 0});
            bool ring = ((x == 10 || x == 79) && y >= 10 && y <= 129) ||
                        ((y == 10 || y == 129) && x >= 10 && x <= 79);
            if (ring)
                map.Blockers.push_back(static_cast<uint32_t>(y) * map.Width + x);
        }
    MapCritter player;
    player.Id = 1;
    player.X = 45;
    player.Y = 70;
    player.Flags = FCRIT_CHOSEN | FCRIT_PLAYER;
    map.Critters = {player};
    const std::vector<uint8_t> bytes = EncodeMap(map);
    WriteTextFile("data/maps/town.dmap", std::string(bytes.begin(), bytes.end()));
}

}  // namespace

// "-LocalMap" enters a map file of the game folder without a server: the load, the fit of the
// zoom on the 2560 x 1440 window, then the frame.
TEST(Entry, LocalMapIsEnteredAndTheZoomFitted)
{
    ScopedWorkFolder folder;
    WriteTextFile("DAvuzad.cfg", "ScreenWidth = 2560\nScreenHeight = 1440\nUiScale = 200\n");
    WriteTownMap();
    EXPECT_EQ(RunClient({"-LocalMap", "town", "-DemoScreenshot", "frame.png"}), 0);

    const std::vector<std::string> lines = Lines(ReadTextFile("DAvuzad.log"));
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    const int complete = at("Engine initialization complete.");
    const int change = at("Change map...");
    const int fit = at("Zoom fit on map entry: 0.");
    ASSERT_GE(complete, 0) << ReadTextFile("DAvuzad.log");
    EXPECT_GT(change, complete);
    EXPECT_GT(fit, change) << ReadTextFile("DAvuzad.log");
    EXPECT_EQ(lines.back(), "DAvuzad finished.");
    EXPECT_GT(std::filesystem::file_size("frame.png"), 0u);
}

// The largest screen a player may have, on a map, and its screenshot: the 32-bit program keeps
// every screen-sized buffer it needs inside its address space, and the window (larger than the
// tests' screen) is read through GL, not through the window system, which refuses it.
TEST(Entry, ScreenshotAt7680x4320OnAMap)
{
    ScopedWorkFolder folder;
    WriteTextFile("DAvuzad.cfg", "ScreenWidth = 7680\nScreenHeight = 4320\nUiScale = 400\n");
    WriteTownMap();
    EXPECT_EQ(RunClient({"-LocalMap", "town", "-DemoScreenshot", "frame.png"}), 0);

    const std::string log = ReadTextFile("DAvuzad.log");
    EXPECT_NE(log.find("Screenshot saved, file<frame.png>, window<7680x4320>"), std::string::npos)
        << log;
    EXPECT_EQ(Lines(log).back(), "DAvuzad finished.");
    // The PNG header's width and height, big-endian, after the signature and the chunk head.
    const std::string png = ReadTextFile("frame.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(12, 12), std::string("IHDR\0\0\x1e\0\0\0\x10\xe0", 12));
}

// A client script binds a plug-in's function and calls it: the program itself loads the
// plug-in from the game folder's cache, and finishes it when its window closes.
TEST(Entry, ClientScriptsCallAPlugInLibrary)
{
    ScopedWorkFolder folder;
    WriteTextFile("DAvuzad.cfg", "ScreenWidth = 640\nScreenHeight = 480\n");
    InstallPlugin("full", "cache\\scripts.tools.full.dll");
    WriteTextFile("data/scripts/client.lst", "main.fos\n");
    WriteTextFile("data/scripts/main.fos",
                  "#pragma bindfunc \"int AddNumbers(int, int) -> Tools/Full.dll AddNumbers\"\n"
                  "void start() { Log(\"sum \" + AddNumbers(2, 40)); }\n");
    EXPECT_EQ(RunClient({"-DemoScreenshot", "frame.png"}), 0);

    const std::string log = ReadTextFile("DAvuzad.log");
    EXPECT_NE(log.find("Plug-in full started, script library<"), std::string::npos) << log;
    EXPECT_NE(log.find("Script: sum 42\n"), std::string::npos) << log;
    EXPECT_EQ(ReadTextFile("full.calls"), "DllMainEx<0>\nDllFinish<0>\n");
}

namespace {

// The crash reports in the current folder.
std::vector<std::filesystem::path> CrashReports()
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("CrashReport_", 0) == 0)
            found.push_back(entry.path());
    return found;
}

// A game folder whose client scripts load the plug-in that faults when it starts.
void PrepareFaultingPlugIn()
{
    WriteTextFile("DAvuzad.cfg", "ScreenWidth = 640\nScreenHeight = 480\nLanguage = engl\n");
    InstallPlugin("fault", "cache\\scripts.fault.dll");
    WriteTextFile("data/scripts/client.lst", "main.fos\n");
    WriteTextFile("data/scripts/main.fos",
                  "#pragma bindfunc \"int AddNumbers(int, int) -> Fault.dll AddNumbers\"\n"
                  "void start() {}\n");
}

bool LogHas(const std::string& text)
{
    return ReadTextFile("DAvuzad.log").find(text) != std::string::npos;
}

}  // namespace

// A fault ends the program: the report lands in the game folder with the fault, the version and
// the log's last lines, and the player is told where it went (the log ends with the same text).
TEST(Entry, AFaultWritesACrashReportAndSaysWhere)
{
    ScopedWorkFolder folder;
    PrepareFaultingPlugIn();
    ASSERT_TRUE(RunClientUntil({}, [] { return LogHas("The program has crashed."); }))
        << ReadTextFile("DAvuzad.log");

    const std::vector<std::filesystem::path> reports = CrashReports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = ReadTextFile(reports[0]);
    EXPECT_EQ(report.rfind("Drossmoor crash report\nTime<", 0), 0u) << report;
    EXPECT_NE(report.find(" UTC>\n"), std::string::npos) << report;
#if defined(_WIN32)
    EXPECT_NE(report.find("Exception<0xC0000005> address<0x"), std::string::npos) << report;
#else
    EXPECT_NE(report.find("Signal<11> address<0x"), std::string::npos) << report;
#endif
    EXPECT_NE(report.find("Client version<0x0438>\nLast lines of the log:\n"), std::string::npos)
        << report;
    // The log is shorter than the report's 20 lines: all of it, up to the fault.
    const std::string log = ReadTextFile("DAvuzad.log");
    const std::string beforeFault = log.substr(0, log.find("The program has crashed."));
    ASSERT_GE(report.size(), beforeFault.size());
    EXPECT_EQ(report.substr(report.size() - beforeFault.size()), beforeFault) << report;
    EXPECT_EQ(beforeFault.rfind("Load scripts...\n"), beforeFault.size() - 16) << log;

    const std::vector<std::string> lines = Lines(log);
    const std::string where = (std::filesystem::current_path() / reports[0].filename()).u8string();
    EXPECT_EQ(lines.back(),
              "The program has crashed. A crash report was written to " + where + ".");
}

// Where the report cannot be written (its name is taken by a folder), the player is told so.
TEST(Entry, ACrashReportThatCannotBeWrittenIsSaidSo)
{
    ScopedWorkFolder folder;
    PrepareFaultingPlugIn();
    // Every name the report may take in the next five minutes.
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t < now + 300; ++t) {
        char name[64];
        std::strftime(name, sizeof(name), "CrashReport_%Y%m%d_%H%M%S.txt", std::gmtime(&t));
        std::filesystem::create_directory(name);
    }
    ASSERT_TRUE(RunClientUntil({}, [] { return LogHas("The program has crashed."); }))
        << ReadTextFile("DAvuzad.log");
    const std::vector<std::string> lines = Lines(ReadTextFile("DAvuzad.log"));
    EXPECT_EQ(lines.back().rfind("The program has crashed. The crash report could not be written "
                                 "to ",
                                 0),
              0u)
        << lines.back();
    EXPECT_NE(lines.back().find("CrashReport_"), std::string::npos);
}
