// ResetEngineState: what a test changes of the engine's process state goes back to how a process
// starts.
#include "data_pack.h"
#include "engine/command_line.h"
#include "engine/file_manager.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/process_state.h"
#include "engine/script.h"
#include "work_folder.h"

#include <gtest/gtest.h>

// Each value checked below is first moved off its starting value, because a check on untouched
// state would pass even if the reset did nothing.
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

    ResetEngineState();

    EXPECT_EQ(Script::GetEngine(), nullptr);
    EXPECT_EQ(Script::GetLastError(), "");
    EXPECT_EQ(Script::GetScriptPathType(), PT_SERVER_SCRIPTS);
    // This test put scripts/a.fos in the pack and nowhere else, so the failed load shows that the
    // pack is no longer registered.
    FileManager file;
    EXPECT_FALSE(file.LoadFile("a.fos", PT_SERVER_SCRIPTS));
    EXPECT_EQ(CommandLine, "");
    EXPECT_FALSE(Singleplayer);
    // The expected width comes from a freshly built GameOptions, so the check does not depend on a
    // number copied here.
    EXPECT_EQ(GameOpt.ScreenWidth, GameOptions().ScreenWidth);
    EXPECT_FALSE(LogFileOpen());
}
