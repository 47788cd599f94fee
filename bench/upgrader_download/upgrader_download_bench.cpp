// A 200 MiB download as the upgrader takes it.
//
// BM_DecodeIntoFile: the records of the download (4096-byte payloads behind 9-byte headers, as the
// simulated server sends them) arriving in receives of 10,240 bytes (copied into the receive buffer
// as recv() would), decoded in place and each receive's payload written to the file with one call,
// as the upgrader does. BM_WriteBaseline: the same receives copied and written to a file as they
// are. Goal: the decoder within 1.5x of the baseline.
//
// BM_HashAndVerify: a signed 200 MiB installer handed over in 10,240-byte pieces as they are
// written, each piece hashed, the signature checked at the end. BM_Sha512Baseline: SHA-512 of the
// same bytes alone in the same pieces. Goal: within 1.3x. BM_HashAndVerifyWhileWriting and
// BM_Sha512FileBaseline give the same with the file: written while hashed, against the SHA-512 of
// the written file read back from the page cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "upgrader/Signature.h"
#include "upgrader/Wire.h"

namespace {

constexpr int64_t kFileBytes = int64_t{200} << 20;
constexpr size_t kPayload = 4096;
constexpr size_t kRecord = upgrader::kRecordHeaderSize + kPayload;

std::string ScratchFile(const char* name) {
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr ? base : "/tmp") + "/" + name + "." +
           std::to_string(getpid());
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done <= 0) {
            std::abort();
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
}

// The record stream is periodic: one record repeated. Receive k holds the stream's bytes from
// k * 10240 on, which this buffer gives without holding 200 MiB.
struct Stream {
    Stream() {
        std::string record(upgrader::kRecordHeaderSize, '\0');
        record[0] = 'N';
        const int32_t length = kPayload;
        std::memcpy(&record[5], &length, 4);
        for (size_t i = 0; i < kPayload; ++i) {
            record += static_cast<char>((i * 7 + 3) % 251);
        }
        while (period.size() < kRecord + upgrader::kReceiveSize) {
            period += record;
        }
        const int64_t records = kFileBytes / static_cast<int64_t>(kPayload);
        total = records * static_cast<int64_t>(kRecord);
    }
    const char* At(int64_t offset) const { return period.data() + offset % kRecord; }
    std::string period;
    int64_t total = 0;
};

const Stream& TheStream() {
    static const Stream stream;
    return stream;
}

void BM_DecodeIntoFile(benchmark::State& state) {
    const Stream& stream = TheStream();
    const std::string path = ScratchFile("decode");
    std::vector<char> receive(upgrader::kReceiveSize);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        upgrader::RecordDecoder decoder('N', kFileBytes, [fd](const char* data, size_t size) {
            WriteAll(fd, data, size);
            return true;
        });
        for (int64_t at = 0; at < stream.total && !decoder.Complete();
             at += upgrader::kReceiveSize) {
            const size_t size =
                static_cast<size_t>(std::min<int64_t>(upgrader::kReceiveSize, stream.total - at));
            if (decoder.Feed(stream.At(at), size) != upgrader::RecordDecoder::Status::kOk) {
                std::abort();
            }
        }
        close(fd);
        if (decoder.Written() != kFileBytes) {
            state.SkipWithError("the file is incomplete");
        }
    }
    unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_WriteBaseline(benchmark::State& state) {
    const Stream& stream = TheStream();
    const std::string path = ScratchFile("write");
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (int64_t at = 0; at < stream.total; at += upgrader::kReceiveSize) {
            WriteAll(
                fd, stream.At(at),
                static_cast<size_t>(std::min<int64_t>(upgrader::kReceiveSize, stream.total - at)));
        }
        close(fd);
    }
    unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// A signed installer of 200 MiB: its content is a repeated 10,240-byte piece.
struct Installer {
    Installer() {
        for (size_t i = 0; i < upgrader::kReceiveSize; ++i) {
            piece += static_cast<char>((i * 13 + 5) % 253);
        }
        content = kFileBytes - static_cast<int64_t>(upgrader::kTrailerSize);
        EVP_MD_CTX* digest = EVP_MD_CTX_new();
        EVP_DigestInit_ex(digest, EVP_sha512(), nullptr);
        for (int64_t at = 0; at < content; at += static_cast<int64_t>(piece.size())) {
            EVP_DigestUpdate(digest, piece.data(),
                             static_cast<size_t>(std::min<int64_t>(piece.size(), content - at)));
        }
        unsigned char sha[64];
        unsigned int shaSize = 0;
        EVP_DigestFinal_ex(digest, sha, &shaSize);
        EVP_MD_CTX_free(digest);
        EVP_PKEY* key = nullptr;
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key);
        EVP_PKEY_CTX_free(context);
        size_t keySize = publicKey.size();
        EVP_PKEY_get_raw_public_key(key, publicKey.data(), &keySize);
        const std::string statement =
            upgrader::StatementText(upgrader::SignedKind::kInstaller, "9.0.0.0", content, sha);
        std::string signature(64, '\0');
        size_t signatureSize = signature.size();
        EVP_MD_CTX* signer = EVP_MD_CTX_new();
        EVP_DigestSignInit(signer, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(signer, reinterpret_cast<unsigned char*>(signature.data()), &signatureSize,
                       reinterpret_cast<const unsigned char*>(statement.data()), statement.size());
        EVP_MD_CTX_free(signer);
        EVP_PKEY_free(key);
        trailer = std::string(upgrader::kTrailerMagic) + "9.0.0.0";
        trailer.resize(8 + upgrader::kTrailerVersionSize, '\0');
        trailer += signature;
    }
    // The bytes from at on, at most one piece, within the file.
    std::string_view At(int64_t at) const {
        if (at < content) {
            const auto size = static_cast<size_t>(std::min<int64_t>(piece.size(), content - at));
            return {piece.data(), size};
        }
        return {trailer.data() + (at - content), static_cast<size_t>(kFileBytes - at)};
    }
    std::string piece;
    std::string trailer;
    int64_t content = 0;
    upgrader::PublicKey publicKey{};
};

const Installer& TheInstaller() {
    static const Installer installer;
    return installer;
}

void BM_HashAndVerifyWhileWriting(benchmark::State& state) {
    const Installer& installer = TheInstaller();
    const std::string path = ScratchFile("installer");
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        upgrader::SignedFileCheck check(upgrader::SignedKind::kInstaller);
        for (int64_t at = 0; at < kFileBytes;) {
            const std::string_view bytes = installer.At(at);
            WriteAll(fd, bytes.data(), bytes.size());
            check.Feed(bytes.data(), bytes.size());
            at += static_cast<int64_t>(bytes.size());
        }
        close(fd);
        if (check.Finish(installer.publicKey, "1.0.0.0") != upgrader::VerifyResult::kOk) {
            state.SkipWithError("the installer does not verify");
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_HashAndVerify(benchmark::State& state) {
    const Installer& installer = TheInstaller();
    for (auto _ : state) {
        upgrader::SignedFileCheck check(upgrader::SignedKind::kInstaller);
        for (int64_t at = 0; at < kFileBytes;) {
            const std::string_view bytes = installer.At(at);
            check.Feed(bytes.data(), bytes.size());
            at += static_cast<int64_t>(bytes.size());
        }
        if (check.Finish(installer.publicKey, "1.0.0.0") != upgrader::VerifyResult::kOk) {
            state.SkipWithError("the installer does not verify");
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_Sha512Baseline(benchmark::State& state) {
    const Installer& installer = TheInstaller();
    for (auto _ : state) {
        EVP_MD_CTX* digest = EVP_MD_CTX_new();
        EVP_DigestInit_ex(digest, EVP_sha512(), nullptr);
        for (int64_t at = 0; at < kFileBytes;) {
            const std::string_view bytes = installer.At(at);
            EVP_DigestUpdate(digest, bytes.data(), bytes.size());
            at += static_cast<int64_t>(bytes.size());
        }
        unsigned char sha[64];
        unsigned int size = 0;
        EVP_DigestFinal_ex(digest, sha, &size);
        EVP_MD_CTX_free(digest);
        benchmark::DoNotOptimize(sha);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_Sha512FileBaseline(benchmark::State& state) {
    // The same file, written once before timing.
    const Installer& installer = TheInstaller();
    const std::string path = ScratchFile("installer");
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (int64_t at = 0; at < kFileBytes;) {
            const std::string_view bytes = installer.At(at);
            WriteAll(fd, bytes.data(), bytes.size());
            at += static_cast<int64_t>(bytes.size());
        }
        close(fd);
    }
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        EVP_MD_CTX* digest = EVP_MD_CTX_new();
        EVP_DigestInit_ex(digest, EVP_sha512(), nullptr);
        ssize_t got = 0;
        while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
            EVP_DigestUpdate(digest, buffer.data(), static_cast<size_t>(got));
        }
        unsigned char sha[64];
        unsigned int size = 0;
        EVP_DigestFinal_ex(digest, sha, &size);
        EVP_MD_CTX_free(digest);
        close(fd);
        benchmark::DoNotOptimize(sha);
    }
    unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

BENCHMARK(BM_DecodeIntoFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HashAndVerify)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sha512Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HashAndVerifyWhileWriting)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sha512FileBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
