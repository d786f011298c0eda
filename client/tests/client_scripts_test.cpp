// The game's client scripts: found through the file manager from the list in the game folder,
// built as one module, the reserved "start" run, and failures logged.
#include "engine/client.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/script.h"
#include "named_cases.h"
#include "script_fixture.h"
#include "work_folder.h"

#include <gtest/gtest.h>

namespace {

using case_printing::operator<<;

// Shared setup for the script tests. Members are destroyed in reverse order, so the client goes
// before the work folder it reads from.
class ClientScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GameOpt is global and both tests and scripts write to it, so each test keeps a copy to
        // put back.
        saved = GameOpt;
        // The tests read their results from the log, so a log that can't be opened stops the test
        // before its body.
        ASSERT_TRUE(LogToFile("client.log"));
    }
    void TearDown() override
    {
        // Scripts end while the log is still open, and the options come back last.
        Script::Finish();
        LogFinish();
        GameOpt = saved;
    }
    ScopedWorkFolder folder;
    GameOptions saved;
    DAClient client;
};

TEST_F(ClientScripts, ListedFilesFormOneModuleAndStartRuns)
{
    // The list mixes a comment, blanks around a name, an empty line and both line endings; two
    // names must remain, hence "2 files" below.
    WriteTextFile("data/scripts/client.lst",
                  "# the client's scripts\r\n  zoom.fos \r\n\nui/hello.fos\n");
    WriteTextFile("data/scripts/zoom.fos", "void SetBounds() { __SpritesZoomMin = 0.7; }\n");
    // The call to SetBounds in zoom.fos compiles only if both files share a module.
    WriteTextFile("data/scripts/ui/hello.fos",
                  "void start() { SetBounds(); Log(\"started at \" + __ScreenWidth); }\n");
    // Set before the load, because start runs inside ReloadScripts and logs this width.
    GameOpt.ScreenWidth = 1280;
    ASSERT_TRUE(client.ReloadScripts());
    EXPECT_FLOAT_EQ(GameOpt.SpritesZoomMin, 0.7f);
    std::string log = Log();
    EXPECT_NE(log.find("Client scripts loaded: 2 files.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Script: started at 1280\n"), std::string::npos) << log;
}

TEST_F(ClientScripts, WithoutAListTheClientRunsWithoutScripts)
{
    // No list was written, and that counts as success with a log line, unlike a listed file that
    // is missing.
    ASSERT_TRUE(client.ReloadScripts());
    EXPECT_NE(Log().find("Client scripts list<client.lst> not found, no client scripts.\n"),
              std::string::npos);
}

TEST_F(ClientScripts, StartIsOptional)
{
    WriteTextFile("data/scripts/client.lst", "quiet.fos\n");
    WriteTextFile("data/scripts/quiet.fos", "void other() { Log(\"not run\"); }\n");
    ASSERT_TRUE(client.ReloadScripts());
    std::string log = Log();
    EXPECT_EQ(log.find("not run"), std::string::npos);
    // The missing-list message also contains "not found", so this shows both that the list was
    // read and that a missing start is not reported that way.
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
}

struct BrokenCase {
    const char* name;
    const char* list;
    const char* script;
    const char* logged;
};

class BrokenScripts : public ClientScripts, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenScripts, FailTheLoadWithALogLine)
{
    WriteTextFile("data/scripts/client.lst", GetParam().list);
    // Written for every case, even one whose list doesn't name it, so in missing_file b.fos alone
    // is absent and one missing file fails the whole load.
    WriteTextFile("data/scripts/a.fos", GetParam().script);
    EXPECT_FALSE(client.ReloadScripts());
    std::string log = Log();
    EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
    EXPECT_EQ(log.find("Load scripts complete."), std::string::npos);
}

const BrokenCase brokenCases[] = {
    {"missing_file", "a.fos\nb.fos\n", "void start() {}\n",
     "DAClient::LoadClientScripts - Script<b.fos> not found.\n"},
    {"name_leaves_the_folder", "../client.cfg\n", "", "Script<../client.cfg> not found.\n"},
    {"does_not_compile", "a.fos\n", "void start() { undefined(); }\n",
     "Script::BuildModule - Build of module<client> fail.\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BrokenScripts, ::testing::ValuesIn(brokenCases),
                         CaseName());

}  // namespace
