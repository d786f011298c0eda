/*
 * Computes SHA-256 digests of files and memory and checks the signature of a release list, both
 * through Windows CNG. HashFile feeds a Sha256Hasher block by block and returns the result as
 * digest text. VerifySignature decodes the signature and the key, hashes the signed bytes with the
 * same class and lets CNG compare. CNG failures that aren't a matter of bad input go through
 * CheckCrypto and become an Error.
 */
#include "signature.h"

#include <wincrypt.h>

#include <cwchar>

#include "errors.h"
#include "handles.h"

namespace {

constexpr size_t kReadBlock = 1048576;
constexpr size_t kSignatureSize = 64;
constexpr size_t kCoordinateSize = 32;
constexpr ULONG kEcdsaP256PublicMagic = 0x31534345;  // "ECS1"

// Gives -1 for upper-case digits as well, so DecodeHex accepts lower-case text only.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// An NTSTATUS has its top bit set on failure, which makes it negative as a signed number.
void CheckCrypto(NTSTATUS status) {
    if (status >= 0) return;
    wchar_t code[16];
    swprintf(code, 16, L"0x%08X", static_cast<unsigned>(status));
    throw Error(std::wstring(L"Windows couldn't check a file (crypto error ") + code + L").");
}

Sha256Hasher::Sha256Hasher() {
    CheckCrypto(BCryptOpenAlgorithmProvider(algorithm_.Put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    DWORD objectLength = 0;
    ULONG written = 0;
    CheckCrypto(BCryptGetProperty(algorithm_.Get(), BCRYPT_OBJECT_LENGTH,
                                  reinterpret_cast<PUCHAR>(&objectLength), sizeof objectLength,
                                  &written, 0));
    // CNG keeps the running hash in this buffer, whose size the provider dictates. It must not be
    // resized or freed while hash_ exists.
    object_.resize(objectLength);
    CheckCrypto(BCryptCreateHash(algorithm_.Get(), hash_.Put(), object_.data(),
                                 static_cast<ULONG>(object_.size()), nullptr, 0, 0));
}

void Sha256Hasher::Add(const void* data, size_t size) {
    // CNG takes a non-const pointer but does not write through it.
    CheckCrypto(BCryptHashData(hash_.Get(), static_cast<PUCHAR>(const_cast<void*>(data)),
                               static_cast<ULONG>(size), 0));
}

// The CNG hash is used up afterwards: it was created without the reusable flag, so a further Add
// or Finish fails with an Error.
Sha256Digest Sha256Hasher::Finish() {
    Sha256Digest digest{};
    CheckCrypto(BCryptFinishHash(hash_.Get(), digest.data(), static_cast<ULONG>(digest.size()), 0));
    return digest;
}

std::string DigestText(const Sha256Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    // The high half comes first: byte 0xA7 gives "a7".
    for (uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// Two digits make one byte: "1f" gives 1 * 16 + 15 = 31. When a bad digit turns up late, the bytes
// before it have already been written to out, so out is meaningful only after true.
bool DecodeHex(const std::string& text, size_t count, uint8_t* out) {
    if (text.size() != count * 2) return false;
    for (size_t i = 0; i < count; ++i) {
        int high = HexValue(text[2 * i]);
        int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        out[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

std::string HashFile(const std::wstring& path, const std::function<void(uint64_t)>& progress) {
    // The sharing flags let the file be opened even while another program has it open for writing,
    // or while it is being renamed or deleted.
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) throw WindowsError(GetLastError(), L"Can't read ", path);

    Sha256Hasher hasher;
    std::vector<char> buffer(kReadBlock);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            throw WindowsError(GetLastError(), L"Can't read ", path);
        if (read == 0) break;
        hasher.Add(buffer.data(), read);
        // The callback gets the size of this block, not a running total. A file of 2.5 MiB
        // normally reports 1048576, 1048576 and 524288; an empty file reports nothing and yields
        // the digest of no bytes.
        progress(read);
    }
    return DigestText(hasher.Finish());
}

std::string HashFileQuietly(const std::wstring& path) {
    return HashFile(path, [](uint64_t) {});
}

bool VerifySignature(const std::string& signedBytes, const std::string& signatureText,
                     const std::string& keyText) {
    // An explicit length of zero would make the decoder look for a terminator instead.
    if (signatureText.empty()) return false;

    BYTE signature[kSignatureSize];
    // Goes in as the room available and comes back as the number of bytes decoded. A longer
    // signature makes the call fail; a shorter one is caught by the comparison below.
    DWORD signatureSize = sizeof signature;
    if (!CryptStringToBinaryA(signatureText.data(), static_cast<DWORD>(signatureText.size()),
                              CRYPT_STRING_BASE64, signature, &signatureSize, nullptr, nullptr))
        return false;
    if (signatureSize != kSignatureSize) return false;

    // The import expects one contiguous block: the 8-byte header, then 32 bytes of X and 32 of Y,
    // 72 in all.
    struct {
        BCRYPT_ECCKEY_BLOB header;
        uint8_t point[2 * kCoordinateSize];
    } blob;
    static_assert(sizeof blob == 72, "CNG expects the header directly followed by X and Y");
    blob.header.dwMagic = kEcdsaP256PublicMagic;
    blob.header.cbKey = kCoordinateSize;
    if (!DecodeHex(keyText, sizeof blob.point, blob.point)) return false;

    Sha256Hasher hasher;
    hasher.Add(signedBytes.data(), signedBytes.size());
    Sha256Digest digest = hasher.Finish();

    ScopedAlgorithm ecdsa;
    CheckCrypto(BCryptOpenAlgorithmProvider(ecdsa.Put(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0));
    ScopedKey key;
    // Key bytes that CNG won't accept as a public key count as a failed check, not as an Error.
    if (BCryptImportKeyPair(ecdsa.Get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, key.Put(),
                            reinterpret_cast<PUCHAR>(&blob), sizeof blob, 0) < 0)
        return false;
    // The key is declared after its provider, so it is destroyed first.
    return BCryptVerifySignature(key.Get(), nullptr, digest.data(),
                                 static_cast<ULONG>(digest.size()), signature, sizeof signature,
                                 0) >= 0;
}
