// A resumable download ('U' for the script, 'N' for the installer) over the run's connection, into
// a file that keeps what earlier runs left: the bytes on disk are the resume offset and are hashed
// first, the new ones are hashed and written as they arrive, and the whole file is verified when it
// is complete. A file that fails verification is deleted, so that the next run starts from 0.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "upgrader/Signature.h"
#include "upgrader/UpdateLink.h"

namespace upgrader {

struct DownloadSpec {
    char Letter = 'U';  // 'U' or 'N'
    SignedKind Kind = SignedKind::kScript;
    int Number = 0;       // field 2 of the command line
    std::string UserGbk;  // the user of every request
    std::string Path;     // the file to append to
    int64_t Size = 0;     // announced by the reply
    const PublicKey* Key = nullptr;
    std::string RunningVersion;              // the signed version must be newer
    std::atomic<int64_t>* OnDisk = nullptr;  // optional: bytes on disk as they grow
    std::atomic<uint32_t>* Queue = nullptr;  // optional: the latest queue position
};

enum class DownloadResult {
    kComplete,   // on disk and verified
    kNotOpened,  // the file could not be opened; nothing was sent
    kSendFailed,
    kReceiveFailed,  // nothing within the wait, a closed connection or an error; the part stays
    kBadRecord,      // a negative length or data past the size; the part stays
    kWriteFailed,
    kRefused,  // complete but not verified: deleted
};

const char* DownloadResultName(DownloadResult result);

DownloadResult Download(UpdateLink& link, const DownloadSpec& spec);

// Feeds fd's bytes from its position to its end to check, and then to sink when one is given (a
// false from the sink stops the reading). The bytes read, or -1 when a read or the sink failed.
// The download hashes with it what earlier runs left.
int64_t FeedFile(int fd,
                 SignedFileCheck& check,
                 const std::function<bool(const char*, size_t)>& sink = nullptr);

// Writes all of data to fd, going on after interruptions; false on any other failure.
bool WriteAll(int fd, const char* data, size_t size);

}  // namespace upgrader
