#pragma once
// Test-only release signing: a fresh P-256 key made with CNG in this process, so tests can sign
// any bytes they like. Never used by the updater itself.
#include "signature.h"

#include <stdexcept>
#include <string>
#include <vector>

inline std::string EncodeBase64(const std::string& bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
        text += table[(group >> 18) & 63];
        text += table[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? table[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? table[group & 63] : '=';
    }
    return text;
}

class TestSigner {
public:
    TestSigner() {
        Check(
            BCryptOpenAlgorithmProvider(algorithm_.Put(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0));
        Check(BCryptGenerateKeyPair(algorithm_.Get(), key_.Put(), 256, 0));
        Check(BCryptFinalizeKeyPair(key_.Get(), 0));
        std::vector<uint8_t> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 64);
        ULONG size = 0;
        Check(BCryptExportKey(key_.Get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, blob.data(),
                              static_cast<ULONG>(blob.size()), &size, 0));
        static const char digits[] = "0123456789abcdef";
        for (size_t i = sizeof(BCRYPT_ECCKEY_BLOB); i < blob.size(); ++i) {
            keyText_ += digits[blob[i] >> 4];
            keyText_ += digits[blob[i] & 15];
        }
    }

    // The 128 hex digits of X then Y, as the parser takes the key.
    const std::string& KeyText() const { return keyText_; }

    // r||s, 32 big-endian bytes each.
    std::string RawSignature(const std::string& bytes) const {
        Sha256Hasher hasher;
        hasher.Add(bytes.data(), bytes.size());
        Sha256Digest digest = hasher.Finish();
        std::string signature(64, '\0');
        ULONG size = 0;
        Check(BCryptSignHash(key_.Get(), nullptr, digest.data(), static_cast<ULONG>(digest.size()),
                             reinterpret_cast<PUCHAR>(&signature[0]), 64, &size, 0));
        if (size != 64) throw std::runtime_error("unexpected signature size");
        return signature;
    }

    std::string SignatureText(const std::string& bytes) const {
        return EncodeBase64(RawSignature(bytes));
    }

    // A whole release list: signature line, then the signed bytes as given.
    std::string Signed(const std::string& body) const {
        return "signature=" + SignatureText(body) + "\n" + body;
    }

private:
    static void Check(NTSTATUS status) {
        if (status < 0) throw std::runtime_error("CNG failed while making a test signature");
    }

    ScopedAlgorithm algorithm_;
    ScopedKey key_;
    std::string keyText_;
};
