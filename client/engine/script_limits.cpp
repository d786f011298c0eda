// The time limit of script calls. A watchdog thread asks the running contexts to suspend once
// the outermost call has run past its deadline (suspending is the one request the script
// library takes from another thread); the calling thread then aborts the suspended call.
// Nothing runs per script line, so the limit costs the scripts nothing while they run.
#include "engine/script.h"

#include "engine/log.h"

#include <angelscript.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace AngelScript;

namespace {

using Clock = std::chrono::steady_clock;

// The contexts of the calls in progress, innermost last: a call that a script's native
// function makes back into the scripts shares the time of the call it runs in.
struct Watchdog {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<asIScriptContext*> running;
    Clock::time_point deadline;
    bool timedOut = false;
    // Waiting without a deadline: only then does a new call have to wake the thread. A wait
    // for an earlier deadline ends before a later one and takes up the new one, so calls that
    // follow each other (the frame's) cost no wake-up.
    bool idle = false;

    void Watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (running.empty() || timedOut) {
                idle = true;
                wake.wait(lock);
                idle = false;
            } else if (Clock::now() < deadline) {
                wake.wait_until(lock, deadline);
            } else {
                timedOut = true;
                for (asIScriptContext* context : running)
                    context->Suspend();
            }
        }
    }
};

// Made once and never destroyed: the thread waits on it until the process ends, and no exit
// path has to stop it first.
Watchdog& TheWatchdog()
{
    static Watchdog* watchdog = [] {
        auto* made = new Watchdog;
        std::thread(&Watchdog::Watch, made).detach();
        return made;
    }();
    return *watchdog;
}

std::string Declaration(asIScriptFunction* function)
{
    return function ? function->GetDeclaration() : "";
}

const char* ModuleName(asIScriptFunction* function)
{
    return function && function->GetModuleName() ? function->GetModuleName() : "";
}

}  // namespace

namespace Script {

// Each call has a context of its own, released after it: a suspend request that reaches a
// context just as it finishes is never carried into another call.
int Execute(asIScriptContext* context, const char* caller)
{
    Watchdog& watchdog = TheWatchdog();
    // Declarations come back in one buffer of the script library: copy each before the next.
    const std::string entry = Declaration(context->GetFunction());
    const char* module = ModuleName(context->GetFunction());
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(watchdog.mutex);
        if (watchdog.running.empty()) {
            watchdog.deadline = Clock::now() + std::chrono::milliseconds(CallTimeLimitMs);
            watchdog.timedOut = false;
            wake = watchdog.idle;
        } else if (watchdog.timedOut) {
            WriteLogF(caller,
                      " - Script call not run, time limit<%u ms> passed, module<%s>, "
                      "function<%s>.\n",
                      CallTimeLimitMs, module, entry.c_str());
            return asEXECUTION_ABORTED;
        }
        watchdog.running.push_back(context);
    }
    if (wake)
        watchdog.wake.notify_one();
    int result = context->Execute();
    bool timedOut;
    {
        std::lock_guard<std::mutex> lock(watchdog.mutex);
        watchdog.running.pop_back();
        timedOut = watchdog.timedOut;
    }
    if (result == asEXECUTION_SUSPENDED && timedOut) {
        WriteLogF(caller,
                  " - Script call aborted, time limit<%u ms>, module<%s>, function<%s>, "
                  "running<%s>, line<%d>.\n",
                  CallTimeLimitMs, module, entry.c_str(),
                  Declaration(context->GetFunction()).c_str(), context->GetLineNumber());
        context->Abort();
        result = asEXECUTION_ABORTED;
    } else if (result == asEXECUTION_EXCEPTION) {
        WriteLogF(caller, " - Script exception<%s>, function<%s>, line<%d>.\n",
                  context->GetExceptionString(),
                  Declaration(context->GetExceptionFunction()).c_str(),
                  context->GetExceptionLineNumber());
    }
    return result;
}

}  // namespace Script
