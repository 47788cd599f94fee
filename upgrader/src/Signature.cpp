#include "upgrader/Signature.h"

#include <openssl/evp.h>

#include <cstring>
#include <vector>

namespace upgrader {
namespace {

constexpr size_t kSignatureBase64Size = 88;  // 64 bytes, "==" padded

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

bool DecodeSignature(const std::string& text, std::string* signature) {
    if (text.size() != kSignatureBase64Size || text.compare(text.size() - 2, 2, "==") != 0) {
        return false;
    }
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        if (!IsBase64Char(text[i])) {
            return false;
        }
    }
    unsigned char decoded[kSignatureBase64Size] = {};
    const int size = EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
    if (size != static_cast<int>(kSignatureSize) + 2) {
        return false;
    }
    signature->assign(reinterpret_cast<const char*>(decoded), kSignatureSize);
    return true;
}

bool IsDigits(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string NextPart(const std::string& text, size_t* at) {
    if (*at >= text.size()) {
        return "0";
    }
    const size_t dot = text.find('.', *at);
    const std::string part = text.substr(*at, dot == std::string::npos ? dot : dot - *at);
    *at = dot == std::string::npos ? text.size() : dot + 1;
    return part;
}

int ComparePart(std::string a, std::string b) {
    if (IsDigits(a) && IsDigits(b)) {
        a.erase(0, std::min(a.find_first_not_of('0'), a.size() - 1));
        b.erase(0, std::min(b.find_first_not_of('0'), b.size() - 1));
        if (a.size() != b.size()) {
            return a.size() < b.size() ? -1 : 1;
        }
    }
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

const char* KindName(SignedKind kind) {
    return kind == SignedKind::kScript ? "script" : "installer";
}

std::string StatementText(SignedKind kind,
                          const std::string& version,
                          uint64_t length,
                          const unsigned char* sha512) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(128);
    for (size_t i = 0; i < 64; ++i) {
        hex += kHex[sha512[i] >> 4];
        hex += kHex[sha512[i] & 0xF];
    }
    return std::string("qvFutures update\nkind: ") + KindName(kind) + "\nversion: " + version +
           "\nlength: " + std::to_string(length) + "\nsha512: " + hex + "\n";
}

bool VerifyEd25519(const PublicKey& key, const std::string& message, const std::string& signature) {
    if (signature.size() != kSignatureSize) {
        return false;
    }
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
    if (pkey == nullptr) {
        return false;
    }
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool good =
        context != nullptr && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, pkey) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                         message.size()) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(pkey);
    return good;
}

int CompareVersions(const std::string& a, const std::string& b) {
    size_t atA = 0;
    size_t atB = 0;
    while (atA < a.size() || atB < b.size()) {
        const int order = ComparePart(NextPart(a, &atA), NextPart(b, &atB));
        if (order != 0) {
            return order;
        }
    }
    return 0;
}

SignedFileCheck::SignedFileCheck(SignedKind kind)
    : kind_(kind),
      // The script keeps its last line, the "\n" before it and an optional "\n" after it.
      tail_limit_(kind == SignedKind::kScript ? kMaxSignatureLine + 2 : kTrailerSize),
      digest_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
    hash_failed_ = !digest_ || EVP_DigestInit_ex(digest_.get(), EVP_sha512(), nullptr) != 1;
}

SignedFileCheck::~SignedFileCheck() = default;

bool SignedFileCheck::Hash(const char* data, size_t size) {
    if (size == 0) {
        return true;
    }
    if (hash_failed_ || EVP_DigestUpdate(digest_.get(), data, size) != 1) {
        hash_failed_ = true;
        return false;
    }
    hashed_ += size;
    return true;
}

void SignedFileCheck::Feed(const char* data, size_t size) {
    if (size >= tail_limit_) {
        // Everything held and all but the last tail_limit_ bytes of data are content.
        Hash(tail_.data(), tail_.size());
        Hash(data, size - tail_limit_);
        tail_.assign(data + size - tail_limit_, tail_limit_);
        return;
    }
    tail_.append(data, size);
    if (tail_.size() > tail_limit_) {
        const size_t excess = tail_.size() - tail_limit_;
        Hash(tail_.data(), excess);
        tail_.erase(0, excess);
    }
}

VerifyResult SignedFileCheck::Split(std::string* content,
                                    std::string* version,
                                    std::string* signature) const {
    if (kind_ == SignedKind::kInstaller) {
        if (tail_.size() != kTrailerSize || tail_.compare(0, 8, kTrailerMagic) != 0) {
            return VerifyResult::kNoSignature;
        }
        const std::string field = tail_.substr(8, kTrailerVersionSize);
        const size_t nul = field.find('\0');
        *version = field.substr(0, nul);
        if (version->empty() || nul == std::string::npos ||
            field.find_first_not_of('\0', nul) != std::string::npos) {
            return VerifyResult::kNoSignature;
        }
        *signature = tail_.substr(8 + kTrailerVersionSize);
        content->clear();
        return VerifyResult::kOk;
    }
    std::string body = tail_;
    if (!body.empty() && body.back() == '\n') {
        body.pop_back();
    }
    const size_t lineEnd = body.rfind('\n');
    if (lineEnd == std::string::npos && hashed_ != 0) {
        return VerifyResult::kNoSignature;  // the last line is longer than a signature line
    }
    const size_t lineStart = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    const std::string line = body.substr(lineStart);
    const size_t prefix = std::strlen(kScriptSignaturePrefix);
    if (line.compare(0, prefix, kScriptSignaturePrefix) != 0) {
        return VerifyResult::kNoSignature;
    }
    const size_t space = line.find(' ', prefix);
    if (space == std::string::npos || space == prefix) {
        return VerifyResult::kNoSignature;
    }
    *version = line.substr(prefix, space - prefix);
    if (!DecodeSignature(line.substr(space + 1), signature)) {
        return VerifyResult::kNoSignature;
    }
    *content = tail_.substr(0, lineStart);
    return VerifyResult::kOk;
}

VerifyResult SignedFileCheck::Finish(const PublicKey& key,
                                     const std::string& runningVersion,
                                     std::string* version) {
    std::string contentTail;
    std::string signedVersion;
    std::string signature;
    const VerifyResult split = Split(&contentTail, &signedVersion, &signature);
    if (split != VerifyResult::kOk) {
        return split;
    }
    if (version != nullptr) {
        *version = signedVersion;
    }
    unsigned char sha[EVP_MAX_MD_SIZE] = {};
    unsigned int shaSize = 0;
    if (!Hash(contentTail.data(), contentTail.size()) ||
        EVP_DigestFinal_ex(digest_.get(), sha, &shaSize) != 1 || shaSize != 64) {
        return VerifyResult::kHashFailed;
    }
    hash_failed_ = true;  // finished: no further bytes are taken
    if (!VerifyEd25519(key, StatementText(kind_, signedVersion, hashed_, sha), signature)) {
        return VerifyResult::kBadSignature;
    }
    return CompareVersions(signedVersion, runningVersion) > 0 ? VerifyResult::kOk
                                                              : VerifyResult::kNotNewer;
}

}  // namespace upgrader
