// Writing a whole buffer to a file descriptor.
#pragma once

#include <cstddef>

namespace qvEngine {

// Writes all of data, retrying short writes and interruptions. False on any other failure.
bool WriteAll(int fd, const char* data, size_t size);

}  // namespace qvEngine
