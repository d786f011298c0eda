// The script host as a game folder's client scripts meet it: the `string` type, the client's
// script functions called as modders write them, and the limits that keep a broken or hostile
// script from taking the client down with it.
#include "drossmoor/options.h"
#include "engine/client.h"
#include "engine/game_options.h"
#include "engine/keyboard.h"
#include "engine/log.h"
#include "engine/script.h"
#include "engine/script_call.h"
#include "engine/script_string.h"
#include "named_cases.h"
#include "script_fixture.h"
#include "work_folder.h"

#include <angelscript.h>
#include <gtest/gtest.h>

using namespace AngelScript;

namespace {

using case_printing::operator<<;

class GameScripts : public ClientScriptTest {
protected:
    void TearDown() override
    {
        Script::Finish();
        ClientScriptTest::TearDown();
        Self = nullptr;
    }
    // Ships `script` as the game's one client script and loads it as the client does.
    asIScriptModule* Load(const std::string& script)
    {
        return LoadClientScript(client, "game.fos", script);
    }
    std::string Text(asIScriptModule* module, const char* name)
    {
        return Global<ScriptString>(module, name).Text();
    }
};

TEST_F(GameScripts, ClientFunctionsTakeTheirArgumentsAsDeclared)
{
    UiScaleConfigured = 0;
    asIScriptModule* module = Load(R"(
string@ version;
string language;
bool hexFound = true, monitorFound = true;
int hexX = -1, hexY = -1, tw = -1, th = -1, lines = -1;
uint16 monitorX = 9, monitorY = 9;
void start() {
    @version = CustomCall("Version");
    string command = "GetLanguage", separator = " ";
    language = CustomCall(command, separator);
    hexFound = GetHexPos(1, 1, hexX, hexY);
    monitorFound = GetMonitorHex(0, 0, monitorX, monitorY, true);
    string text = "Wanderer";
    GetTextInfo(text, 0, 0, 0, 0, tw, th, lines);
    RunServerScript("Ping", 1, 2, 3, null, null);
    string note = "ab";
    int[] values = {7};
    RunServerScriptUnsafe("Ping", 1, 2, 3, note, values);
    string[] keyValues = {"Language", "engl"};
    SetUserConfig(keyValues);
}
void later() {
    string@ v = CustomCall("Version");
    version += "!" + v.length();
}
)");
    ASSERT_NE(module, nullptr) << Log();
    // The handle CustomCall gave stays the script's after the call that made it.
    ASSERT_NE(Global<ScriptString*>(module, "version"), nullptr);
    ASSERT_TRUE(Script::RunFunction(module, "void later()"));
    EXPECT_EQ(Global<ScriptString*>(module, "version")->Text(), "0438!4");
    EXPECT_EQ(Text(module, "language"), "russ");
    // No map and no font: every output is written, with the failure's values.
    EXPECT_FALSE(Global<bool>(module, "hexFound"));
    EXPECT_EQ(Global<int>(module, "hexX"), 0);
    EXPECT_EQ(Global<int>(module, "hexY"), 0);
    EXPECT_FALSE(Global<bool>(module, "monitorFound"));
    EXPECT_EQ(Global<uint16_t>(module, "monitorX"), 0);
    EXPECT_EQ(Global<uint16_t>(module, "monitorY"), 0);
    EXPECT_EQ(Global<int>(module, "tw"), 0);
    EXPECT_EQ(Global<int>(module, "th"), 0);
    EXPECT_EQ(Global<int>(module, "lines"), 0);
    // Without a text and values, then with both: 31 bytes and 31 + 2 + 4.
    EXPECT_EQ(client.Bout.Size(), 31u + 37u);
    EXPECT_EQ(ReadTextFile("DAvuzad.cfg"), "Language = engl\n");
}

// The client's functions take `int&` as declared; a script's own function may take a plain
// reference only to a counted object, which the script engine keeps alive for the call.
TEST_F(GameScripts, ScriptsOwnFunctionsTakePlainReferencesOnlyToCountedObjects)
{
    EXPECT_EQ(Load("void set(int& x) { x = 1; }\n"), nullptr);
    EXPECT_NE(Log().find("Only object types that support object handles can use &inout"),
              std::string::npos);
    ASSERT_TRUE(LogToFile("client.log"));
    asIScriptModule* module = Load(R"(
string kept;
void append(string& text, string[]& list) { list.resize(0); text += "b"; kept = text; }
void start() { string[] list = {"a"}; append(list[0], list); }
)");
    ASSERT_NE(module, nullptr) << Log();
    EXPECT_EQ(Text(module, "kept"), "ab");
}

struct StringCase {
    const char* name;
    const char* body;  // sets the script's global `result`
    const char* result;
};

class StringOperations : public GameScripts, public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringOperations, GiveTheText)
{
    asIScriptModule* module =
        Load(std::string("string result;\nvoid start() {\n") + GetParam().body + "\n}\n");
    ASSERT_NE(module, nullptr) << Log();
    EXPECT_EQ(Text(module, "result"), GetParam().result);
}

// clang-format off
const StringCase stringCases[] = {
    {"literals_and_numbers", R"(result = "a" + "b" + 1 + " " + 2.5 + " " + true;)", "ab1 2.5 true"},
    {"number_first", R"(result = -3 + "/" + uint(4000000000) + "/" + 0.7f + "/" + (1.0 / 3);)",
     "-3/4000000000/0.7/0.333333"},
    {"add_assign", R"(result = "x"; result += "y"; result += 3; result += 0.25; result += false;)",
     "xy30.25false"},
    {"assign_number", R"(result = 12; result = result + "|"; string n; n = 1.5; result += n;)",
     "12|1.5"},
    {"a_copy_is_its_own", R"(string a = "one"; string b = a; b += "two"; result = a + "|" + b;)",
     "one|onetwo"},
    {"a_handle_shares", R"(string a = "one"; string@ h = a; h += "!"; result = a;)", "one!"},
    {"comparison", R"(result = ("abc" == "abc") + " " + ("abc" != "abd") + " " + ("abc" < "abd")
                      + " " + ("b" > "abc") + " " + ("" < "a");)",
     "true true true true true"},
    {"length_and_index", R"(string s = "hex"; s[0] = 72; result = s + s.length() + s[1];)",
     "Hex3101"},
    {"empty", R"(string s; result = s.isEmpty() + " " + s.length() + " " + ("" == s);)",
     "true 0 true"},
    {"substr_and_find", R"(string s = "key=value=x"; int at = s.findFirst("=");
        result = s.substr(0, at) + "|" + s.substr(at + 1) + "|" + s.findFirst("z") + "|"
            + s.substr(100) + "|" + s.substr(4, 2) + "|" + s.findFirst("=", at + 1) + "|"
            + s.findLast("=");)",
     "key|value=x|-1||va|9|9"},
    {"arrays", R"(string[] a = {"a", "b"}; a.insertLast("c");
        for (uint i = 0; i < a.length(); i++) result += a[i];
        result += a.length();)",
     "abc3"},
    {"bytes_as_given", "result = \"\xD0\x94\\x01\"; result += result.length();", "\xD0\x94\x01" "3"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, StringOperations, ::testing::ValuesIn(stringCases),
                         CaseName());

struct MisuseCase {
    const char* name;
    const char* body;
    const char* exception;
};

class ScriptMisuse : public GameScripts, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(ScriptMisuse, EndsTheCallWithTheScriptEnginesErrorAndTheClientGoesOn)
{
    asIScriptModule* module =
        Load(std::string("string result;\nvoid start() {}\nvoid misuse() {\n") + GetParam().body +
             "\nresult = \"not reached\";\n}\n" + "void fine() { result = \"fine\"; }\n");
    ASSERT_NE(module, nullptr) << Log();
    EXPECT_FALSE(Script::RunFunction(module, "void misuse()"));
    EXPECT_TRUE(Script::RunFunction(module, "void fine()"));
    EXPECT_EQ(Text(module, "result"), "fine");
    EXPECT_NE(Log().find(std::string("Script::RunFunction - Script exception<") +
                         GetParam().exception + ">, function<void misuse()>"),
              std::string::npos);
}

// clang-format off
const MisuseCase misuseCases[] = {
    {"null_handle", "string@ h; h += \"x\";", "Null pointer access"},
    {"null_handle_to_a_client_function", "string@ h; CustomCall(h);", "Null pointer access"},
    {"null_array_to_a_client_function", "string[]@ a; SetUserConfig(a);", "Null pointer access"},
    {"index_past_the_end", "string s = \"ab\"; s[2] = 1;", "Out of range"},
    {"index_read_past_the_end", "string s; uint8 c = s[0];", "Out of range"},
    {"endless_growth", "string s = \"x\"; while (true) s += s;", "String too long"},
    {"endless_growth_by_adding", "string s = \"x\"; while (true) s = s + s;", "String too long"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, ScriptMisuse, ::testing::ValuesIn(misuseCases),
                         CaseName());

// A call still running at the time limit is aborted and named in the log; the client loads
// on and later calls run.
TEST_F(GameScripts, EndlessStartIsAbortedAndTheClientGoesOn)
{
    asIScriptModule* module = Load(R"(
int pressed;
void spin() { for (int i = 0; ; i++) {} }
void start() { spin(); }
bool key_down(int key) { pressed = key; return true; }
)");
    ASSERT_NE(module, nullptr) << Log();
    int taken = 0;
    EXPECT_TRUE(Script::CallReserved(module, "bool key_down(int key)", {KEY_RETURN}, &taken));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(Global<int>(module, "pressed"), KEY_RETURN);
    EXPECT_NE(
        Log().find("Script::RunFunction - Script call aborted, time limit<5000 ms>, "
                   "module<client>, function<void start()>, running<void spin()>, line<3>.\n"),
        std::string::npos)
        << Log();
}

TEST_F(GameScripts, EndlessReservedFunctionIsAborted)
{
    asIScriptModule* module = Load("void mouse_move(int x, int y) { while (x != y) {} }\n");
    ASSERT_NE(module, nullptr) << Log();
    EXPECT_FALSE(Script::CallReserved(module, "void mouse_move(int x, int y)", {1, 2}));
    EXPECT_TRUE(Script::CallReserved(module, "void mouse_move(int x, int y)", {3, 3}));
    EXPECT_NE(Log().find("Script::CallReserved - Script call aborted, time limit<5000 ms>, "
                         "module<client>, function<void mouse_move(int, int)>"),
              std::string::npos);
}

asIScriptModule* callingBackModule = nullptr;

// A client function that calls into the scripts twice, as the mouse handling does.
void CallBackTwice()
{
    Script::CallReserved(callingBackModule, "void spin()", {});
    Script::CallReserved(callingBackModule, "void second()", {});
}

// The calls a client function makes into the scripts share the time of the call it runs in:
// once it is up, the call in progress is aborted, the next is not run, and the outer call ends.
TEST_F(GameScripts, CallsFromInsideACallShareItsTime)
{
    ASSERT_NE(Load("void start() {}\n"), nullptr) << Log();
    ASSERT_TRUE(Script::RegisterGlobal("void CallBackTwice()", &CallBackTwice));
    callingBackModule = Script::BuildModule("calling", R"(
void spin() { for (;;) {} }
void second() { Log("second"); }
void outer() { CallBackTwice(); Log("after"); }
)");
    ASSERT_NE(callingBackModule, nullptr) << Log();
    EXPECT_FALSE(Script::RunFunction(callingBackModule, "void outer()"));
    std::string log = Log();
    EXPECT_NE(log.find("Script::CallReserved - Script call aborted, time limit<5000 ms>, "
                       "module<calling>, function<void spin()>"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Script::CallReserved - Script call not run, time limit<5000 ms> passed, "
                       "module<calling>, function<void second()>.\n"),
              std::string::npos);
    EXPECT_NE(log.find("Script::RunFunction - Script call aborted, time limit<5000 ms>, "
                       "module<calling>, function<void outer()>"),
              std::string::npos);
    EXPECT_EQ(log.find("Script: second"), std::string::npos);
    EXPECT_EQ(log.find("Script: after"), std::string::npos);
}

// Recursion within the documented 10000 calls runs; past them the script engine stops the
// call, and a runaway one stops there as well.
TEST_F(GameScripts, DeepRecursionEndsWithTheStackError)
{
    asIScriptModule* module = Load(R"(
int deep;
int depth(int n) { return n <= 0 ? 0 : 1 + depth(n - 1); }
void start() { deep = depth(9000); runaway(); }
void runaway() { depth(11000); Log("not reached"); }
void endless() { depth(100000000); Log("not reached"); }
)");
    ASSERT_NE(module, nullptr) << Log();
    EXPECT_EQ(Global<int>(module, "deep"), 9000);
    EXPECT_FALSE(Script::RunFunction(module, "void endless()"));
    std::string log = Log();
    EXPECT_NE(log.find("Script::RunFunction - Script exception<Stack overflow>, function<int "
                       "depth(int)>"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("not reached"), std::string::npos);
    EXPECT_NE(log.find("Load scripts complete."), std::string::npos);
}

}  // namespace
