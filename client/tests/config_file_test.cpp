// The configuration file: its line rules, the user's file before the default one, and its
// name beside the program.
#include "engine/config_file.h"
#include "platform/platform.h"
#include "work_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ConfigFile, LineRules)
{
    ConfigFile config;
    // One text holds every line rule: blanks around the value and a trailing note are cut, while
    // inner blanks stay.
    config.SetText("Light=5\nName  =  two words   # note\nEmpty =\nCrLf = 3\r\nScreenWidthX = 9\n"
                   "  Indented = 1\nLater = 1\n[Section]\nBelow = 1\n");
    EXPECT_EQ(config.GetInt("Light", 0), 5);
    EXPECT_EQ(config.GetStr("Name", "-"), "two words");
    EXPECT_EQ(config.GetStr("Empty", "-"), "");
    // A key that is present but empty reads as 0, not as the default 4; the default is for missing
    // keys.
    EXPECT_EQ(config.GetInt("Empty", 4), 0);
    EXPECT_EQ(config.GetInt("CrLf", 0), 3);
    EXPECT_EQ(config.GetInt("ScreenWidth", -1), -1);  // another key that starts with it
    // A key must begin in the first column, and keys below a section header are not found, though
    // Later, just above it, is.
    EXPECT_EQ(config.GetInt("Indented", -1), -1);
    EXPECT_EQ(config.GetInt("Below", -1), -1);
    EXPECT_TRUE(config.IsKey("Later"));
    EXPECT_EQ(config.GetStr("Missing", "def"), "def");
}

TEST(ConfigFile, UserFileBeforeDefaultFile)
{
    ScopedWorkFolder folder;
    WriteTextFile("DAvuzad.cfg", "Light = 1");  // no final line feed
    WriteTextFile("data/default.cfg", "Light = 2\nScrollStep = 20\n");
    // Light is in both files and the user's 1 wins over 2; ScrollStep is only in the default file,
    // so 20 comes from there.
    ClientConfig().LoadClientConfig();
    EXPECT_EQ(ClientConfig().GetInt("Light", 0), 1);
    EXPECT_EQ(ClientConfig().GetInt("ScrollStep", 0), 20);
}

TEST(ConfigFileName, ProgramNameWhenItsFileExistsBesideTheProgram)
{
    std::filesystem::path beside = std::filesystem::u8path(Platform::ProgramFilePath());
    beside.replace_extension("cfg");
    // Clears a leftover from an earlier run so the first check sees no such file; remove accepts a
    // missing one.
    std::filesystem::remove(beside);
    EXPECT_EQ(GetConfigFileName(), "DAvuzad.cfg");
    // An empty file is enough, since the name depends on the file's existence and not its content.
    WriteTextFile(beside, "");
    EXPECT_EQ(GetConfigFileName(), "client_config_file_test.cfg");
    std::filesystem::remove(beside);
}

}  // namespace
