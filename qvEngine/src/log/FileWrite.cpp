#include "FileWrite.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "LogClock.h"

namespace qvEngine {

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool EnsureFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

std::string LineTimeStamp() {
    const SLogTime t = LogClockNow();
    char head[48];
    const int n = std::snprintf(head, sizeof(head), "%02d:%02d:%02d: ", t.Hour, t.Minute, t.Second);
    return std::string(head, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace qvEngine
