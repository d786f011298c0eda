/*
 * Formats each message outside the lock, then builds the prefix and writes the finished line under
 * it, so lines from different threads do not mix. One LogState holds the file, the switches and
 * the start time; the setters and the writer all take its lock, while the thread name is
 * thread-local and needs none. With no file open and the debugger output off, a line is formatted
 * and then dropped.
 */
#include "engine/log.h"

#include "engine/paths.h"
#include "platform/platform.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct LogState {
    std::mutex lock;
    FILE* file = nullptr;
    bool debugOutput = false;
    bool withTime = false;
    bool withThread = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// Built on first use, so logging works even from static initialisers; the time prefix counts from
// that first use.
LogState& State()
{
    static LogState state;
    return state;
}

thread_local std::string threadName;

// The caller must hold the lock, since the switches are read here. 3723004 ms gives
// [01:02:03.004]; hours are not wrapped at 24.
std::string Prefix(LogState& state)
{
    std::string prefix;
    if (state.withTime) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - state.start)
                      .count();
        char buf[32];
        std::snprintf(buf, sizeof(buf), "[%02lld:%02lld:%02lld.%03lld] ", (long long)(ms / 3600000),
                      (long long)(ms / 60000 % 60), (long long)(ms / 1000 % 60),
                      (long long)(ms % 1000));
        prefix += buf;
    }
    if (state.withThread) {
        if (threadName.empty()) {
            std::ostringstream id;
            id << std::this_thread::get_id();
            prefix += "[" + id.str() + "] ";
        } else {
            prefix += "[" + threadName + "] ";
        }
    }
    return prefix;
}

void Write(const char* func, const char* format, va_list args)
{
    va_list copy;
    // The measuring pass uses up its va_list, so it gets a copy and args stays fit for the second
    // pass.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length means a formatting error: the text stays empty, but the prefix and
    // function name are still written.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);

    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::string line = Prefix(state);
    if (func)
        line += func;
    line += text;
    if (state.file) {
        std::fwrite(line.data(), 1, line.size(), state.file);
        // Flushed per line: a crash must not lose what came before it.
        std::fflush(state.file);
    }
    if (state.debugOutput)
        Platform::DebugOutput(line.c_str());
}

}  // namespace

void WriteLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(nullptr, format, args);
    va_end(args);
}

void WriteLogF(const char* func, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(func, format, args);
    va_end(args);
}

bool LogToFile(const std::string& path)
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // The former file is closed first, so if the new one cannot be opened, lines reach no file at
    // all.
    if (state.file)
        std::fclose(state.file);
    state.file = Platform::OpenFile(ToHostPath(path), "wb");
    return state.file != nullptr;
}

void LogFinish()
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.file)
        std::fclose(state.file);
    // Cleared so that later lines skip the file and a second LogFinish does nothing.
    state.file = nullptr;
}

bool LogFileOpen()
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.file != nullptr;
}

void LogToDebugOutput(bool enable)
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.debugOutput = enable;
}

void LogWithTime(bool enable)
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.withTime = enable;
}

void LogWithThread(bool enable)
{
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.withThread = enable;
}

void LogSetThreadName(const std::string& name)
{
    threadName = name;
}
