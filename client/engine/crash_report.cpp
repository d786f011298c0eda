/*
 * Writes a report file when the process faults and tells the user about it.
 * InstallCrashReportWriter runs beforehand and stores both paths in static buffers, so that the
 * fault path needs no path objects or heap of its own. WriteCrashReport then builds the report's
 * path, its text and the notice in static buffers, in that order, as the notice quotes the path.
 */
#include "engine/crash_report.h"

#include "drossmoor/titles.h"
#include "engine/client.h"
#include "engine/crash_notice.h"
#include "engine/paths.h"
#include "platform/fatal.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr size_t kPathSize = 4096;
constexpr int kLogLines = 20;

// Text built after a fault: a fixed buffer, nothing allocated, cut at its size.
template <size_t N>
struct FixedText {
    char data[N] = {};
    size_t size = 0;

    void Clear() { size = 0, data[0] = '\0'; }
    FixedText& Add(const char* text, size_t length)
    {
        // One byte stays reserved for the terminator, so size never exceeds N - 1 and data is a
        // valid C string even after a cut.
        for (size_t i = 0; i < length && size + 1 < N; ++i)
            data[size++] = text[i];
        data[size] = '\0';
        return *this;
    }
    FixedText& Add(const char* text) { return Add(text, std::strlen(text)); }
    // Digits are produced lowest first and added in reverse: Number(7, 2) stores "7", then "0",
    // and adds "07". The do loop makes zero print as "0". The buffer has room for the 20 digits of
    // a 64-bit value; minDigits must not exceed 24.
    FixedText& Number(unsigned long long value, int minDigits = 1)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 || count < minDigits);
        while (count > 0)
            Add(&digits[--count], 1);
        return *this;
    }
    FixedText& Hex(unsigned long long value, int digits)
    {
        Add("0x");
        // Goes from the highest digit down, so the width is fixed: Hex(0x1A, 4) adds "0x001A".
        // Bits above the requested digits are dropped.
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            Add(&"0123456789ABCDEF"[(value >> shift) & 0xF], 1);
        return *this;
    }
};

// Set once at installation; only read after a fault.
char gameFolder[kPathSize];  // host path, ending in a separator
char logPath[kPathSize];     // host path

// The extra 64 bytes take the file name, 31 characters with a four-digit year, even behind a
// folder path of full length.
FixedText<kPathSize + 64> reportPath;
FixedText<16384> report;
FixedText<kPathSize + 512> message;
char logTail[8192];

void AddMessage(bool written)
{
    message.Clear();
    const bool russian = CrashNoticeIsRussian();
    if (written)
        message.Add(russian ? "Программа аварийно завершилась. Отчёт об ошибке записан в файл "
                            : "The program has crashed. A crash report was written to ");
    else
        message.Add(russian ? "Программа аварийно завершилась. Не удалось записать отчёт об "
                              "ошибке в файл "
                            : "The program has crashed. The crash report could not be written "
                              "to ");
    message.Add(reportPath.data, reportPath.size).Add(".");
}

void WriteCrashReport(const Platform::FatalFault& fault)
{
    const Platform::UtcTime t = Platform::UtcNowRaw();
    reportPath.Clear();
    reportPath.Add(gameFolder).Add("CrashReport_").Number(t.year, 4).Number(t.month, 2);
    reportPath.Number(t.day, 2).Add("_").Number(t.hour, 2).Number(t.minute, 2);
    reportPath.Number(t.second, 2).Add(".txt");

    // Two hex digits for each byte of a pointer: 8 in a 32-bit build, 16 in a 64-bit one.
    constexpr int addressDigits = static_cast<int>(sizeof(uintptr_t) * 2);
    report.Clear();
    report.Add("Drossmoor crash report\n");
    report.Add("Time<").Number(t.year, 4).Add("-").Number(t.month, 2).Add("-").Number(t.day, 2);
    report.Add(" ").Number(t.hour, 2).Add(":").Number(t.minute, 2).Add(":").Number(t.second, 2);
    report.Add(" UTC>\n");
#if defined(_WIN32)
    report.Add("Exception<").Hex(fault.code, 8);
#else
    report.Add("Signal<").Number(fault.code);
#endif
    report.Add("> address<").Hex(fault.address, addressDigits).Add(">\n");
    report.Add("Client version<").Hex(ClientVersion, 4).Add(">\n");
    report.Add("Last lines of the log:\n");
    // A tail shorter than the buffer is taken as the whole log, so its first line is complete. A
    // full buffer is taken to start in mid-line.
    const size_t got = Platform::ReadFileTailRaw(logPath, logTail, sizeof(logTail));
    const std::string_view lines =
        LastLogLines(std::string_view(logTail, got), kLogLines, got < sizeof(logTail));
    report.Add(lines.data(), lines.size());
    if (got > 0 && logTail[got - 1] != '\n')
        report.Add("\n");

    const bool written = Platform::WriteFileRaw(reportPath.data, report.data, report.size);
    AddMessage(written);
    // The log is extended only after its tail was read, so this notice does not show up among the
    // report's own log lines.
    Platform::AppendFileRaw(logPath, message.data, message.size);
    Platform::AppendFileRaw(logPath, "\n", 1);
    // The one step that is not async-signal-safe: the report is on disk before it.
    ShowUserMessage(message.data);
}

void CopyPath(char (&to)[kPathSize], const std::filesystem::path& from)
{
    const std::string text = from.u8string();
    const size_t length = text.size() < kPathSize - 1 ? text.size() : kPathSize - 1;
    std::memcpy(to, text.data(), length);
    to[length] = '\0';
}

}  // namespace

std::string_view LastLogLines(std::string_view tail, int lines, bool fromFileStart)
{
    // A final newline ends the last line and starts no new one, so it is stepped over before
    // counting.
    size_t begin = tail.size();
    if (begin > 0 && tail[begin - 1] == '\n')
        --begin;
    int seen = 0;
    while (begin > 0) {
        // With lines = 2, "a\nb\nc\n" is walked back past the newline after "b" (seen 1) to the
        // one after "a" (seen 2), leaving "b\nc\n".
        if (tail[begin - 1] == '\n' && ++seen == lines)
            break;
        --begin;
    }
    // A tail that starts inside the file starts mid-line: that part line goes.
    if (begin == 0 && !fromFileStart) {
        const size_t lineEnd = tail.find('\n');
        // Without any newline the tail holds no line known to be whole, and the result is empty.
        begin = lineEnd == std::string_view::npos ? tail.size() : lineEnd + 1;
    }
    return tail.substr(begin);
}

void InstallCrashReportWriter(const std::string& logFile)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::current_path(error);
    // Appending an empty name adds the trailing separator, which WriteCrashReport relies on when
    // it puts the file name straight behind the folder.
    CopyPath(gameFolder, folder / "");
    // Made absolute now, so that a later change of the current folder cannot redirect the log
    // path.
    CopyPath(logPath, fs::absolute(ToFsPath(logFile), error));
    // Registered last, so the handler cannot run before both paths are filled.
    Platform::OnFatalFault(WriteCrashReport);
}
