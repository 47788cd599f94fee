// A fresh Ed25519 key of the test run, signing scripts and installers as the update server does.
#pragma once

#include <openssl/evp.h>

#include <string>

#include "upgrader/Signature.h"

namespace upgraderTest {

class Signer {
public:
    Signer() {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key_);
        EVP_PKEY_CTX_free(context);
        size_t size = public_.size();
        EVP_PKEY_get_raw_public_key(key_, public_.data(), &size);
    }
    ~Signer() { EVP_PKEY_free(key_); }
    const upgrader::PublicKey& Public() const { return public_; }

    std::string Sign(upgrader::SignedKind kind,
                     const std::string& version,
                     const std::string& content) const {
        unsigned char sha[64];
        unsigned int shaSize = 0;
        EVP_Digest(content.data(), content.size(), sha, &shaSize, EVP_sha512(), nullptr);
        const std::string statement = upgrader::StatementText(kind, version, content.size(), sha);
        std::string signature(64, '\0');
        size_t size = signature.size();
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_);
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(statement.data()), statement.size());
        EVP_MD_CTX_free(context);
        return signature;
    }

    std::string Script(const std::string& content,
                       const std::string& version,
                       upgrader::SignedKind kind = upgrader::SignedKind::kScript) const {
        const std::string signature = Sign(kind, version, content);
        unsigned char text[100] = {};
        EVP_EncodeBlock(text, reinterpret_cast<const unsigned char*>(signature.data()), 64);
        return content + "-- signature: " + version + " " + reinterpret_cast<char*>(text) + "\n";
    }

    std::string Installer(const std::string& content, const std::string& version) const {
        std::string trailer = std::string("QVSIGN01") + version;
        trailer.resize(8 + 32, '\0');
        return content + trailer + Sign(upgrader::SignedKind::kInstaller, version, content);
    }

private:
    EVP_PKEY* key_ = nullptr;
    upgrader::PublicKey public_{};
};

}  // namespace upgraderTest
