// A game folder's client scripts as the tests ship them, and what the tests read back: the
// client module's globals and the client's log.
#pragma once

#include "engine/client.h"
#include "engine/log.h"
#include "engine/script.h"
#include "work_folder.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

// Ships `script` as the game folder's one client script, the file `file`, and loads the client's
// scripts as the client does ("start" runs on loading); the client module, or null when they do
// not load.
inline AngelScript::asIScriptModule* LoadClientScript(DAClient& client, const std::string& file,
                                                      const std::string& script)
{
    WriteTextFile("data/scripts/client.lst", file + "\n");
    WriteTextFile("data/scripts/" + file, script);
    if (!client.ReloadScripts())
        return nullptr;
    return Script::GetEngine()->GetModule("client");
}

// The module's script global `name`.
template <typename T>
T& Global(AngelScript::asIScriptModule* module, const char* name)
{
    int index = module->GetGlobalVarIndexByName(name);
    EXPECT_GE(index, 0) << name;
    return *static_cast<T*>(module->GetAddressOfGlobalVar(index));
}

// The client's log so far; the log file is closed.
inline std::string Log()
{
    LogFinish();
    return ReadTextFile("client.log");
}

// A client in a game folder of the test's own, the client the script functions act on, logging
// to client.log.
class ClientScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Self = &client;
        ASSERT_TRUE(LogToFile("client.log"));
    }
    void TearDown() override { LogFinish(); }

    ScopedWorkFolder folder;
    DAClient client;
};
