// RC4 over one payload with a fresh keystream (the links' rule) against OpenSSL's RC4 doing the
// same: a copy of the scheduled key per payload, then the cipher. OpenSSL is measured twice: its
// RC4 routine itself, and through EVP with the legacy provider (OpenSSL 3 keeps RC4 there).
#include <benchmark/benchmark.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rc4.h>

#include <string>

#include "link/Rc4.h"

namespace {

const char kKey[] = "0123456789abcdefghijklmnopqrstuvwxyz01";  // dummy key of the real key's shape
constexpr int kKeyLength = sizeof kKey - 1;

std::string Payload(size_t size) {
    std::string s(size, '\0');
    for (size_t k = 0; k < size; ++k) {
        s[k] = static_cast<char>(k * 31 + 7);
    }
    return s;
}

void BM_Rc4Ours(benchmark::State& state) {
    const qvNet::CRc4Key key(std::string_view(kKey, kKeyLength));
    const std::string in = Payload(static_cast<size_t>(state.range(0)));
    std::string out(in.size(), '\0');
    for (auto _ : state) {
        key.Apply(in.data(), out.data(), in.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Rc4Ours)->Arg(64)->Arg(1024)->Arg(64 * 1024);

void BM_Rc4OpenSsl(benchmark::State& state) {
    RC4_KEY scheduled;
    RC4_set_key(&scheduled, kKeyLength, reinterpret_cast<const unsigned char*>(kKey));
    const std::string in = Payload(static_cast<size_t>(state.range(0)));
    std::string out(in.size(), '\0');
    for (auto _ : state) {
        RC4_KEY fresh = scheduled;
        RC4(&fresh, in.size(), reinterpret_cast<const unsigned char*>(in.data()),
            reinterpret_cast<unsigned char*>(out.data()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Rc4OpenSsl)->Arg(64)->Arg(1024)->Arg(64 * 1024);

void BM_Rc4OpenSslEvp(benchmark::State& state) {
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    if (legacy == nullptr || cipher == nullptr) {
        state.SkipWithError("OpenSSL's legacy provider (RC4) is not available");
        return;
    }
    const std::string in = Payload(static_cast<size_t>(state.range(0)));
    std::string out(in.size(), '\0');
    EVP_CIPHER_CTX* scheduled = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* fresh = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex2(scheduled, cipher, nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_set_key_length(scheduled, kKeyLength);
    EVP_EncryptInit_ex2(scheduled, nullptr, reinterpret_cast<const unsigned char*>(kKey), nullptr,
                        nullptr);
    for (auto _ : state) {
        EVP_CIPHER_CTX_copy(fresh, scheduled);
        int written = 0;
        EVP_EncryptUpdate(fresh, reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(in.data()),
                          static_cast<int>(in.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
    EVP_CIPHER_CTX_free(fresh);
    EVP_CIPHER_CTX_free(scheduled);
    EVP_CIPHER_free(cipher);
    OSSL_PROVIDER_unload(base);
    OSSL_PROVIDER_unload(legacy);
}
BENCHMARK(BM_Rc4OpenSslEvp)->Arg(64)->Arg(1024)->Arg(64 * 1024);

}  // namespace
