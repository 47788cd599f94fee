// Signed downloads: Ed25519 (OpenSSL) over a short statement about the file, so that a file of any
// length is checked with its SHA-512 computed as its bytes arrive. The formats are described in
// upgrader/SIGNED_FILES.md:
//
//   statement  "qvFutures update\nkind: <script|installer>\nversion: <v>\nlength: <n>\n"
//              "sha512: <128 lower-case hex digits>\n"   (n and the hash cover the content)
//   script     content, then a last line "-- signature: <version> <base64 of 64 bytes>" with an
//              optional "\n" after it
//   installer  content, then a 104-byte trailer: "QVSIGN01", the version NUL-padded to 32 bytes,
//              the 64-byte signature
//
// A file verifies when its signature is good for the statement of the expected kind and its
// version is newer than the one the upgrader runs with: a validly signed older file (a replay) is
// refused like a bad signature.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace upgrader {

enum class SignedKind { kScript, kInstaller };

inline constexpr size_t kPublicKeySize = 32;
inline constexpr size_t kSignatureSize = 64;
inline constexpr size_t kMaxSignatureLine = 256;  // the script's last line, its "\n" aside
inline constexpr size_t kTrailerVersionSize = 32;
inline constexpr size_t kTrailerSize = 8 + kTrailerVersionSize + kSignatureSize;
inline constexpr char kTrailerMagic[] = "QVSIGN01";
inline constexpr char kScriptSignaturePrefix[] = "-- signature: ";

using PublicKey = std::array<unsigned char, kPublicKeySize>;

const char* KindName(SignedKind kind);

std::string StatementText(SignedKind kind,
                          const std::string& version,
                          uint64_t length,
                          const unsigned char* sha512);

// True when signature (64 bytes) is an Ed25519 signature of message under key.
bool VerifyEd25519(const PublicKey& key, const std::string& message, const std::string& signature);

// Dotted versions: each part compared as a number when both are digits, else byte by byte; a
// missing part counts as "0". Negative, zero or positive as a < b, a == b, a > b.
int CompareVersions(const std::string& a, const std::string& b);

enum class VerifyResult {
    kOk,
    kNoSignature,   // no signature line or trailer of the right form
    kBadSignature,  // the signature does not fit the statement
    kNotNewer,      // validly signed, but not newer than the running version
    kHashFailed,    // OpenSSL could not hash
};

// Takes a file's bytes in order, hashes all but the tail where the signature may lie, and checks
// the whole at the end.
class SignedFileCheck {
public:
    explicit SignedFileCheck(SignedKind kind);
    ~SignedFileCheck();
    SignedFileCheck(const SignedFileCheck&) = delete;
    SignedFileCheck& operator=(const SignedFileCheck&) = delete;

    void Feed(const char* data, size_t size);
    // Checks against key, refusing versions not newer than runningVersion; *version gets the
    // signed version when there is one.
    VerifyResult Finish(const PublicKey& key,
                        const std::string& runningVersion,
                        std::string* version = nullptr);

private:
    bool Hash(const char* data, size_t size);
    VerifyResult Split(std::string* content, std::string* version, std::string* signature) const;

    SignedKind kind_;
    size_t tail_limit_;
    std::string tail_;
    uint64_t hashed_ = 0;
    bool hash_failed_ = false;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> digest_;
};

}  // namespace upgrader
