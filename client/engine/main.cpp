// The client's entry: command line, log, singleplayer set-up, options, then the client object.
#include "drossmoor/options.h"
#include "drossmoor/titles.h"
#include "engine/client.h"
#include "engine/command_line.h"
#include "engine/crash_notice.h"
#include "engine/crash_report.h"
#include "engine/log.h"

#include <cstdlib>
#include <exception>

namespace {

// A terminate handler must not return, hence the abort once the notice is logged and shown.
[[noreturn]] void OnCrash()
{
    WriteLog("%s\n", CrashNoticeText());
    ShowUserMessage(CrashNoticeText());
    std::abort();
}

}  // namespace

int main(int argc, char** argv)
{
    std::set_terminate(OnCrash);
    SetCommandLine(argc, argv);
    LogToFile("DAvuzad.log");
    InstallCrashReportWriter("DAvuzad.log");
    LogToDebugOutput(true);
    LogSetThreadName("main");

    if (HasSwitch("-Singleplayer"))
        Singleplayer = true;

    LoadClientOptions();

    WriteLog("Starting DAvuzad (version %04X-%02X)...\n", ClientVersion, ProtocolVersion & 0xFF);
    DAClient client;
    // Set before Init and cleared on both ways out, so it does not outlast the client, which is
    // destroyed when main returns.
    Self = &client;
    if (!client.Init()) {
        WriteLog("DAvuzad engine initialization fail.\n");
        Self = nullptr;
        LogFinish();
        return -1;
    }
    // The body is empty because MainLoop does the work itself; its false ends the program.
    while (client.MainLoop()) {
    }
    client.Finish();
    Self = nullptr;
    WriteLog("DAvuzad finished.\n");
    // Closed last so that the finishing line still reaches the file.
    LogFinish();
    return 0;
}
