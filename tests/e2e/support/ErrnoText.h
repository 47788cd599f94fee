// The text of a failed system call: what was tried, and errno's text.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace qvsim::errno_text {

inline std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace qvsim::errno_text
