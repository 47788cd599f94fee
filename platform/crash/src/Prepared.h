// What the fault handler finds ready: paths, the capture program's argument vector and
// environment, the note of an uncaught exception. Filled by Install, read by the recorder.
#pragma once

#include <linux/limits.h>

#include <atomic>

namespace crashKit {

struct SPrepared {
    bool HasRoot = false;
    char ErrorLogPath[PATH_MAX] = {};
    char DumpPath[PATH_MAX] = {};
    char ImagePath[PATH_MAX] = {};
    char Program[PATH_MAX] = {};
    bool HasCapture = false;
    char CapturePath[PATH_MAX] = {};
    char* CaptureArgv[3] = {};
    char** Environment = nullptr;
    int CaptureWaitMs = 0;
    // Set by the terminate handler before it aborts: the uncaught exception's type and text.
    char Note[512] = {};
    std::atomic<bool> HasNote{false};
};

SPrepared& Prepared();

}  // namespace crashKit
