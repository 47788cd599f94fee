// The folder of the running program, from /proc/self/exe.
#pragma once

#include <string>

namespace qvEngine {

// The running program's folder without a trailing '/', or "." when it cannot be read.
std::string ProgramFolder();

}  // namespace qvEngine
