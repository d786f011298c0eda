/*
 * Turns the text received from the server into a Release, or raises Error without returning any
 * part of it. ParseReleaseList cuts off the first line as the signature, has the remaining bytes
 * verified, and only then splits them into lines. Each rule line goes through ParseRuleLine, which
 * leans on ParseNumber, IsDigestText and IsSafePath, so a FileRule from there carries a bounded
 * size, a well-formed digest and a path that stays inside the game folder. The functions share no
 * changing state.
 */
#include "release_list.h"

#include "errors.h"
#include "signature.h"
#include "text.h"

#include <set>
#include <string_view>
#include <utility>

namespace {

const char kSignaturePrefix[] = "signature=";
const char kNumberPrefix[] = "number=";
constexpr size_t kMaxPathBytes = 150;
// The largest 18-digit value, 999999999999999999, is below the uint64_t limit of about 1.8e19, so
// ParseNumber needs no overflow check while it multiplies.
constexpr size_t kMaxNumberDigits = 18;

// Backslash and colon are left out, which rules out drive letters, alternate streams and a second
// separator. The "|" that separates the fields of a rule line is missing too.
const char kPathCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ._-+()/";

// The updater's own files and work folder at the top of the game folder.
const char* const kProtectedPrefixes[] = {".drossmoor-update", "drossmoorupdater.state",
                                          "drossmoorupdater.log", "drossmoorupdater.exe.old"};

[[noreturn]] void Fail(const std::wstring& message) { throw Error(message); }

// Upper-case digits are refused because digests are compared as plain strings with the lower-case
// text that DigestText makes.
bool IsDigestText(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsPathCharacter(char c) {
    return std::string_view(kPathCharacters).find(c) != std::string_view::npos;
}

}  // namespace

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

uint64_t ParseNumber(const std::string& text) {
    if (text.empty() || text.size() > kMaxNumberDigits) Fail(L"The release list has a bad number.");
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') Fail(L"The release list has a bad number.");
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

// Windows finds a device behind an extension or trailing blanks too, so only the part before the
// first dot counts: "aux .txt" is cut to "aux ", then to "aux", and is reserved. A name such as
// "com10" has five characters and passes.
bool IsReservedName(const std::string& part) {
    std::string name = ToLowerAscii(part.substr(0, part.find('.')));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == "con" || name == "prn" || name == "aux" || name == "nul") return true;
    return name.size() == 4 && (StartsWith(name, "com") || StartsWith(name, "lpt")) &&
           name[3] >= '0' && name[3] <= '9';
}

bool IsSafePath(const std::string& path) {
    if (path.empty() || path.size() > kMaxPathBytes) return false;
    for (char c : path)
        if (!IsPathCharacter(c)) return false;
    // A leading, doubled or trailing "/" shows up as an empty part. The test for a final dot also
    // stops "." and "..", and with the blank test it keeps out names that Windows would silently
    // shorten to another file's name.
    for (const std::string& part : Split(path, '/')) {
        if (part.empty() || part.front() == ' ' || part.back() == ' ' || part.back() == '.')
            return false;
        if (IsReservedName(part)) return false;
    }
    // The prefixes are in lower case, so they must be compared with the lowered path.
    // "DrossmoorUpdater.exe" itself matches none of them, which lets a release carry a new
    // updater.
    std::string key = ToLowerAscii(path);
    for (const char* prefix : kProtectedPrefixes)
        if (StartsWith(key, prefix)) return false;
    return true;
}

FileRule ParseRuleLine(const std::string& line) {
    std::vector<std::string> fields = Split(line, '|');
    if (fields.size() != 5 || fields[0] != "file") Fail(L"The release list has a bad line.");

    RuleKind kind = RuleKind::Always;
    if (fields[1] == "always")
        kind = RuleKind::Always;
    else if (fields[1] == "once")
        kind = RuleKind::Once;
    else if (fields[1] == "changed")
        kind = RuleKind::Changed;
    else
        Fail(L"The release list has an unknown rule. You may need a newer Updater.");

    uint64_t size = ParseNumber(fields[2]);
    if (!IsDigestText(fields[3]) || !IsSafePath(fields[4]))
        Fail(L"The release list has an unsafe file: " + Utf8ToWide(fields[4]));
    return MakeFileRule(kind, size, fields[3], fields[4]);
}

FileRule MakeFileRule(RuleKind rule, uint64_t size, std::string sha256, std::string path) {
    // The key has to be made before path is moved into the result, because the moved-from string
    // no longer holds the text.
    std::string key = ToLowerAscii(path);
    return FileRule{rule, size, std::move(sha256), std::move(path), std::move(key)};
}

Release ParseReleaseList(const std::string& body, const std::string& key) {
    size_t lineEnd = body.find('\n');
    if (!StartsWith(body, kSignaturePrefix) || lineEnd == std::string::npos)
        Fail(L"The server didn't send a release list.");

    const size_t prefixLength = sizeof kSignaturePrefix - 1;
    std::string signatureText = body.substr(prefixLength, lineEnd - prefixLength);
    std::string signedBytes = body.substr(lineEnd + 1);
    // Nothing of the list is read before the signature has passed.
    if (!VerifySignature(signedBytes, signatureText, key))
        Fail(L"The release list isn't signed by Drossmoor, so nothing was changed.");

    std::vector<std::string> lines = Split(signedBytes, '\n');
    // A complete list ends in a line feed, so its last piece is empty; a list cut off in the
    // middle of a line fails here. With one rule there are five pieces: title, format, number,
    // rule and the empty end. Four pieces mean a list without rules, which is refused below.
    if (lines.size() < 4 || lines.front() != "Drossmoor release" || !lines.back().empty())
        Fail(L"The release list is damaged.");
    if (lines[1] != "format=1")
        Fail(L"This Updater is too old. Download the new one from the Drossmoor site.");
    if (!StartsWith(lines[2], kNumberPrefix)) Fail(L"The release list has no number.");

    Release release;
    release.number = ParseNumber(lines[2].substr(sizeof kNumberPrefix - 1));
    if (lines.size() == 4) Fail(L"The release list is empty.");

    std::set<std::string> seen;
    // The bound leaves out the empty last piece: with five pieces only index 3 is read.
    for (size_t i = 3; i + 1 < lines.size(); ++i) {
        FileRule rule = ParseRuleLine(lines[i]);
        // Comparing keys rather than paths catches "Data/a.pak" beside "data/a.pak", which would
        // be one file on Windows.
        if (!seen.insert(rule.key).second)
            Fail(L"The release list has the same file twice: " + Utf8ToWide(rule.path));
        release.rules.push_back(std::move(rule));
    }
    return release;
}
