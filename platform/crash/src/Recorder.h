// The recorder's two steps, for the fault handler: taking the first-time flag, then the report.
#pragma once

#include <signal.h>

namespace crashKit {

// Clears the first-time flag with one exchange: true for the one caller that found it set.
bool TakeFirstTime();

// Writes the report and runs the capture program: 1 when the program was started.
int RecordFault(int signal, const siginfo_t* info, const void* context);

}  // namespace crashKit
