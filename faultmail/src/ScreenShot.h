// The screen at the report's start: the capture program beside this one (ScreenCapture, which the
// client's crash recorder starts as well) writes the complemented JPEG.
#pragma once

#include <string>

namespace faultmail {

// Runs program with target as its one argument (no shell) and waits for it, at most waitMs
// milliseconds before it is killed. True when it ended with status 0.
bool RunCapture(const std::string& program, const std::string& target, int waitMs = 20000);

}  // namespace faultmail
