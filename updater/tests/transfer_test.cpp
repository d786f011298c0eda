// Transfers against real local HTTPS servers started by harness/servers.py: nginx for the
// normal paths, Range and 416, the fault server for answers nginx never gives.
#include "transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "files.h"
#include "scratch_folder.h"
#include "text.h"

namespace {

// Gives an empty string when the variable is unset, empty or too long. For a value that doesn't
// fit, GetEnvironmentVariableA returns the size it needs, so a length of 1024 or more is refused
// here and 1023 characters is the longest value that gets through.
std::string Env(const char* name) {
    char value[1024] = {};
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? value : "";
}

// Under Wine a Unix path /x/y is Z:\x\y.
std::wstring FromUnix(const std::string& path) {
    std::wstring wide = L"Z:" + Utf8ToWide(path);
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    return wide;
}

// The path must begin with a slash, since it follows the port directly. The host is localhost
// throughout, which is the name the servers' certificates are checked against.
std::string Url(const char* portVariable, const std::string& path) {
    return "https://localhost:" + Env(portVariable) + path;
}

// The /client/ path matches the client folder that PutOnNginx fills.
std::string NginxUrl() { return Url("UPDATE_SERVER_PORT", "/client/"); }

// The scenario and the size travel in the path, so one fault server can play every case:
// FaultUrl("cut-3000", 4000) ends in /cut-3000/4000/ and the file name is added behind that.
std::string FaultUrl(const std::string& scenario, uint64_t size) {
    return Url("FAULT_SERVER_PORT", "/" + scenario + "/" + std::to_string(size) + "/");
}

// The bytes every served test file holds: a period of 251 makes an offset error visible.
std::string Content(uint64_t start, uint64_t end) {
    std::string bytes;
    // The range is half open and each byte depends on its absolute offset, so Content(1000, 5000)
    // would begin with 1000 % 251 = 247, not 0. A resume that is off by a round number such as
    // 1000 or 4096 therefore shows up as wrong bytes.
    for (uint64_t i = start; i < end; ++i) bytes += char(i % 251);
    return bytes;
}

// Compares a file with Content(0, size), reporting only the size and the first wrong offset.
::testing::AssertionResult HoldsContent(const std::wstring& path, uint64_t size) {
    std::string bytes = ReadWholeFile(path);
    std::string wanted = Content(0, size);
    if (bytes == wanted) return ::testing::AssertionSuccess();
    // When one string is a prefix of the other, the scan stops at the shorter one's end: a correct
    // file of 3000 bytes where 4000 were wanted reports a first difference at 3000, which tells a
    // short file from a corrupt one.
    size_t at = 0;
    while (at < bytes.size() && at < wanted.size() && bytes[at] == wanted[at]) ++at;
    return ::testing::AssertionFailure() << "file holds " << bytes.size() << " bytes, wanted "
                                         << size << "; first difference at " << at;
}

// Names put here stay on the server for the tests that run later. The 404 cases depend on
// missing.txt and file-other.bin never being among them.
void PutOnNginx(const std::string& name, const std::string& bytes) {
    std::wstring folder = JoinPath(FromUnix(Env("UPDATE_SERVER_ROOT")), L"client");
    MakeFolders(folder);
    WriteTestFile(JoinPath(folder, Utf8ToWide(name)), bytes);
}

// The Range header of each fault-server request for this name, "-" when none was sent.
// Only this run's requests count, should the servers have served another run before.
const size_t logStartAtLaunch = ReadWholeFile(FromUnix(Env("FAULT_SERVER_LOG"))).size();

// The log is read afresh on each call and is not cleared between tests, so a test that checks its
// requests needs a file name no other test requests from the fault server.
std::vector<std::string> RangesAsked(const std::string& name) {
    std::string log = ReadWholeFile(FromUnix(Env("FAULT_SERVER_LOG")));
    std::vector<std::string> ranges;
    size_t start = logStartAtLaunch;
    // Only lines that end in a newline count; an unfinished last line is left out.
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = log.substr(start, end - start);
        size_t mark = line.find(" range=");
        std::string path = line.substr(0, mark);
        // The leading slash makes the name match a whole last path segment, so a longer name that
        // merely ends the same way isn't counted.
        std::string tail = "/" + name;
        if (mark != std::string::npos && path.size() >= tail.size() &&
            path.compare(path.size() - tail.size(), tail.size(), tail) == 0) {
            // Skips the 7 characters of " range=", so a line ending in " range=bytes=1000-" yields
            // "bytes=1000-".
            ranges.push_back(line.substr(mark + 7));
        }
    }
    return ranges;
}

// Tells the two exception types apart, because the tests check which one is thrown as well as its
// text.
enum class Kind { Nothing, Error, DownloadError };

// The defaults describe a call that threw nothing, so a table of cases can expect success with
// Kind::Nothing and an empty message.
struct Raised {
    Kind kind = Kind::Nothing;
    std::wstring message;
};

// Turns a thrown error into a value, so that a loop over cases can compare it and carry on.
// Exceptions of other types pass through and fail the test in GoogleTest.
template <typename Action>
Raised Catch(Action action) {
    // The DownloadError handler has to come first: the first handler that matches wins, and a
    // DownloadError that also matched Error would otherwise be reported as the plain kind.
    try {
        action();
    } catch (const DownloadError& e) {
        return {Kind::DownloadError, e.message};
    } catch (const Error& e) {
        return {Kind::Error, e.message};
    }
    return {};
}

// The sum of the byte counts passed to the progress callback, next to how the call ended. The sum
// is kept when the download fails, since it lives outside the code that throws.
struct Download {
    uint64_t reported = 0;
    Raised raised;
};

Download Get(const std::string& baseUrl, const std::string& name, const std::wstring& part,
             uint64_t expected) {
    Download result;
    // The connection is made inside the caught action, so a failure to construct it is recorded
    // like a failed download. Each call gets a new connection, which is closed before the result
    // is returned.
    result.raised = Catch([&] {
        ServerConnection connection(baseUrl);
        connection.DownloadFile(name, part, expected,
                                [&](uint64_t bytes) { result.reported += bytes; });
    });
    return result;
}

// Builds the expected text with DescribeWindowsError, so the tests don't hold the system's own
// wording, which can differ between Windows and Wine.
std::wstring FailureText(DWORD code) {
    return L"Can't download from the update server: " + DescribeWindowsError(code);
}

}  // namespace

// Three addresses must be refused and one accepted. The accepted host of 255 letters can't be a
// real name, so its success also shows that the constructor doesn't contact the server.
TEST(TransferConnection, ChecksTheBaseUrl) {
    // One character over the longest host accepted; the last case uses 255 to pin the limit from
    // the other side.
    const std::string longHost(256, 'a');
    struct Case {
        const char* name;
        std::string url;
        Kind kind;
        std::wstring message;
    } cases[] = {
        {"http", "http://localhost/client/", Kind::Error,
         L"The update server's address must start with https://"},
        {"host of 256", "https://" + longHost + "/client/", Kind::Error,
         L"The update server's address isn't valid: https://" + Utf8ToWide(longHost) + L"/client/"},
        {"not a URL", "update server", Kind::Error,
         L"The update server's address isn't valid: update server"},
        {"host of 255", "https://" + std::string(255, 'a') + "/client/", Kind::Nothing, L""},
    };
    for (const Case& c : cases) {
        Raised raised = Catch([&] { ServerConnection connection(c.url); });
        EXPECT_EQ(raised.kind, c.kind) << c.name;
        EXPECT_EQ(raised.message, c.message) << c.name;
    }
}

TEST(TransferConnection, AppendsTheMissingSlashToTheBasePath) {
    PutOnNginx("slash.txt", "found\n");
    // The base has no final slash here. Joined as it stands, the request would be for
    // /clientslash.txt and the fetch would fail.
    ServerConnection connection(Url("UPDATE_SERVER_PORT", "/client"));
    EXPECT_EQ(connection.FetchText("slash.txt", 100), "found\n");
}

TEST(TransferFetchText, AcceptsExactlyTheLargestSizeAndRefusesOneByteMore) {
    // The limit is inclusive: 1048576 bytes pass and 1048577 don't.
    const uint32_t largest = 1048576;
    PutOnNginx("exact.txt", Content(0, largest));
    PutOnNginx("over.txt", Content(0, largest + 1));
    ServerConnection connection(NginxUrl());
    EXPECT_EQ(connection.FetchText("exact.txt", largest), Content(0, largest));
    Raised raised = Catch([&] { connection.FetchText("over.txt", largest); });
    // An oversized list is a plain Error, unlike the refused status codes in the next test, which
    // are DownloadErrors.
    EXPECT_EQ(raised.kind, Kind::Error);
    EXPECT_EQ(raised.message, L"The release list is too big.");
}

TEST(TransferFetchText, RefusesAnswersOtherThan200) {
    // The fault server's size of 10 is well below the limit of 100, so the status is what gets
    // these answers refused. Even 206, a success code, fails, because it stands for only part of
    // the list.
    struct Case {
        std::string url;
        std::wstring message;
    } cases[] = {
        {NginxUrl(), L"The update server answered with error 404."},
        {FaultUrl("status-503", 10), L"The update server answered with error 503."},
        {FaultUrl("partial-always", 10), L"The update server answered with error 206."},
    };
    for (const Case& c : cases) {
        Raised raised = Catch([&] { ServerConnection(c.url).FetchText("missing.txt", 100); });
        EXPECT_EQ(raised.kind, Kind::DownloadError) << c.url;
        EXPECT_EQ(raised.message, c.message) << c.url;
    }
}

TEST(TransferDownload, CompletePartialFileMakesNoRequest) {
    ScratchFolder scratch;
    // Size 0 matters: an empty partial file that exists already counts as complete, while a
    // missing one must be fetched, as the next test shows.
    for (uint64_t size : {0, 5000}) {
        std::string name = "file-complete-" + std::to_string(size) + ".bin";
        std::wstring part = scratch / L"complete.part";
        // The filler differs from what the server would send, so a download that happened anyway
        // would change the file and fail the comparison.
        WriteTestFile(part, std::string(size, 'x'));
        Download d = Get(FaultUrl("ok", size), name, part, size);
        EXPECT_EQ(d.raised.kind, Kind::Nothing) << size;
        EXPECT_EQ(ReadWholeFile(part), std::string(size, 'x')) << size;
        EXPECT_TRUE(RangesAsked(name).empty()) << size;
    }
}

TEST(TransferDownload, EmptyFileWithoutPartialFileIsFetchedWithoutRange) {
    ScratchFolder scratch;
    std::wstring part = scratch / L"empty.part";
    Download d = Get(FaultUrl("ok", 0), "file-empty.bin", part, 0);
    EXPECT_EQ(d.raised.kind, Kind::Nothing);
    // The download must leave a real file of 0 bytes behind, not merely report success.
    FileInfo info;
    ASSERT_TRUE(StatFile(part, info));
    EXPECT_EQ(info.size, 0u);
    // Exactly one request, without a Range header. An expected size of 0 is no reason to skip the
    // request while there is no file.
    EXPECT_EQ(RangesAsked("file-empty.bin"), std::vector<std::string>{"-"});
}

TEST(TransferDownload, ResumesFromThePartialFile) {
    ScratchFolder scratch;
    PutOnNginx("file-resume.bin", Content(0, 5000));
    struct Case {
        std::string url;
        std::string name;
    } cases[] = {{NginxUrl(), "file-resume.bin"}, {FaultUrl("ok", 5000), "file-resume-ok.bin"}};
    for (const Case& c : cases) {
        std::wstring part = scratch / L"resume.part";
        // Puts the file back to its first 1000 bytes for each server, since the case before has
        // completed it.
        WriteTestFile(part, Content(0, 1000));
        Download d = Get(c.url, c.name, part, 5000);
        EXPECT_EQ(d.raised.kind, Kind::Nothing) << c.url;
        EXPECT_TRUE(HoldsContent(part, 5000)) << c.url;
        // Only new bytes are reported: 5000 - 1000 = 4000. For nginx, whose requests aren't read
        // here, this is also the sign that the download resumed.
        EXPECT_EQ(d.reported, 4000u) << c.url;
    }
    EXPECT_EQ(RangesAsked("file-resume-ok.bin"), std::vector<std::string>{"bytes=1000-"});
}

TEST(TransferDownload, ResumeAtTheWrongPlaceDeletesThePartialFile) {
    ScratchFolder scratch;
    // Both scenarios must end the same way, in one message and no file left.
    for (const char* scenario : {"range-wrong", "range-none"}) {
        std::wstring part = scratch / L"wrong.part";
        WriteTestFile(part, Content(0, 1000));
        Download d = Get(FaultUrl(scenario, 5000), "file-wrong.bin", part, 5000);
        EXPECT_EQ(d.raised.kind, Kind::DownloadError) << scenario;
        EXPECT_EQ(d.raised.message, L"The update server continued from the wrong place.")
            << scenario;
        // With the file gone, the next call starts again from the first byte instead of resuming
        // from bytes that may not fit.
        EXPECT_FALSE(FileExists(part)) << scenario;
    }
}

TEST(TransferDownload, ServerIgnoringRangeRewritesFromTheFirstByte) {
    ScratchFolder scratch;
    std::wstring part = scratch / L"ignored.part";
    // The wrong filler shows whether old bytes survive: kept ones would differ at offset 0, and a
    // body appended to them would give 6000 bytes instead of 5000.
    WriteTestFile(part, std::string(1000, 'x'));
    Download d = Get(FaultUrl("ignore-range", 5000), "file-ignored.bin", part, 5000);
    EXPECT_EQ(d.raised.kind, Kind::Nothing);
    EXPECT_TRUE(HoldsContent(part, 5000));
    EXPECT_EQ(RangesAsked("file-ignored.bin"), std::vector<std::string>{"bytes=1000-"});
}

TEST(TransferDownload, LargerPartialFileIsDownloadedAgain) {
    ScratchFolder scratch;
    PutOnNginx("file-shrunk.bin", Content(0, 3000));
    std::wstring part = scratch / L"shrunk.part";
    // A file of 4000 bytes can't be the start of one of 3000, so nothing in it may be kept. The
    // filler would reveal any byte that was.
    WriteTestFile(part, std::string(4000, 'x'));
    Download d = Get(NginxUrl(), "file-shrunk.bin", part, 3000);
    EXPECT_EQ(d.raised.kind, Kind::Nothing);
    EXPECT_TRUE(HoldsContent(part, 3000));
}

TEST(TransferDownload, RangeNotSatisfiableDeletesThePartialFile) {
    ScratchFolder scratch;
    const std::string name =
        "file-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef.bin";
    PutOnNginx(name, Content(0, 3000));
    std::wstring part = scratch / L"416.part";
    // The partial file is longer than the served 3000 bytes but shorter than the expected 5000. It
    // therefore looks resumable, and the request from byte 4000 lies past the end of nginx's file,
    // which is answered with 416.
    WriteTestFile(part, Content(0, 4000));
    Download d = Get(NginxUrl(), name, part, 5000);
    EXPECT_EQ(d.raised.kind, Kind::DownloadError);
    EXPECT_EQ(d.raised.message,
              L"The update server answered with error 416 for " + Utf8ToWide(name) + L".");
    EXPECT_FALSE(FileExists(part));
}

TEST(TransferDownload, OtherAnswersLeaveThePartialFileAlone) {
    ScratchFolder scratch;
    struct Case {
        std::string url;
        uint64_t partSize;
        DWORD status;
    } cases[] = {
        {FaultUrl("status-503", 5000), 1000, 503},
        {NginxUrl(), 1000, 404},
        {FaultUrl("partial-always", 5000), 0, 206},  // 206 to a request without Range
    };
    for (const Case& c : cases) {
        std::wstring part = scratch / L"other.part";
        // Removes what the case before left, so that a partSize of 0 really means no file and
        // hence no Range header.
        DeleteFileIfPresent(part);
        if (c.partSize) WriteTestFile(part, Content(0, c.partSize));
        Download d = Get(c.url, "file-other.bin", part, 5000);
        EXPECT_EQ(d.raised.kind, Kind::DownloadError) << c.status;
        EXPECT_EQ(d.raised.message, L"The update server answered with error " +
                                        FormatNumber(c.status) + L" for file-other.bin.")
            << c.status;
        // A refused answer must neither delete an existing partial file nor create a new one.
        EXPECT_EQ(FileExists(part), c.partSize != 0) << c.status;
        if (c.partSize) {
            EXPECT_TRUE(HoldsContent(part, c.partSize)) << c.status;
        }
    }
}

TEST(TransferDownload, ShortBodyKeepsItsBytesAndTheNextCallResumes) {
    ScratchFolder scratch;
    std::wstring part = scratch / L"short.part";
    // The size is 4000 but only 3000 bytes arrive. They stay in the file although the call fails.
    Download first = Get(FaultUrl("cut-3000", 4000), "file-short.bin", part, 4000);
    EXPECT_EQ(first.raised.kind, Kind::DownloadError);
    EXPECT_EQ(first.raised.message, L"The download of file-short.bin stopped early.");
    EXPECT_TRUE(HoldsContent(part, 3000));

    // The second call goes to the other server under the same name; it works because both serve
    // the same bytes at the same offsets.
    PutOnNginx("file-short.bin", Content(0, 4000));
    Download second = Get(NginxUrl(), "file-short.bin", part, 4000);
    EXPECT_EQ(second.raised.kind, Kind::Nothing);
    // Only the missing tail is fetched: 4000 - 3000 = 1000.
    EXPECT_EQ(second.reported, 1000u);
    EXPECT_TRUE(HoldsContent(part, 4000));
}

TEST(TransferDownload, OverlongBodyNeverGrowsThePartialFilePastTheExpectedSize) {
    ScratchFolder scratch;
    const uint64_t expected = 600000;
    PutOnNginx("file-long.bin", Content(0, expected + 100000));
    // Covers a body far too long, one that is a single byte over, and a resumed one where 300000
    // bytes on disk and 400000 more would make 700000 instead of 600000.
    struct Case {
        std::string url;
        uint64_t partSize;
    } cases[] = {{NginxUrl(), 0},
                 {FaultUrl("ok", expected + 1), 0},
                 {FaultUrl("ok", expected + 100000), 300000}};
    for (const Case& c : cases) {
        std::wstring part = scratch / L"long.part";
        DeleteFileIfPresent(part);
        if (c.partSize) WriteTestFile(part, Content(0, c.partSize));
        Download d = Get(c.url, "file-long.bin", part, expected);
        EXPECT_EQ(d.raised.kind, Kind::DownloadError) << c.url;
        EXPECT_EQ(d.raised.message, L"The update server sent too much data for file-long.bin.")
            << c.url;
        // How much is kept isn't fixed, only that it stays within the expected size and is a
        // correct prefix.
        std::string kept = ReadWholeFile(part);
        EXPECT_LE(kept.size(), expected) << c.url;
        EXPECT_TRUE(kept == Content(0, kept.size())) << c.url;
    }
}

TEST(TransferDownload, BytesBeyondTheAnnouncedLengthAreNotWritten) {
    ScratchFolder scratch;
    std::wstring part = scratch / L"extra.part";
    Download d = Get(FaultUrl("extra-5000", 5000), "file-extra.bin", part, 5000);
    // Unlike the overlong bodies above, this succeeds: the announced length equals the expected
    // size, so whatever follows it isn't part of the body.
    EXPECT_EQ(d.raised.kind, Kind::Nothing);
    EXPECT_TRUE(HoldsContent(part, 5000));
}

TEST(TransferSecurity, RefusesCertificatesThatAreNotTrustedForLocalhost) {
    ScratchFolder scratch;
    // Windows names most certificate faults with its generic secure failure; Wine's TLS layer
    // reports every refused handshake as a secure channel error.
    const DWORD anyFault[] = {ERROR_WINHTTP_SECURE_FAILURE, ERROR_WINHTTP_SECURE_CHANNEL_ERROR};
    struct Case {
        const char* portVariable;
        DWORD code;
    } cases[] = {{"UNTRUSTED_SERVER_PORT", ERROR_WINHTTP_SECURE_INVALID_CA},
                 {"WRONG_NAME_SERVER_PORT", ERROR_WINHTTP_SECURE_CERT_CN_INVALID}};
    for (const Case& c : cases) {
        // The variable's name makes the file name differ per case, so the log lookups below can't
        // pick up the other case's requests.
        std::string name = std::string("file-") + c.portVariable + ".bin";
        std::wstring part = scratch / L"refused.part";
        Download d = Get(Url(c.portVariable, "/ok/5000/"), name, part, 5000);
        EXPECT_EQ(d.raised.kind, Kind::DownloadError) << c.portVariable;
        EXPECT_TRUE(d.raised.message == FailureText(c.code) ||
                    d.raised.message == FailureText(anyFault[0]) ||
                    d.raised.message == FailureText(anyFault[1]))
            << c.portVariable << ": " << WideToUtf8(d.raised.message);
        EXPECT_FALSE(FileExists(part)) << c.portVariable;
        // The connection must be refused during the handshake, before a request for the file is
        // sent, so none may appear in the log.
        EXPECT_TRUE(RangesAsked(name).empty()) << c.portVariable;

        // Fetching text must refuse the same certificate with the same message, so that neither
        // way of reading from the server skips the check.
        Raised fetch =
            Catch([&] { ServerConnection(Url(c.portVariable, "/ok/10/")).FetchText(name, 100); });
        EXPECT_EQ(fetch.kind, Kind::DownloadError) << c.portVariable;
        EXPECT_EQ(fetch.message, d.raised.message) << c.portVariable;
        EXPECT_TRUE(RangesAsked(name).empty()) << c.portVariable;
    }
}

// The server sends 600000 of 1000000 bytes, then breaks off. Windows hands over what arrived;
// Wine's WinHttpReadData returns only full buffers, so it keeps the whole reads before the
// break. Either way the partial file keeps a correct prefix for the next call to resume from.
::testing::AssertionResult KeepsAResumablePrefix(const std::wstring& path) {
    std::string kept = ReadWholeFile(path);
    // More than 600000 bytes would be data the server never sent, and less than 262144 would mean
    // that received data was lost. Both limits themselves pass.
    if (kept.size() < 262144 || kept.size() > 600000) {
        return ::testing::AssertionFailure() << "partial file holds " << kept.size() << " bytes";
    }
    // Compares against a prefix of the file's own length, as the whole 1000000 bytes can't be
    // there.
    return HoldsContent(path, kept.size());
}

TEST(TransferFaults, DroppedConnectionKeepsTheBytesReceived) {
    ScratchFolder scratch;
    std::wstring part = scratch / L"dropped.part";
    Download d = Get(FaultUrl("drop-600000", 1000000), "file-dropped.bin", part, 1000000);
    EXPECT_EQ(d.raised.kind, Kind::DownloadError);
    // The break may surface as a failed WinHTTP call or as a body that ends early, and either
    // message is accepted.
    EXPECT_TRUE(StartsWith(d.raised.message, L"Can't download from the update server: ") ||
                d.raised.message == L"The download of file-dropped.bin stopped early.")
        << WideToUtf8(d.raised.message);
    EXPECT_TRUE(KeepsAResumablePrefix(part)) << WideToUtf8(d.raised.message);
}

TEST(TransferFaults, StalledServerTimesOut) {
    ScratchFolder scratch;
    std::wstring part = scratch / L"stalled.part";
    Download d = Get(FaultUrl("stall-600000", 1000000), "file-stalled.bin", part, 1000000);
    // The server keeps the connection open without sending, so the call ends only when a timeout
    // runs out. The message must name the timeout; "stopped early" isn't accepted here.
    EXPECT_EQ(d.raised.kind, Kind::DownloadError);
    // Wine passes on the socket's own timeout code.
    EXPECT_TRUE(d.raised.message == FailureText(ERROR_WINHTTP_TIMEOUT) ||
                d.raised.message == FailureText(WSAETIMEDOUT))
        << WideToUtf8(d.raised.message);
    EXPECT_TRUE(KeepsAResumablePrefix(part)) << WideToUtf8(d.raised.message);
}
