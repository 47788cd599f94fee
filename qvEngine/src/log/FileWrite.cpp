#include "FileWrite.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "LogText.h"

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

bool WriteLogLine(int fd, const char* marker, const char* text, size_t len) {
    char line[kLogLineBuffer];
    size_t n = WriteTimeStamp(line);
    const size_t marker_len = std::strlen(marker);
    std::memcpy(line + n, marker, marker_len);
    n += marker_len;
    std::memcpy(line + n, text, len);
    n += len;
    line[n++] = '\n';
    return WriteAll(fd, line, n);
}

}  // namespace qvEngine
