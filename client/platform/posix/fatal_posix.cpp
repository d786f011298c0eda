// Fatal signals and the async-signal-safe calls the crash report is written with.
#include "platform/fatal.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Set by OnFatalFault and cleared by OnSignal before the call, so one registration leads to at
// most one report.
void (*fatalHandler)(const FatalFault&) = nullptr;
// Large enough for the handler's message box after a stack overflow.
alignas(16) char signalStack[256 * 1024];

uintptr_t InstructionAddress(const siginfo_t* info, const void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
    (void)info;
    (void)uc;
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    return reinterpret_cast<uintptr_t>(info->si_addr);
#endif
}

void OnSignal(int signal, siginfo_t* info, void* context)
{
    if (void (*handler)(const FatalFault&) = fatalHandler) {
        // Cleared first so that a different fatal signal raised inside the handler skips it and
        // goes straight to the default action.
        fatalHandler = nullptr;
        FatalFault fault;
        fault.code = static_cast<uint32_t>(signal);
        fault.address = InstructionAddress(info, context);
        handler(fault);
    }
    // The default action ends the process with this signal once the handler returns.
    struct sigaction original = {};
    original.sa_handler = SIG_DFL;
    sigemptyset(&original.sa_mask);
    sigaction(signal, &original, nullptr);
    // The signal is blocked while its own handler runs, so this one stays pending and takes effect
    // when OnSignal returns.
    raise(signal);
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // write may take only part of the data, so the loop advances by what was accepted.
        ssize_t n = write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteWithFlags(const char* hostPath, int flags, const char* data, size_t size)
{
    // The mode 0644 matters only with O_CREAT. Without that flag, as in AppendFileRaw, a file that
    // does not exist makes open fail.
    int fd = open(hostPath, O_WRONLY | flags, 0644);
    if (fd < 0)
        return false;
    bool written = WriteAll(fd, data, size);
    // close comes first in the expression so that the descriptor is closed even after a failed
    // write.
    return close(fd) == 0 && written;
}

// Days since 1970-01-01 to a date of the proleptic Gregorian calendar (Howard Hinnant's
// civil_from_days).
void CivilFromDays(long long days, int& year, int& month, int& day)
{
    // Moves day 0 to 1 March of year 0, which puts the leap day at the end of each counted year.
    // For 1970-01-01, days 0 becomes 719468: era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306.
    days += 719468;
    // The subtraction makes the division round down for negative days: -1 falls in era -1, not 0.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0. dayOfYear 306 gives 10, which is January, and the day works
    // out as 306 - 306 + 1 = 1.
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the next calendar year: 369 + 1600 + 1 = 1970.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

void OnFatalFault(void (*handler)(const FatalFault& fault))
{
    fatalHandler = handler;
    stack_t stack = {};
    stack.ss_sp = signalStack;
    stack.ss_size = sizeof(signalStack);
    // Applies to the calling thread only; SA_ONSTACK below makes the handler run on this stack, as
    // an overflowed one has no room left.
    sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
}

bool WriteFileRaw(const char* hostPath, const char* data, size_t size)
{
    return WriteWithFlags(hostPath, O_CREAT | O_TRUNC, data, size);
}

bool AppendFileRaw(const char* hostPath, const char* data, size_t size)
{
    return WriteWithFlags(hostPath, O_APPEND, data, size);
}

size_t ReadFileTailRaw(const char* hostPath, char* out, size_t size)
{
    int fd = open(hostPath, O_RDONLY);
    if (fd < 0)
        return 0;
    const off_t end = lseek(fd, 0, SEEK_END);
    // For a 250-byte file and size 100, reading starts at 150; a shorter file is read from 0. A
    // failed seek leaves end at -1, which the next test rejects.
    const off_t start = end > static_cast<off_t>(size) ? end - static_cast<off_t>(size) : 0;
    size_t got = 0;
    if (end >= 0 && lseek(fd, start, SEEK_SET) == start) {
        while (got < size) {
            ssize_t n = read(fd, out + got, size - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
    }
    close(fd);
    return got;
}

UtcTime UtcNowRaw()
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = static_cast<long long>(now.tv_sec);
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division truncates toward zero, so a time before 1970 needs a borrowed day: -1 second
    // becomes day -1 with 86399 left, 23:59:59 on 1969-12-31.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    UtcTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

}  // namespace Platform
