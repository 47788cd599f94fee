// The trace of an unreachable address: traceroute, started without a shell, its output appended
// to the board block by block as it comes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace netcheck {

class StopSignal;

enum class ECapture {
    kOk,           // the tracer ended; its output is in the log
    kPipeFailed,   // no pipe: nothing was started
    kSpawnFailed,  // the tracer could not be started
    kTimeLimit,    // ended by the time limit (a line in the log says so)
    kCapped,       // ended at the output cap (a line in the log says so)
    kStopped,      // ended because the check stopped
};

struct SCaptureOptions {
    std::string Program = "traceroute";  // found through PATH
    int TimeLimitSeconds = 300;
    size_t OutputCap = size_t{1} << 20;
    // Called with the tracer's process id once it runs (tests watch it).
    std::function<void(pid_t)> Started;
};

// The line appended when the trace ends by its time limit or by the output cap.
std::string TimeLimitLine(int seconds);
std::string OutputCapLine(size_t cap);

// Runs Program with the arguments "--" and address: standard input /dev/null, standard output and
// error on one pipe, no other descriptor inherited, in a process group of its own. Reads the pipe
// in blocks of up to 4096 bytes and appends each to the log under the board lock, until the output
// ends and the tracer exited, the time limit passes, the cap is reached or stop is set. The whole
// group is killed and the tracer reaped before it returns.
ECapture RunCapture(const std::string& address,
                    const std::string& logPath,
                    const StopSignal& stop,
                    const SCaptureOptions& options);

}  // namespace netcheck
