#pragma once
// SHA-256 digests and the release-list signature check, on Windows CNG.
//   Sha256Hasher     one running SHA-256 computation: create, add, finish once
//   ScopedAlgorithm  owns a CNG algorithm provider
//   ScopedHash       owns a CNG hash object
//   ScopedKey        owns a CNG key
// A digest text is 64 lower-case hex digits, the form every digest is compared and stored in.
#include "handles.h"

#include <bcrypt.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AlgorithmTraits {
    using Type = BCRYPT_ALG_HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { BCryptCloseAlgorithmProvider(h, 0); }
};
struct HashTraits {
    using Type = BCRYPT_HASH_HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { BCryptDestroyHash(h); }
};
struct KeyTraits {
    using Type = BCRYPT_KEY_HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { BCryptDestroyKey(h); }
};

using ScopedAlgorithm = UniqueResource<AlgorithmTraits>;
using ScopedHash = UniqueResource<HashTraits>;
using ScopedKey = UniqueResource<KeyTraits>;

using Sha256Digest = std::array<uint8_t, 32>;

// Raises Error for a negative CNG status; zero and warnings pass.
void CheckCrypto(NTSTATUS status);

class Sha256Hasher {
public:
    Sha256Hasher();
    Sha256Hasher(const Sha256Hasher&) = delete;
    Sha256Hasher& operator=(const Sha256Hasher&) = delete;

    void Add(const void* data, size_t size);
    Sha256Digest Finish();

private:
    // Declared in this order so that destruction drops the hash, then its buffer, then the provider.
    ScopedAlgorithm algorithm_;
    std::vector<UCHAR> object_;
    ScopedHash hash_;
};

std::string DigestText(const Sha256Digest& digest);

// False for a length other than 2 * count or any digit outside 0-9 a-f.
bool DecodeHex(const std::string& text, size_t count, uint8_t* out);

std::string HashFile(const std::wstring& path, const std::function<void(uint64_t)>& progress);
std::string HashFileQuietly(const std::wstring& path);

// True only when signatureText (Base64 of r||s) is a valid ECDSA P-256 signature of the
// SHA-256 of signedBytes under keyText (128 hex digits of X then Y). Never raises for a bad
// signature or key; raises only when Windows cryptography itself fails.
bool VerifySignature(const std::string& signedBytes, const std::string& signatureText,
                     const std::string& keyText);
