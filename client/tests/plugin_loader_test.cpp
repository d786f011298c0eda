#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/script.h"
#include "platform/platform.h"
#include "plugin_fixture.h"
#include "work_folder.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace AngelScript;

namespace {

namespace fs = std::filesystem;

class PluginLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(LogToFile("client.log"));
        ASSERT_TRUE(Script::Init());
        Script::SetScriptPathType(PT_CACHE);
    }
    // Several tests have already called Script::Finish by now, so a second call has to be
    // harmless.
    void TearDown() override { Script::Finish(); }
    // Reads the file afresh, so the text holds everything logged since SetUp. Tests comparing it
    // whole also prove that nothing else was logged.
    std::string Log() { return ReadTextFile("client.log"); }

    // Constructed before SetUp and destroyed after TearDown, so it outlives the engine.
    ScopedWorkFolder folder;
};

TEST_F(PluginLoader, FillsTheVariablesBeforeItsEntryAndFinishesItOnceBeforeUnloading)
{
    InstallPlugin("full", "cache\\scripts.tools.full.dll");
    // The slash becomes a dot and the letters lower case: "Tools/Full.dll" is looked for as
    // scripts.tools.full.dll.
    void* handle = Script::LoadDynamicLibrary("Tools/Full.dll");
    ASSERT_NE(handle, nullptr) << Log();
    EXPECT_EQ(Script::GetLoadedLibraryFile("tools/full.DLL"),
              "data\\cache\\scripts.tools.full.dll");

    using SeenFunction = const void* (*)(int);
    // SeenAtEntry returns copies taken inside DllMainEx. Reading the plug-in's variables now would
    // not show whether they were filled before the entry ran.
    auto seen = FindIn<SeenFunction>(handle, "SeenAtEntry");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen(0), &GameOpt);
    EXPECT_EQ(seen(1), Script::GetEngine());
    EXPECT_EQ(seen(2), reinterpret_cast<const void*>(&WriteLog));
    EXPECT_EQ(seen(3), reinterpret_cast<const void*>(&asGetActiveContext));
    EXPECT_EQ(seen(4), reinterpret_cast<const void*>(&asGetLibraryOptions));
    EXPECT_EQ(seen(5), reinterpret_cast<const void*>(&asGetLibraryVersion));
    // The plug-in writes this line from DllMainEx through its own Log pointer, so it proves that
    // the pointers work as well as match.
    EXPECT_NE(Log().find(std::string("Plug-in full started, script library<") +
                         asGetLibraryVersion() + ">.\n"),
              std::string::npos);
    // The 0 is the isServer argument: the client passes false.
    EXPECT_EQ(ReadTextFile("full.calls"), "DllMainEx<0>\n");

    // Unloads the plug-in, so neither the handle nor the function pointer may be used after this.
    Script::Finish();
    EXPECT_EQ(ReadTextFile("full.calls"), "DllMainEx<0>\nDllFinish<0>\n");
    EXPECT_FALSE(IsLoaded("data\\cache\\scripts.tools.full.dll"));
    EXPECT_EQ(Script::GetLoadedLibraryFile("tools/full.dll"), "");
}

TEST_F(PluginLoader, NamesDifferingOnlyInLetterCaseAreOneKey)
{
    InstallPlugin("full", "cache\\scripts.mylib.dll");
    void* first = Script::LoadDynamicLibrary("MyLib.DLL");
    ASSERT_NE(first, nullptr);
    // The second load finds the remembered handle; the unchanged calls file below shows that the
    // entry did not run again.
    EXPECT_EQ(Script::LoadDynamicLibrary("mylib.dll"), first);
    EXPECT_EQ(ReadTextFile("full.calls"), "DllMainEx<0>\n");
    Script::Finish();
    EXPECT_EQ(ReadTextFile("full.calls"), "DllMainEx<0>\nDllFinish<0>\n");
}

TEST_F(PluginLoader, NamesWithAndWithoutExtensionAreTwoKeysForOneFile)
{
    InstallPlugin("full", "cache\\scripts.mylib.dll");
    void* bare = Script::LoadDynamicLibrary("mylib");
    ASSERT_NE(bare, nullptr);
    // The system returns the same handle for the same file, but the loader keeps a second entry,
    // so DllMainEx and later DllFinish run once per key.
    EXPECT_EQ(Script::LoadDynamicLibrary("mylib.dll"), bare);
    EXPECT_EQ(ReadTextFile("full.calls"), "DllMainEx<0>\nDllMainEx<0>\n");
    EXPECT_EQ(Script::GetLoadedLibraryFile("mylib"), Script::GetLoadedLibraryFile("mylib.dll"));
    Script::Finish();
    EXPECT_EQ(ReadTextFile("full.calls"),
              "DllMainEx<0>\nDllMainEx<0>\nDllFinish<0>\nDllFinish<0>\n");
    // Holds only if both loads were released, since the system counts references to a library.
    EXPECT_FALSE(IsLoaded("data\\cache\\scripts.mylib.dll"));
}

struct FileNameCase {
    const char* name;
    int pathType;
    // Path below the data folder. For "../Up" it is "scripts...dll": cutting the name at its last
    // dot leaves ".", which goes between "scripts." and ".dll".
    const char* file;
};

// GoogleTest finds this overload by argument type and uses it to show the case readably.
void PrintTo(const FileNameCase& c, std::ostream* os)
{
    *os << c.name << " in path type " << c.pathType;
}

class LibraryFileNames : public PluginLoader, public ::testing::WithParamInterface<FileNameCase> {};

TEST_P(LibraryFileNames, AreBuiltFromTheLowerCasedName)
{
    const FileNameCase& c = GetParam();
    // Replaces the cache path type chosen in SetUp.
    Script::SetScriptPathType(c.pathType);
    std::string file = std::string("data\\") + c.file;
    // InstallPlugin adds the data folder itself, so the five characters of "data\\" are dropped.
    InstallPlugin("bare", file.substr(5));
    EXPECT_NE(Script::LoadDynamicLibrary(c.name), nullptr) << Log();
    EXPECT_EQ(Script::GetLoadedLibraryFile(c.name), file);
}

// clang-format off
const FileNameCase fileNameCases[] = {
    {"Tools/MyLib.dll", PT_CACHE, "cache\\scripts.tools.mylib.dll"},
    {"a\\b.c.dll", PT_CACHE, "cache\\scripts.a.b.c.dll"},
    {"MyLib.so", PT_CACHE, "cache\\scripts.mylib.dll"},
    {"trailing.", PT_CACHE, "cache\\scripts.trailing..dll"},
    {"../Up", PT_CACHE, "cache\\scripts...dll"},
    {"MyLib", PT_SERVER_SCRIPTS, "scripts\\scripts.mylib.dll"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, LibraryFileNames, ::testing::ValuesIn(fileNameCases));

struct TargetCase {
    const char* variant;
    // Target name the log reports, "Nothing" when the plug-in exports no target symbol.
    const char* found;
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.variant;
}

class WrongTargets : public PluginLoader, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(WrongTargets, AreLoggedUnloadedAndNotRemembered)
{
    InstallPlugin(GetParam().variant, "cache\\scripts.other.dll");
    EXPECT_EQ(Script::LoadDynamicLibrary("Other.dll"), nullptr);
    EXPECT_EQ(Log(), std::string("Script::LoadDynamicLibrary - Wrong script DLL<Other.dll>, "
                                 "expected target<CLIENT>, but found<") +
                         GetParam().found + ">.\n");
    EXPECT_FALSE(IsLoaded("data\\cache\\scripts.other.dll"));
    EXPECT_EQ(Script::GetLoadedLibraryFile("other.dll"), "");
    // RecordCall creates this file on first use, so its absence means that no entry or finish call
    // was recorded.
    EXPECT_FALSE(fs::exists(std::string(GetParam().variant) + ".calls"));
}

// clang-format off
const TargetCase targetCases[] = {
    {"server", "SERVER"},
    {"server_mapper", "SERVERMAPPER"},
    {"no_target", "Nothing"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, WrongTargets, ::testing::ValuesIn(targetCases));

TEST_F(PluginLoader, AnotherLayoutVersionIsRefusedEachTimeBeforeItsEntryRuns)
{
    InstallPlugin("layout1", "cache\\scripts.old.dll");
    const std::string line = "Script::LoadDynamicLibrary - Script DLL<Old> was built for layout "
                             "version<1>, engine has<2>. Rebuild it with the current davuzad.h.\n";
    EXPECT_EQ(Script::LoadDynamicLibrary("Old"), nullptr);
    EXPECT_EQ(Log(), line);
    EXPECT_FALSE(IsLoaded("data\\cache\\scripts.old.dll"));
    // A refusal is not remembered: the second attempt checks the file again and logs the same line
    // again.
    EXPECT_EQ(Script::LoadDynamicLibrary("Old"), nullptr);
    EXPECT_EQ(Log(), line + line);
    EXPECT_FALSE(fs::exists("layout1.calls"));
    // Finishing the engine must not call DllFinish in a library it refused.
    Script::Finish();
    EXPECT_FALSE(fs::exists("layout1.calls"));
}

TEST_F(PluginLoader, NoLayoutVersionIsLoggedAndTheLibraryUsed)
{
    InstallPlugin("unversioned", "cache\\scripts.legacy.dll");
    void* handle = Script::LoadDynamicLibrary("Legacy");
    EXPECT_NE(handle, nullptr);
    // Served from the remembered entry, which is why the warning appears only once in the log.
    EXPECT_EQ(Script::LoadDynamicLibrary("legacy"), handle);
    EXPECT_EQ(Log(), "Script::LoadDynamicLibrary - Script DLL<Legacy> has no layout version, "
                     "rebuild it with the current davuzad.h.\n");
    EXPECT_EQ(ReadTextFile("unversioned.calls"), "DllMainEx<0>\n");
}

TEST_F(PluginLoader, WithoutVariablesOrEntryLoadsNormally)
{
    InstallPlugin("bare", "cache\\scripts.bare.dll");
    EXPECT_NE(Script::LoadDynamicLibrary("bare"), nullptr);
    // Missing variables and entry functions are not worth a message, unlike a missing layout
    // version.
    EXPECT_EQ(Log(), "");
    Script::Finish();
    EXPECT_FALSE(IsLoaded("data\\cache\\scripts.bare.dll"));
}

TEST_F(PluginLoader, MissingFileLogsNothingAndIsTriedAgain)
{
    EXPECT_EQ(Script::LoadDynamicLibrary("late"), nullptr);
    EXPECT_EQ(Log(), "");
    // Installed between two attempts: the first failure must not be cached under this name.
    InstallPlugin("bare", "cache\\scripts.late.dll");
    EXPECT_NE(Script::LoadDynamicLibrary("late"), nullptr);
}

TEST_F(PluginLoader, RefusesNamesWhosePathExceedsTheEnginesBuffer)
{
    // "data\\cache\\scripts." and ".dll" around the name: 23 characters.
    const std::string longest(4095 - 23, 'a');
    // 4072 characters make a path of exactly 4095, which is accepted; the load fails silently
    // because no such file exists.
    EXPECT_EQ(Script::LoadDynamicLibrary(longest.c_str()), nullptr);
    EXPECT_EQ(Log(), "");
    // One more character gives 4096 and the path message.
    const std::string tooLong = longest + "a";
    EXPECT_EQ(Script::LoadDynamicLibrary(tooLong.c_str()), nullptr);
    EXPECT_EQ(Log(), "Script::LoadDynamicLibrary - Script DLL<" + tooLong +
                         "> path too long, <4096> characters, at most 4095.\n");
    // Here the name alone is over the limit, which has its own message. The log still holds the
    // earlier one, hence the search.
    const std::string hugeName(5000, 'b');
    EXPECT_EQ(Script::LoadDynamicLibrary(hugeName.c_str()), nullptr);
    EXPECT_NE(Log().find("Script DLL name too long, <5000> characters, at most 4095.\n"),
              std::string::npos);
}

// Carries the script's result out to the test, as Report is registered as a plain function.
int reported = 0;
void Report(int value)
{
    reported = value;
}

TEST_F(PluginLoader, BindfuncPragmaBindsAScriptFunctionToThePlugin)
{
    InstallPlugin("full", "cache\\scripts.math.dll");
    ASSERT_TRUE(Script::RegisterGlobal("void Report(int)", &Report));
    reported = 0;
    asIScriptModule* module = Script::BuildModule(
        "bound", "#pragma bindfunc \"int AddNumbers(int, int) -> Math.dll AddNumbers\"\n"
                 "void main() { Report(AddNumbers(2, 40)); }\n");
    ASSERT_NE(module, nullptr) << Log();
    EXPECT_TRUE(Script::RunFunction(module, "void main()"));
    EXPECT_EQ(reported, 42);
}

TEST_F(PluginLoader, BindfuncPragmaLogsAMissingLibrary)
{
    EXPECT_EQ(Script::BuildModule("unbound",
                                  "#pragma bindfunc \"int Add(int, int) -> none.dll Add\"\n"
                                  "int main() { return Add(1, 2); }\n"),
              nullptr);
    // Searching backwards from position 0 matches only at the start of the log, so further build
    // messages may follow. The error text is fetched after the build and must still be that of the
    // failed load.
    EXPECT_EQ(Log().rfind("Error in 'bindfunc' pragma<int Add(int, int) -> none.dll Add>, dll not "
                          "found, error<" +
                              Platform::LastLibraryError() + ">.\n",
                          0),
              0u)
        << Log();
}

TEST_F(PluginLoader, BindLogsAMissingLibraryOrFunctionUnlessAskedNotTo)
{
    InstallPlugin("full", "cache\\scripts.math.dll");
    EXPECT_TRUE(Script::Bind("int AddNumbers(int, int)", "math", "AddNumbers"));
    // The final true silences the failure. The log is checked before the loud calls below, because
    // it accumulates.
    EXPECT_FALSE(Script::Bind("int Add(int, int)", "none", "Add", true));
    EXPECT_EQ(Log().find("Script::Bind"), std::string::npos);

    EXPECT_FALSE(Script::Bind("int Add(int, int)", "none", "Add"));
    EXPECT_NE(Log().find("Script::Bind - Dll<none> not found in scripts folder, error<" +
                         Platform::LastLibraryError() + ">.\n"),
              std::string::npos);
    // The library loads but lacks the function, which is reported differently from a missing
    // library.
    EXPECT_FALSE(Script::Bind("int Sub(int, int)", "math", "Subtract"));
    EXPECT_NE(Log().find("Script::Bind - Function<Subtract> in dll<math> not found, error<" +
                         Platform::LastLibraryError() + ">.\n"),
              std::string::npos);
}

}  // namespace
