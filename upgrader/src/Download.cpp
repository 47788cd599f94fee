#include "upgrader/Download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "upgrader/Log.h"

namespace upgrader {
namespace {

class File {
public:
    explicit File(int fd) : fd_(fd) {}
    ~File() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

int64_t FeedFile(int fd,
                 SignedFileCheck& check,
                 const std::function<bool(const char*, size_t)>& sink) {
    std::vector<char> buffer(64 * 1024);
    int64_t total = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            return total;
        }
        check.Feed(buffer.data(), static_cast<size_t>(got));
        total += got;
        if (sink && !sink(buffer.data(), static_cast<size_t>(got))) {
            return -1;
        }
    }
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

const char* DownloadResultName(DownloadResult result) {
    switch (result) {
        case DownloadResult::kComplete:
            return "complete";
        case DownloadResult::kNotOpened:
            return "file not opened";
        case DownloadResult::kSendFailed:
            return "send failed";
        case DownloadResult::kReceiveFailed:
            return "receive failed";
        case DownloadResult::kBadRecord:
            return "bad record";
        case DownloadResult::kWriteFailed:
            return "write failed";
        case DownloadResult::kRefused:
            return "signature refused";
    }
    return "?";
}

DownloadResult Download(UpdateLink& link, const DownloadSpec& spec) {
    const File file(open(spec.Path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat info {};
    if (file.fd() < 0 || fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        Log("cannot open %s", spec.Path.c_str());
        return DownloadResult::kNotOpened;
    }
    SignedFileCheck check(spec.Kind);
    const int64_t offset = FeedFile(file.fd(), check);
    if (offset < 0) {
        return DownloadResult::kNotOpened;
    }
    if (spec.OnDisk != nullptr) {
        *spec.OnDisk = offset;
    }
    if (offset >= spec.Size) {
        // Complete already: nothing to send, no answer to read.
        link.Send(BuildRequest('O', spec.Number, 0, {}, spec.UserGbk));
    } else {
        const Request request =
            BuildRequest(spec.Letter, spec.Number, static_cast<uint32_t>(offset), {}, spec.UserGbk);
        if (link.Send(request) != static_cast<int>(request.size())) {
            return DownloadResult::kSendFailed;
        }
        int64_t onDisk = offset;
        RecordDecoder decoder(spec.Letter, spec.Size - offset);
        std::vector<char> buffer(kReceiveSize);
        while (!decoder.Complete()) {
            const long got = link.Receive(buffer.data(), buffer.size());
            if (got <= 0) {
                Log("download of %s ends at %lld of %lld bytes: %s", spec.Path.c_str(),
                    static_cast<long long>(onDisk), static_cast<long long>(spec.Size),
                    got == 0 ? "connection closed" : "nothing received");
                return DownloadResult::kReceiveFailed;
            }
            // The receive's payload, moved to the buffer's front, is written with one call.
            size_t payload = 0;
            const RecordDecoder::Status status =
                decoder.FeedInPlace(buffer.data(), static_cast<size_t>(got), &payload);
            if (spec.Queue != nullptr) {
                *spec.Queue = decoder.Queue();
            }
            if (payload > 0) {
                if (!WriteAll(file.fd(), buffer.data(), payload)) {
                    Log("cannot write %s", spec.Path.c_str());
                    return DownloadResult::kWriteFailed;
                }
                check.Feed(buffer.data(), payload);
                onDisk += static_cast<int64_t>(payload);
                if (spec.OnDisk != nullptr) {
                    *spec.OnDisk = onDisk;
                }
            }
            if (status != RecordDecoder::Status::kOk) {
                Log("download of %s: %s", spec.Path.c_str(),
                    status == RecordDecoder::Status::kNegativeLength ? "negative record length"
                                                                     : "data past the size");
                return DownloadResult::kBadRecord;
            }
        }
        if (fsync(file.fd()) != 0) {
            return DownloadResult::kWriteFailed;
        }
    }
    std::string version;
    const VerifyResult verified = check.Finish(*spec.Key, spec.RunningVersion, &version);
    if (verified != VerifyResult::kOk) {
        // A file that fails stays refused for ever if resumed: the next run starts from 0.
        unlink(spec.Path.c_str());
        Log("%s refused (%s), deleted", spec.Path.c_str(),
            verified == VerifyResult::kNotNewer       ? "not newer than the running version"
            : verified == VerifyResult::kNoSignature  ? "no signature"
            : verified == VerifyResult::kBadSignature ? "bad signature"
                                                      : "hash failed");
        return DownloadResult::kRefused;
    }
    Log("%s verified, version %s", spec.Path.c_str(), version.c_str());
    return DownloadResult::kComplete;
}

}  // namespace upgrader
