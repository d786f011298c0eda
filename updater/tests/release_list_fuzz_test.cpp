// Mutated release lists, each signed validly, must parse into a consistent Release or raise
// exactly one of the parser's messages; nothing else may escape and nothing may crash.
// RELEASE_FUZZ_ITERATIONS sets the number of lists (default 3000) and RELEASE_FUZZ_SEED the
// seed (default 1); a failure prints both with the iteration, so any case can be replayed.
// Long run (about two minutes; -V shows the tally of outcomes):
//   RELEASE_FUZZ_ITERATIONS=100000 ctest --test-dir build/windows -R updater.release_list_fuzz -V
#include "release_list.h"

#include "errors.h"
#include "test_signer.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

namespace {

// An unset or empty variable gives the fallback, but text without a leading number gives 0.
uint64_t EnvNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Builds one release list from a single random generator. Body makes the text and Mutate then
// damages it. The seed and the order of the draws fix the result, so adding, removing or moving a
// draw changes what an already reported seed and iteration produce.
class ListMaker {
public:
    // About three lists in ten are tame. The choice is the first draw, made before any text
    // exists.
    explicit ListMaker(uint64_t seed) : random_(seed) { tame_ = Chance(30); }

    size_t Below(size_t n) {
        // Without the test for 0, n - 1 would wrap round to the largest size_t.
        return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random_);
    }
    bool Chance(int percent) { return Below(100) < static_cast<size_t>(percent); }
    // Tame lists get no deliberate defects, so that enough of them parse.
    bool Defect(int percent) { return !tame_ && Chance(percent); }
    bool Tame() const { return tame_; }
    // Also takes a braced list, with N deduced from it. Such a list lives only to the end of the
    // full expression, so the result has to be copied at once.
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(N)];
    }

    std::string Digits(size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += static_cast<char>('0' + Below(10));
        return text;
    }

    std::string Number() {
        // Tame lists go straight to the default case, so their numbers have 1 to 18 digits.
        switch (tame_ ? 9 : Below(10)) {
            case 0: return Digits(19 + Below(8));  // too long for the parser
            // Eighteen nines is the largest number that IsDecimal below accepts.
            case 1: return std::string(18, '9');
            // Three zeros and 1 to 15 digits stay within 18 characters, so leading zeros are tried
            // without breaking the length limit.
            case 2: return "000" + Digits(1 + Below(15));
            default: return Digits(1 + Below(18));
        }
    }

    std::string Digest() {
        static const char hex[] = "0123456789abcdef";
        std::string text;
        for (int i = 0; i < 64; ++i) text += hex[Below(16)];
        if (Defect(5)) text[Below(64)] = Pick({'A', 'F', 'g', ' ', '|'});
        if (Defect(3)) text.pop_back();
        return text;
    }

    // Paths built from pieces that sit on either side of every path rule.
    std::string Path() {
        // clang-format off
        static const char* const parts[] = {
            "data", "art.dat", "a b", "(x)+y_z-1", "a.b.c", ".hidden", "Sub", "settings",
            "con", "CON.txt", "nul .txt", "Lpt1.log", "com0", "lpt9", "com10.txt", "console",
            "aux", "prn.x", ".", "..", "a.", "a ", " a", "", "a\\b", "c:", "caf\xc3\xa9", "x\x7f",
            "DrossmoorUpdater.exe", "drossmoorupdater.exe.old", "DrossmoorUpdater.state",
            "DrossmoorUpdater.log", ".drossmoor-update", ".Drossmoor-Update2", "a|b"};
        // clang-format on
        if (Chance(8)) {
            // Lengths around the 150-byte limit.
            std::string path(149 + Below(3), 'a');
            // The slash lands between index 1 and size - 2, so neither part is empty and the total
            // length stays 149, 150 or 151.
            if (Chance(50)) path[Below(path.size() - 2) + 1] = '/';
            return path;
        }
        std::string path;
        size_t count = 1 + Below(3);
        for (size_t i = 0; i < count; ++i) {
            if (i) path += '/';
            // Even a tame list takes one piece in twenty from the full table, so it can still hold
            // a path that the parser must refuse.
            path += Chance(tame_ ? 95 : 70) ? Pick({"data", "art.dat", "Sub", "settings", "a.b.c"})
                                            : Pick(parts);
        }
        if (Defect(3)) path = "/" + path;
        if (Defect(3)) path += "/";
        return path;
    }

    std::string RuleLine() {
        static const char* const rules[] = {"always", "once", "changed", "Always", "never", ""};
        std::string rule = !Defect(10) ? Pick({"always", "once", "changed"}) : Pick(rules);
        std::string head = !Defect(3) ? "file" : Pick({"File", "files", ""});
        std::string line = head + "|" + rule + "|" + Number() + "|" + Digest() + "|" + Path();
        // A sixth field: the line is wrong although its first five may be right.
        if (Defect(3)) line += "|extra";
        return line + "\n";
    }

    std::string Body() {
        std::string body = !Defect(3) ? "Drossmoor release\n" : "Drossmoor Release\n";
        body += !Defect(5) ? "format=1\n" : Pick({"format=2\n", "format=\n", "format=01\n"});
        body += (!Defect(5) ? "number=" : "Number=") + Number() + "\n";
        // Normally 1 to 6 rules. With the defect it is 0 to 5, which is how a list without rules
        // comes about.
        size_t count = Below(6) + (!Defect(10) ? 1 : 0);
        std::vector<std::string> lines;
        for (size_t i = 0; i < count; ++i) lines.push_back(RuleLine());
        if (!lines.empty() && Chance(tame_ ? 20 : 10)) {
            // The same path again, maybe in another case.
            std::string copy = lines[Below(lines.size())];
            // The change runs over the whole line, not just the path, so the copy may also be
            // wrong in its first word, rule or digest. Copies with no letter changed outside the
            // path reach the duplicate check.
            for (char& c : copy)
                if (Chance(30) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            lines.push_back(copy);
        }
        for (const std::string& line : lines) body += line;
        return body;
    }

    void Mutate(std::string& body) {
        switch (Below(7)) {
            // The + 1 allows both ends: a cut to nothing and a cut that changes nothing.
            case 0: body.resize(Below(body.size() + 1)); break;
            case 1:
                // Flips a single bit. An earlier cut may have left the body empty, hence the
                // check.
                if (!body.empty()) body[Below(body.size())] ^= static_cast<char>(1 << Below(8));
                break;
            case 2: body.insert(Below(body.size() + 1), "\r"); break;
            case 3: body.insert(Below(body.size() + 1), Digits(18 + Below(30))); break;
            case 4: {
                // Mostly 200 to 2199 characters, and one time in ten up to 200199, to try very
                // long lines.
                std::string line(200 + Below(Chance(10) ? 200000 : 2000), 'a');
                // Half of these look like a proper rule, so the length is met as an overlong path
                // and not only as a malformed line.
                if (Chance(50)) line = "file|always|1|" + std::string(64, 'a') + "|" + line;
                body.insert(Below(body.size() + 1), line + "\n");
                break;
            }
            case 5: body.insert(Below(body.size() + 1), "\n"); break;
            default:
                // The start lies inside the text, and erase stops at the end by itself when fewer
                // than 8 bytes are left.
                if (!body.empty()) body.erase(Below(body.size()), 1 + Below(8));
                break;
        }
    }

private:
    std::mt19937_64 random_;
    bool tame_ = false;
};

// Safety properties of an accepted path, stated independently of the parser.
bool LooksSafe(const std::string& path) {
    if (path.empty() || path.size() > 150) return false;
    // Unsigned, because isalnum is undefined for negative values. The test against 0x80 refuses
    // other bytes even if the locale calls them letters.
    for (unsigned char c : path)
        if (!(isalnum(c) ||
              std::string(" ._-+()/").find(static_cast<char>(c)) != std::string::npos) ||
            c >= 0x80)
            return false;
    std::string lower = ToLowerAscii(path);
    // Compared with the start of the whole path, so ".Drossmoor-Update2" is refused as well. The
    // same names below another folder pass, and so does DrossmoorUpdater.exe itself.
    for (const char* own : {".drossmoor-update", "drossmoorupdater.state", "drossmoorupdater.log",
                            "drossmoorupdater.exe.old"})
        if (lower.rfind(own, 0) == 0) return false;
    for (const std::string& part : Split(lower, '/')) {
        // The test for a closing dot also catches "." and "..".
        if (part.empty() || part[0] == ' ' || part.back() == ' ' || part.back() == '.')
            return false;
        std::string device = part.substr(0, part.find('.'));
        // "nul .txt" is cut to "nul " above and to "nul" here. For ".hidden" nothing is left: npos
        // + 1 is 0, so the erase is harmless on empty text.
        device.erase(device.find_last_not_of(' ') + 1);
        static const std::set<std::string> devices = {"con", "prn", "aux", "nul"};
        if (devices.count(device)) return false;
        // Exactly four characters: "com0" and "lpt9" are refused, "com10" and "console" aren't.
        if (device.size() == 4 && (device.rfind("com", 0) == 0 || device.rfind("lpt", 0) == 0) &&
            isdigit(static_cast<unsigned char>(device[3])))
            return false;
    }
    return true;
}

bool IsDecimal(const std::string& text, uint64_t value) {
    // With at most 18 digits, stoull can't overflow and so can't throw. Leading zeros are fine:
    // "0007" matches 7.
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoull(text) == value;
}

// Empty when the Release matches the signed text it came from; else what is wrong.
std::string CheckRelease(const Release& release, const std::string& signedBytes) {
    std::vector<std::string> lines = Split(signedBytes, '\n');
    // The text ends in a line break, so Split leaves an empty last piece. The smallest good list
    // therefore has five: three header lines, one rule and that piece.
    if (lines.size() < 5 || lines[0] != "Drossmoor release" || lines[1] != "format=1" ||
        !lines.back().empty())
        return "accepted a list with a bad header or ending";
    if (lines[2].rfind("number=", 0) != 0 || !IsDecimal(lines[2].substr(7), release.number))
        return "release number does not match its line";
    // The 4 are the three header lines and the empty last piece. Once this holds, lines[i + 3]
    // below is in range.
    if (release.rules.size() != lines.size() - 4) return "rule count does not match the lines";
    static const char* const keywords[] = {"always", "once", "changed"};
    std::set<std::string> keys;
    for (size_t i = 0; i < release.rules.size(); ++i) {
        const FileRule& rule = release.rules[i];
        std::vector<std::string> fields = Split(lines[i + 3], '|');
        int kind = static_cast<int>(rule.rule);
        // The enumerator's value is the index into keywords, so the two must keep the same order.
        // The range is tested before the index is used.
        if (fields.size() != 5 || fields[0] != "file" || kind < 0 || kind > 2 ||
            fields[1] != keywords[kind] || !IsDecimal(fields[2], rule.size) ||
            fields[3] != rule.sha256 || fields[4] != rule.path)
            return "rule does not match its line: " + lines[i + 3];
        if (rule.sha256.size() != 64 ||
            rule.sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
            return "accepted a bad digest: " + rule.sha256;
        if (!LooksSafe(rule.path)) return "accepted an unsafe path: " + rule.path;
        // Lowered first, because Windows treats names that differ only in case as the same file.
        if (!keys.insert(ToLowerAscii(rule.path)).second)
            return "accepted a path twice: " + rule.path;
    }
    return {};
}

// Compared word for word, so a message changed in the parser must change here too. A long enough
// run also has to produce each of them at least once.
const std::wstring kPlainMessages[] = {
    L"The server didn't send a release list.",
    L"The release list isn't signed by Drossmoor, so nothing was changed.",
    L"The release list is damaged.",
    L"This Updater is too old. Download the new one from the Drossmoor site.",
    L"The release list has no number.",
    L"The release list has a bad number.",
    L"The release list is empty.",
    L"The release list has a bad line.",
    L"The release list has an unknown rule. You may need a newer Updater.",
};
const std::wstring kPathMessages[] = {
    L"The release list has an unsafe file: ",
    L"The release list has the same file twice: ",
};

// The message's kind (the message without its path), or empty when it is not one of ours.
std::wstring MessageKind(const std::wstring& message, const std::string& signedBytes) {
    for (const std::wstring& known : kPlainMessages)
        if (message == known) return known;
    for (const std::wstring& prefix : kPathMessages) {
        if (!StartsWith(message, prefix)) continue;
        // The path must be the last field of one of the list's lines.
        std::wstring path = message.substr(prefix.size());
        for (const std::string& line : Split(signedBytes, '\n')) {
            std::vector<std::string> fields = Split(line, '|');
            // Without this check, a message with the right beginning but a garbled or invented
            // path would pass.
            if (fields.size() == 5 && Utf8ToWide(fields[4]) == path) return prefix;
        }
    }
    return {};
}

// Shows at most 600 bytes, enough for a report even when a mutation added 200000. A line break
// appears as \n and also breaks the line; other bytes outside printable ASCII appear in hex, so
// 0xC3 becomes \xc3.
std::string Printable(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes.substr(0, 600)) {
        if (c == '\n')
            text += "\\n\n";
        else if (c < 0x20 || c >= 0x7f)
            text += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else
            text += static_cast<char>(c);
    }
    return bytes.size() > 600 ? text + "..." : text;
}

}  // namespace

TEST(ReleaseListFuzz, MutatedSignedListsParseConsistentlyOrRaiseOneOfTheMessages) {
    const uint64_t iterations = EnvNumber("RELEASE_FUZZ_ITERATIONS", 3000);
    const uint64_t seed = EnvNumber("RELEASE_FUZZ_SEED", 1);
    TestSigner signer;
    std::map<std::wstring, uint64_t> outcomes;
    int failures = 0;

    // Five failures are enough to see a pattern; going on would only flood the output.
    for (uint64_t i = 0; i < iterations && failures < 5; ++i) {
        // A generator for each list, so a late case doesn't depend on the ones before it. The
        // factor keeps neighbouring seeds from sharing lists: seed 1 starts at 1000003 and seed 2
        // at 2000006.
        ListMaker maker(seed * 1000003 + i);
        std::string body = maker.Body();
        for (size_t m = maker.Tame() ? 0 : maker.Below(4); m > 0; --m) maker.Mutate(body);
        // Signed after the mutations, so the damage gets past the signature check and reaches the
        // parsing behind it.
        std::string list = signer.Signed(body);
        if (maker.Defect(3)) {
            // Now and then the signature line itself is hit, which no list survives.
            if (maker.Chance(50))
                list.resize(maker.Below(list.find('\n') + 1));
            else
                list[maker.Below(list.find('\n'))] ^= 0x04;
        }
        // The signed part begins after the first line break. If the cut above removed that break,
        // nothing is left to compare with.
        const std::string signedBytes =
            list.substr(list.find('\n') == std::string::npos ? list.size() : list.find('\n') + 1);

        std::string problem;
        try {
            Release release = ParseReleaseList(list, signer.KeyText());
            problem = CheckRelease(release, signedBytes);
            ++outcomes[L"parsed"];
        } catch (const DownloadError&) {
            problem = "raised a DownloadError";
        } catch (const Error& e) {
            std::wstring kind = MessageKind(e.message, signedBytes);
            if (kind.empty()) problem = "unexpected message: " + WideToUtf8(e.message);
            // An unknown message is counted under the empty kind, so the tally shows it as well as
            // the failure.
            ++outcomes[kind];
        } catch (const std::exception& e) {
            problem = std::string("raised ") + e.what();
        }
        if (!problem.empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << " iteration " << i << ": " << problem << "\n"
                          << Printable(list);
        }
    }

    std::cout << iterations << " lists, seed " << seed << ":\n";
    // Printed before the checks below, whose operator[] would add entries of 0 for outcomes that
    // never came up.
    for (const auto& [kind, count] : outcomes)
        std::cout << "  " << count << "  " << WideToUtf8(kind) << "\n";
    // A generator that stopped reaching some outcome would make the run look better than it is.
    if (iterations >= 2000) {
        // Checked only from 2000 lists on, since a shorter run may miss a rare outcome by chance.
        EXPECT_GT(outcomes[L"parsed"], 0u);
        for (const std::wstring& known : kPlainMessages)
            EXPECT_GT(outcomes[known], 0u) << WideToUtf8(known);
        for (const std::wstring& known : kPathMessages)
            EXPECT_GT(outcomes[known], 0u) << WideToUtf8(known);
    }
}
