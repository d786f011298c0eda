// The script engine's host: script errors, failed registrations and compile errors in the log.
#include "engine/log.h"
#include "engine/script.h"
#include "work_folder.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

using namespace AngelScript;

namespace {

// Starts the script engine for each test, provokes one kind of failure and compares the log file
// with the expected text. The log is opened before the failure and ended with LogFinish before the
// file is read. Finish shuts the engine down after each test, so registrations are made anew.
class ScriptHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Script::Init()); }
    void TearDown() override { Script::Finish(); }
    ScopedWorkFolder folder;
};

std::string failingName;
void FailingFunction(const std::string& name)
{
    failingName = name;
    Script::RaiseError("DAClient::SScriptFunc::Global_Failing", "Invalid name.");
}

TEST_F(ScriptHost, ScriptErrorTextAndLogLine)
{
    ASSERT_TRUE(Script::RegisterGlobal("void Failing(const string& in name)", &FailingFunction));
    asIScriptModule* module =
        Script::BuildModule("errors", "void main()\n{\n  Failing(\"x\");\n}\n");
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(LogToFile("engine.log"));
    // RaiseError records and logs the error but does not stop the script, so the call still counts
    // as run.
    EXPECT_TRUE(Script::RunFunction(module, "void main()"));
    // With no script running there is no module, function or line to add, and this text replaces
    // the earlier one as the last error.
    Script::RaiseError("Outside", "No script.");
    LogFinish();
    EXPECT_EQ(failingName, "x");
    EXPECT_EQ(Script::GetLastError(), "No script.");
    EXPECT_EQ(
        ReadTextFile("engine.log"),
        "DAClient::SScriptFunc::Global_Failing - Script error<Invalid name.>, module<errors>, "
        "function<void main()>, line<3>.\n"
        "Outside - Script error<No script.>.\n");
}

TEST_F(ScriptHost, FailedRegistrationIsCountedAndLogged)
{
    ASSERT_TRUE(LogToFile("engine.log"));
    // The unknown type makes the declaration unusable, so the function itself is never called.
    EXPECT_FALSE(Script::RegisterGlobal("void Broken(nosuchtype x)", &FailingFunction));
    LogFinish();
    EXPECT_EQ(Script::GetRegistrationErrors(), 1);
    EXPECT_NE(ReadTextFile("engine.log").find("Register<void Broken(nosuchtype x)> fail"),
              std::string::npos);
}

TEST_F(ScriptHost, CompileErrorsGoToTheLog)
{
    ASSERT_TRUE(LogToFile("engine.log"));
    EXPECT_EQ(Script::BuildModule("bad", "void main() { undefined(); }"), nullptr);
    LogFinish();
    EXPECT_NE(ReadTextFile("engine.log").find("Script error: bad (1, "), std::string::npos);
}

}  // namespace
