/*
 * Builds release lists as text, signs them and checks what parsing makes of them: a Release with
 * the right fields, or an Error with one exact message. Bodies are put together from kHeader and
 * Line and signed by the signer that Signer() shares. They reach ParseReleaseList through
 * ParseSigned when they should parse, or through Outcome, which turns a raised Error into text a
 * table can compare. The expected messages also pin the order of the checks: signature first, then
 * the header, format and number, then the rule lines.
 */
#include "release_list.h"

#include "errors.h"
#include "test_signer.h"
#include "text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::string kDigestA = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string kDigestB = "8244dd47eac4ba48f4474f8a68da581ebf65deddfc6c7bbb2a97dc19e5698725";
const std::string kHeader = "Drossmoor release\nformat=1\nnumber=42\n";

// Takes the size as text so that a test can write one no integer would print, such as "-1" or 19
// digits. Nothing is escaped: a '|' inside the path becomes one more field.
std::string Line(const std::string& rule, const std::string& size, const std::string& digest,
                 const std::string& path) {
    return "file|" + rule + "|" + size + "|" + digest + "|" + path + "\n";
}

// Must stay below the two digests. Objects at namespace scope in one file are built in the order
// they are written, so higher up this would read strings that don't exist yet.
const std::string kGoodRules = Line("always", "1048576", kDigestA, "data/art.dat") +
                               Line("once", "12", kDigestB, "user settings.cfg");

// Built on the first call and then kept, so the key that signs a list and the key text handed to
// the parser belong together in every test that uses it.
const TestSigner& Signer() {
    static const TestSigner signer;
    return signer;
}

// Lets an Error escape, which fails the calling test; lists that ought to be refused go through
// Outcome instead.
Release ParseSigned(const std::string& body) {
    return ParseReleaseList(Signer().Signed(body), Signer().KeyText());
}

// The message of the Error that parsing raises, or "parsed" when it raises nothing.
std::wstring Outcome(const std::string& list, const std::string& key) {
    try {
        ParseReleaseList(list, key);
        return L"parsed";
    } catch (const Error& e) {
        return e.message;
    }
}

const std::wstring kNotSigned =
    L"The release list isn't signed by Drossmoor, so nothing was changed.";
const std::wstring kDamaged = L"The release list is damaged.";
const std::wstring kBadNumber = L"The release list has a bad number.";
const std::wstring kBadLine = L"The release list has a bad line.";
const std::wstring kUnknownRule =
    L"The release list has an unknown rule. You may need a newer Updater.";
// Only the start of the message: the parser puts the offending path right behind it.
const std::wstring kUnsafe = L"The release list has an unsafe file: ";

}  // namespace

TEST(ReleaseList, ParsesEveryRuleInListOrder) {
    // The leading zeros of 007 are plain decimal and give 7. The added third rule covers a size of
    // zero and the punctuation that a path may hold.
    Release release = ParseSigned("Drossmoor release\nformat=1\nnumber=007\n" + kGoodRules +
                                  Line("changed", "0", kDigestA, "Sub/(x)+y_z-1.b.c"));
    EXPECT_EQ(release.number, 7u);
    ASSERT_EQ(release.rules.size(), 3u);
    EXPECT_EQ(release.rules[0].rule, RuleKind::Always);
    EXPECT_EQ(release.rules[0].size, 1048576u);
    EXPECT_EQ(release.rules[0].sha256, kDigestA);
    EXPECT_EQ(release.rules[0].path, "data/art.dat");
    EXPECT_EQ(release.rules[1].rule, RuleKind::Once);
    EXPECT_EQ(release.rules[1].path, "user settings.cfg");
    EXPECT_EQ(release.rules[2].rule, RuleKind::Changed);
    EXPECT_EQ(release.rules[2].size, 0u);
    EXPECT_EQ(release.rules[2].path, "Sub/(x)+y_z-1.b.c");

    EXPECT_EQ(ParseSigned("Drossmoor release\nformat=1\nnumber=0\n" + kGoodRules).number, 0u);
    // Eighteen nines are the largest number taken. The limit is the count of digits, not overflow:
    // the 19-digit number refused further down would still fit in 64 bits.
    EXPECT_EQ(
        ParseSigned("Drossmoor release\nformat=1\nnumber=999999999999999999\n" + kGoodRules).number,
        999999999999999999u);
}

TEST(ReleaseList, RefusesWhatIsNotAReleaseList) {
    // The first two bodies don't start with "signature=", the third has no line feed to end that
    // line and the fourth has a capital S. Each gets this message and not the one for a wrong
    // signature.
    for (const std::string& body : {std::string(), std::string("Drossmoor release\n"),
                                    std::string("signature=abc"), std::string("Signature=x\n")})
        EXPECT_EQ(Outcome(body, Signer().KeyText()), L"The server didn't send a release list.");
}

TEST(ReleaseList, ChecksTheSignatureBeforeAnythingElse) {
    TestSigner other;
    // Has three defects of its own: the line ends, the format and the number. Signed by a foreign
    // key it must still give kNotSigned, which shows that content isn't judged before the
    // signature holds.
    const std::string crlf = "Drossmoor release\r\nformat=2\r\nnumber=x\r\n";
    const std::string good = kHeader + kGoodRules;
    struct Case {
        const char* name;
        std::string list;
    };
    // The last row carries a genuine signature, but of other bytes: the final line feed of the
    // list has become a carriage return and a line feed.
    const Case cases[] = {
        {"signed by another key", other.Signed(good)},
        {"damaged and signed by another key", other.Signed(crlf)},
        {"no signature", "signature=\n" + good},
        {"signature of the list before a change", "signature=" + Signer().SignatureText(good) +
                                                      "\n" + good.substr(0, good.size() - 1) +
                                                      "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(c.list, Signer().KeyText()), kNotSigned) << c.name;
    // One digit too many in the key is reported like a wrong signature, not as an error of its
    // own.
    EXPECT_EQ(Outcome(Signer().Signed(good), Signer().KeyText() + "0"), kNotSigned);
}

TEST(ReleaseList, ReportsTheFirstDefectOfASignedList) {
    struct Case {
        const char* name;
        std::string body;
        std::wstring message;
    };
    const std::string number = "Drossmoor release\nformat=1\nnumber=";
    // Rows with two defects fix which one is reported. Format 2 with number=x says the Updater is
    // too old, a bad number without any rules is a bad number and not an empty list, and a
    // malformed line wins over a duplicate behind it. A bad digest is reported as an unsafe file.
    // Duplicates are found without regard to case, even with another rule in between, and the
    // message shows the later spelling.
    const Case cases[] = {
        {"carriage-return line ends",
         "Drossmoor release\r\nformat=1\r\nnumber=42\r\nfile|always|1|" + kDigestA + "|a\r\n",
         kDamaged},
        {"no final line feed", kHeader + kGoodRules.substr(0, kGoodRules.size() - 1), kDamaged},
        {"header in other case", "drossmoor release\nformat=1\nnumber=1\n" + kGoodRules, kDamaged},
        {"three lines without a final line feed", "Drossmoor release\nformat=1\nnumber=1",
         kDamaged},
        {"nothing signed", "", kDamaged},
        {"newer format", "Drossmoor release\nformat=2\nnumber=1\n" + kGoodRules,
         L"This Updater is too old. Download the new one from the Drossmoor site."},
        {"newer format with a bad number", "Drossmoor release\nformat=2\nnumber=x\n",
         L"This Updater is too old. Download the new one from the Drossmoor site."},
        {"no number line", "Drossmoor release\nformat=1\nrelease=1\n" + kGoodRules,
         L"The release list has no number."},
        {"number without digits", number + "\n" + kGoodRules, kBadNumber},
        {"number with a sign", number + "+1\n" + kGoodRules, kBadNumber},
        {"number with a blank", number + " 1\n" + kGoodRules, kBadNumber},
        {"number of 19 digits", number + "1234567890123456789\n" + kGoodRules, kBadNumber},
        {"bad number of an empty list", number + "-\n", kBadNumber},
        {"no rule lines", kHeader, L"The release list is empty."},
        {"empty line between rules",
         kHeader + Line("always", "1", kDigestA, "a") + "\n" + Line("always", "1", kDigestA, "b"),
         kBadLine},
        {"four fields", kHeader + "file|always|1|" + kDigestA + "\n", kBadLine},
        {"six fields", kHeader + "file|always|1|" + kDigestA + "|a|b\n", kBadLine},
        {"first field File", kHeader + "File|always|1|" + kDigestA + "|a\n", kBadLine},
        {"rule Always", kHeader + Line("Always", "1", kDigestA, "a"), kUnknownRule},
        {"size of 19 digits", kHeader + Line("once", "1234567890123456789", kDigestA, "a"),
         kBadNumber},
        {"negative size", kHeader + Line("once", "-1", kDigestA, "a"), kBadNumber},
        {"upper-case digest",
         kHeader + Line("once", "1",
                        "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855",
                        "x/a.b"),
         kUnsafe + L"x/a.b"},
        {"63-digit digest", kHeader + Line("once", "1", kDigestA.substr(1), "x/a.b"),
         kUnsafe + L"x/a.b"},
        {"paths differing in case",
         kHeader + Line("always", "1", kDigestA, "Data/Art.dat") +
             Line("once", "2", kDigestB, "b") + Line("once", "2", kDigestB, "data/ART.dat"),
         L"The release list has the same file twice: data/ART.dat"},
        {"bad line before a duplicate",
         kHeader + Line("always", "1", kDigestA, "a") + "file|x\n" +
             Line("always", "1", kDigestA, "a"),
         kBadLine},
    };
    // Each body gets a valid signature, so the message can only come from its content.
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(Signer().Signed(c.body), Signer().KeyText()), c.message) << c.name;
}

TEST(ReleaseList, AcceptsOnlySafePaths) {
    const std::string max(150, 'a');
    struct Case {
        std::string path;
        bool safe;
    };
    // The limit of 150 covers the whole path with its slashes: 74 + 1 + 75 passes, 151 doesn't.
    // Device names are refused in any case and any folder, judged by what precedes the first dot
    // without trailing blanks, so "nul .txt" fails while "com10.txt" passes. The updater's own
    // file names are refused at the top level only, and its .exe is allowed there.
    const Case cases[] = {
        {"", false},
        {max + "a", false},
        {max, true},
        {std::string(74, 'a') + "/" + std::string(75, 'b'), true},
        {"a\\b", false},
        {"c:a", false},
        {"caf\xc3\xa9", false},
        {"a\tb", false},
        {"a|b", false},
        {"a//b", false},
        {"/a", false},
        {"a/", false},
        {"a /b", false},
        {" a", false},
        {"a.", false},
        {".", false},
        {"a/../b", false},
        {"a/./b", false},
        {"CON", false},
        {"con.txt", false},
        {"Lpt1.log", false},
        {"nul .txt", false},
        {"sub/aux", false},
        {"prn.a.b", false},
        {"com0", false},
        {"lpt9.x", false},
        {".drossmoor-update/x", false},
        {".Drossmoor-Update", false},
        {"DrossmoorUpdater.state", false},
        {"DrossmoorUpdater.log.old", false},
        {"drossmoorupdater.exe.old", false},
        {"DrossmoorUpdater.exe", true},
        {"sub/DrossmoorUpdater.log", true},
        {"com10.txt", true},
        {"coma", true},
        {"console.txt", true},
        {"a.b.c", true},
        {"(x)+y_z-1", true},
        {".hidden", true},
        {"a b/c d.txt", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafePath(c.path), c.safe) << '"' << c.path << '"';
        std::wstring outcome;
        try {
            // Runs the same path through the rule parser, so IsSafePath and the parser can't drift
            // apart unnoticed.
            outcome = Utf8ToWide(ParseRuleLine("file|always|1|" + kDigestA + "|" + c.path).path);
        } catch (const Error& e) {
            outcome = e.message;
        }
        // A '|' splits the path in two and makes six fields, so the line is refused before its
        // path is looked at. An empty path still makes five fields and is reported as unsafe.
        if (c.path.find('|') != std::string::npos)
            EXPECT_EQ(outcome, kBadLine);
        else
            EXPECT_EQ(outcome, c.safe ? Utf8ToWide(c.path) : kUnsafe + Utf8ToWide(c.path))
                << '"' << c.path << '"';
    }
}

// A text with n separators gives n + 1 pieces, so even an empty text gives one. Counting the
// fields of a rule line relies on this.
TEST(ReleaseList, SplitKeepsEmptyPieces) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(Split("", '|'), Pieces{""});
    EXPECT_EQ(Split("a", '|'), Pieces{"a"});
    // The extra parentheses keep the macro from taking the commas between the braces as argument
    // separators.
    EXPECT_EQ(Split("a||b", '|'), (Pieces{"a", "", "b"}));
    EXPECT_EQ(Split("|a|", '|'), (Pieces{"", "a", ""}));
}
