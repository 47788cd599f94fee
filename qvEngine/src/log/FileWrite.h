// Small helpers of the log files.
#pragma once

#include <cstddef>
#include <string>

#include "qvEngine/WriteAll.h"

namespace qvEngine {

// Writes one time-stamped line "HH:MM:SS: " + marker + text + LF to fd with a single write().
// text is already clean (see LogText.h).
bool WriteLogLine(int fd, const char* marker, const char* text, size_t len);

}  // namespace qvEngine
