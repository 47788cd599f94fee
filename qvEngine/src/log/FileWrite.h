// Small helpers of the log files.
#pragma once

#include <cstddef>
#include <string>

namespace qvEngine {

// Writes all of data, retrying short writes and interruptions. False on any other failure.
bool WriteAll(int fd, const char* data, size_t size);
// Creates folder and its missing parents. False when it does not exist afterwards.
bool EnsureFolder(const std::string& folder);
// "HH:MM:SS: " of the log clock now, the head of every time-stamped line.
std::string LineTimeStamp();

}  // namespace qvEngine
