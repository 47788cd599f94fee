#include "SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace crashKit {

long RawWrite(int fd, const void* data, size_t size) {
    return syscall(SYS_write, fd, data, size);
}

int CreateCrashFile(const char* path) {
    // Not truncated before it is known to be a plain file of its own: O_NONBLOCK keeps a FIFO
    // from blocking the open.
    const int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        return -1;
    }
    struct stat facts;
    if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_nlink != 1 ||
        ftruncate(fd, 0) != 0 || fchmod(fd, 0600) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void SafeFile::Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        if (used_ == sizeof(buffer_)) {
            Flush();
        }
        const size_t part = size < sizeof(buffer_) - used_ ? size : sizeof(buffer_) - used_;
        std::memcpy(buffer_ + used_, p, part);
        used_ += part;
        p += part;
        size -= part;
        offset_ += part;
    }
}

void SafeFile::Text(const char* text) {
    Bytes(text, std::strlen(text));
}

void SafeFile::Hex(uint64_t value, int digits) {
    char text[18];
    int n = 0;
    do {
        text[n++] = "0123456789abcdef"[value & 15u];
        value >>= 4;
    } while (value != 0 || n < digits);
    Text("0x");
    while (n > 0) {
        Char(text[--n]);
    }
}

void SafeFile::Dec(int64_t value) {
    char text[20];
    int n = 0;
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        text[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        Char('-');
    }
    while (n > 0) {
        Char(text[--n]);
    }
}

uint64_t SafeFile::CopyMemory(uintptr_t address, size_t size) {
    Flush();
    uint64_t copied = 0;
    while (fd_ >= 0 && size > 0) {
        // One page at a time: a page that is gone stops the copy at its start.
        const size_t toPage = 4096 - (address & 4095u);
        const size_t part = size < toPage ? size : toPage;
        const long put = RawWrite(fd_, reinterpret_cast<const void*>(address), part);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;
        }
        address += static_cast<size_t>(put);
        size -= static_cast<size_t>(put);
        copied += static_cast<uint64_t>(put);
    }
    offset_ += copied;
    return copied;
}

void SafeFile::PatchU64(uint64_t at, uint64_t value) {
    Flush();
    if (fd_ < 0 || lseek(fd_, static_cast<off_t>(at), SEEK_SET) < 0) {
        return;
    }
    RawWrite(fd_, &value, sizeof(value));
    lseek(fd_, static_cast<off_t>(offset_), SEEK_SET);
}

void SafeFile::Flush() {
    size_t done = 0;
    while (fd_ >= 0 && done < used_) {
        const long put = RawWrite(fd_, buffer_ + done, used_ - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;
        }
        done += static_cast<size_t>(put);
    }
    used_ = 0;
}

void SafeFile::Close() {
    if (fd_ >= 0) {
        Flush();
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace crashKit
