/*
 * Checks hashing, hex decoding and signature checks against results made elsewhere, by sha256sum
 * and the release tool, and against keys that TestSigner makes on the spot. Bad input shows up in
 * two ways: DecodeHex and VerifySignature answer false, while CheckCrypto and HashFile raise an
 * Error. Files to hash are written to the temp folder; the signed sample list and its key come
 * from the folder named by TEST_DATA.
 */
#include "signature.h"

#include "errors.h"
#include "files.h"
#include "handles.h"
#include "test_signer.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// TEST_DATA must hold an absolute Unix path: /src/data becomes Z:\src\data.
std::wstring TestDataPath(const std::wstring& name) {
    // Under Wine the Unix tree is drive Z:.
    std::wstring folder = L"Z:" + Utf8ToWide(std::getenv("TEST_DATA"));
    for (wchar_t& c : folder)
        if (c == L'/') c = L'\\';
    return JoinPath(folder, name);
}

// The process id keeps test programs that run at once apart; within one program each file needs a
// name of its own.
std::wstring TempPath(const std::wstring& name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return JoinPath(folder, L"signature_test_" + FormatNumber(GetCurrentProcessId()) + L"_" + name);
}

// A file in the temp folder, removed when the test is done with it.
struct TempFile {
    std::wstring path;
    TempFile(const std::wstring& name, const std::string& bytes) : path(TempPath(name)) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends
        // and can be opened right after. Binary mode keeps line feeds as they are.
        std::ofstream(path.c_str(), std::ios::binary).write(bytes.data(), bytes.size());
    }
    ~TempFile() { DeleteFileW(path.c_str()); }
};

// Drops line ends at the back and everything up to the first colon. Without a colon, find gives
// npos, npos + 1 wraps to 0 and the whole text stays.
std::string WithoutKeyPrefix(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.substr(text.find(':') + 1);
}

const std::string kBody =
    "Drossmoor release\nformat=1\nnumber=3\n"
    "file|always|0|e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855|a.txt\n";

}  // namespace

TEST(CheckCrypto, PassesZeroAndWarningsAndRaisesForFailures) {
    EXPECT_NO_THROW(CheckCrypto(0));
    // Not zero, yet no failure: a check for anything but zero would wrongly raise here.
    EXPECT_NO_THROW(CheckCrypto(0x00000103));
    try {
        CheckCrypto(static_cast<NTSTATUS>(0xC000000D));
        FAIL() << "no Error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message, L"Windows couldn't check a file (crypto error 0xC000000D).");
    }
}

TEST(DecodeHex, TakesOnlyLowerCaseDigitsOfTheExactLength) {
    uint8_t out[2] = {};
    EXPECT_TRUE(DecodeHex("0aff", 2, out));
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0xFF);
    // Each text breaks one rule: upper case, a digit short, a digit over, a letter past f, nothing
    // at all, a leading blank.
    for (const char* bad : {"0aFF", "0af", "0aff0", "0ag0", "", " aff"})
        EXPECT_FALSE(DecodeHex(bad, 2, out)) << bad;
}

TEST(HashFile, DigestsEqualSha256sumForEmptyAndMultiMebibyteFiles) {
    EXPECT_EQ(HashFileQuietly(TempFile(L"empty", "").path),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    // Crosses several 1 MiB reads and ends in a partial one; expected value from sha256sum.
    std::string bytes(3 * 1048576 + 12345, '\0');
    // i * 7 alone would repeat every 256 bytes; i >> 11 adds one more per 2048 bytes, so byte 0 is
    // 0 and byte 2048 is 1. The expected digest belongs to exactly this pattern.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + (i >> 11)) & 0xFF);
    TempFile large(L"large", bytes);
    std::vector<uint64_t> reads;
    std::string digest = HashFile(large.path, [&](uint64_t count) { reads.push_back(count); });
    EXPECT_EQ(digest, "8244dd47eac4ba48f4474f8a68da581ebf65deddfc6c7bbb2a97dc19e5698725");
    // The callback gets the size of each read, not a running total, and isn't called for the empty
    // read at the end of the file.
    EXPECT_EQ(reads, (std::vector<uint64_t>{1048576, 1048576, 1048576, 12345}));
}

TEST(HashFile, ReportsFilesItCannotRead) {
    TempFile lockedFile(L"locked", "held");
    const std::wstring& locked = lockedFile.path;
    // Share mode 0 makes any other open fail with a sharing violation while this handle lives. It
    // is declared after lockedFile and so closes first, which lets that file be deleted.
    ScopedHandle holder(CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.Valid());
    std::wstring missing = TempPath(L"missing");

    struct Case {
        std::wstring path;
        DWORD code;
    };
    for (const Case& c :
         {Case{locked, ERROR_SHARING_VIOLATION}, Case{missing, ERROR_FILE_NOT_FOUND}}) {
        try {
            HashFileQuietly(c.path);
            ADD_FAILURE() << "no Error for code " << c.code;
        } catch (const DownloadError&) {
            ADD_FAILURE() << "a read failure must not look retryable";
        } catch (const Error& e) {
            EXPECT_EQ(e.message, L"Can't read " + c.path + L": " + DescribeWindowsError(c.code));
            // The line above uses DescribeWindowsError on both sides, so this one makes sure the
            // code itself is in the text, such as (2) for a missing file.
            EXPECT_NE(e.message.find(L"(" + FormatNumber(c.code) + L")"), std::wstring::npos);
        }
    }
}

TEST(VerifySignature, AcceptsAListSignedByTheReleaseTool) {
    std::string list = ReadWholeFile(TestDataPath(L"release_signed_by_tool.txt"));
    std::string key = WithoutKeyPrefix(ReadWholeFile(TestDataPath(L"test_only_release_key.txt")));
    ASSERT_EQ(key.size(), 128u);
    size_t lineEnd = list.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    // The first line is "signature=", ten characters, and then the Base64 text. The signed bytes
    // start right after its line feed.
    EXPECT_TRUE(VerifySignature(list.substr(lineEnd + 1), list.substr(10, lineEnd - 10), key));
}

TEST(VerifySignature, AcceptsTheMatchingKeyAndNothingChanged) {
    TestSigner signer;
    std::string signature = signer.SignatureText(kBody);
    EXPECT_TRUE(VerifySignature(kBody, signature, signer.KeyText()));

    // Every signed byte counts, and nothing is normalised.
    for (size_t i = 0; i < kBody.size(); ++i) {
        std::string changed = kBody;
        // Flips the lowest bit, so the byte is sure to differ.
        changed[i] ^= 0x01;
        EXPECT_FALSE(VerifySignature(changed, signature, signer.KeyText())) << "byte " << i;
    }
    std::string crlf = kBody.substr(0, kBody.size() - 1) + "\r\n";
    EXPECT_FALSE(VerifySignature(crlf, signature, signer.KeyText()));
    EXPECT_FALSE(VerifySignature(kBody + "\n", signature, signer.KeyText()));
}

TEST(VerifySignature, RefusesBadKeysAndBadSignatures) {
    TestSigner signer;
    TestSigner other;
    const std::string key = signer.KeyText();
    const std::string raw = signer.RawSignature(kBody);
    std::string upper = key;
    for (char& c : upper)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    // A key without any digit from a to f would come out unchanged, and the upper-case row below
    // would then hold a valid key.
    ASSERT_NE(upper, key);

    struct Case {
        const char* name;
        std::string signature;
        std::string key;
    };
    // Keys are 128 digits and raw signatures 64 bytes, so the length rows miss by one byte either
    // way. "!!!!" replaces four characters, which keeps the Base64 length right and leaves only
    // the alphabet wrong.
    const Case cases[] = {
        {"wrong key", EncodeBase64(raw), other.KeyText()},
        {"upper-case key", EncodeBase64(raw), upper},
        {"126-digit key", EncodeBase64(raw), key.substr(0, 126)},
        {"130-digit key", EncodeBase64(raw), key + "00"},
        {"key that is not a curve point", EncodeBase64(raw), std::string(128, '1')},
        {"63-byte signature", EncodeBase64(raw.substr(0, 63)), key},
        {"65-byte signature", EncodeBase64(raw + "x"), key},
        {"empty signature", "", key},
        {"not Base64", "!!!!" + EncodeBase64(raw).substr(4), key},
        {"signature of other bytes", signer.SignatureText(kBody + "x"), key},
    };
    for (const Case& c : cases) EXPECT_FALSE(VerifySignature(kBody, c.signature, c.key)) << c.name;
}
