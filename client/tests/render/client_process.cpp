/*
 * Starts the client as a child process and waits for it, once with the Windows process calls and
 * once with fork, exec and waitpid. One way of running waits for the program's own exit and turns
 * it into a status; the other polls a condition and then ends the program. On both platforms a
 * child that was started is waited for before the call returns, so none is left running.
 */
#include "client_process.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#if defined(_WIN32)
namespace {

std::wstring Wide(const std::string& text)
{
    return std::filesystem::u8path(text).wstring();
}

}  // namespace

int RunClient(const std::vector<std::string>& args, const std::string& videoDriver,
              int limitSeconds)
{
    std::wstring commandLine = L"\"" + Wide(DROSSMOOR_PROGRAM) + L"\"";
    for (const std::string& a : args)
        commandLine += L" \"" + Wide(a) + L"\"";
    // The child inherits this process's environment, as CreateProcessW gets no block of its own.
    // The variable must therefore be set before the start and is removed straight after it.
    SetEnvironmentVariableW(L"SDL_VIDEODRIVER",
                            videoDriver.empty() ? nullptr : Wide(videoDriver).c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // With no application name, the program is taken from the first quoted part of the command
    // line. CreateProcessW may write into that buffer, hence data() on a non-const string.
    BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process);
    SetEnvironmentVariableW(L"SDL_VIDEODRIVER", nullptr);
    if (!started)
        return kNoStatus;
    DWORD status = 0;
    int result = kTimedOut;
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(limitSeconds) * 1000) ==
        WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &status);
        // An exit code of 0xFFFFFFFF becomes -1 here, which equals kMinusOneStatus.
        result = static_cast<int>(status);
    } else {
        TerminateProcess(process.hProcess, 1);
        // TerminateProcess only requests the end; the wait makes sure the process is gone before
        // the caller goes on.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

bool RunClientUntil(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    std::wstring commandLine = L"\"" + Wide(DROSSMOOR_PROGRAM) + L"\"";
    for (const std::string& a : args)
        commandLine += L" \"" + Wide(a) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    bool held = false;
    for (int waited = 0; waited < 1200 && !held; ++waited) {
        held = done();
        // The wait doubles as the pause between checks: 1200 rounds of 100 ms make two minutes. If
        // the program ends by itself, the condition is checked once more, since it may have come
        // true after the last check.
        if (!held && WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) {
            held = done();
            break;
        }
    }
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return held;
}
#else
namespace {

// The program in a child process with the arguments; -1 when it could not be started.
pid_t StartClient(const std::vector<std::string>& args, const std::string& videoDriver)
{
    std::vector<std::string> all = {DROSSMOOR_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, so that vector must be complete before they are
    // taken. execv needs the closing null.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (!videoDriver.empty())
            setenv("SDL_VIDEODRIVER", videoDriver.c_str(), 1);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit ends the forked copy without running the test
        // process's exit handlers.
        _exit(127);
    }
    return child;
}

}  // namespace

int RunClient(const std::vector<std::string>& args, const std::string& videoDriver,
              int limitSeconds)
{
    pid_t child = StartClient(args, videoDriver);
    if (child < 0)
        return kNoStatus;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int status = 0;
    pid_t ended = 0;
    // waitpid gives 0 while the child still runs, so the loop looks every 20 ms until it ends or
    // the deadline passes.
    while ((ended = waitpid(child, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return kTimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended != child || !WIFEXITED(status))
        return kNoStatus;
    return WEXITSTATUS(status);
}

bool RunClientUntil(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    pid_t child = StartClient(args, "");
    if (child < 0)
        return false;
    bool held = false, exited = false;
    for (int waited = 0; waited < 1200 && !held && !exited; ++waited) {
        held = done();
        int status = 0;
        // Once waitpid has returned the child, its id may be reused, so `exited` keeps the kill
        // below from reaching another process.
        exited = !held && waitpid(child, &status, WNOHANG) == child;
        if (!held && !exited)
            usleep(100000);
    }
    if (!exited) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return held || done();
}
#endif
