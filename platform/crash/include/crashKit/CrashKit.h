// The crash kit: fault handlers that leave a report of the fault in the program's root folder and
// a picture of the screen taken by a separate capture program, then let the fault end the process
// as it would have without them.
//
// Install sets handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate stack and
// a terminate handler (an uncaught C++ exception is noted, then aborts). On the first fault of the
// process the recorder writes ERRORLOG.TXT (text) and CRASH.DMP (binary, see CRASH_DMP.md beside
// this kit) into the root folder, starts the capture program as
//   CaptureProgram RootFolder/dump.tmp
// and waits for it a bounded time; then the signal is raised again with its default action, so
// the exit status shows it. A fault on another thread while a report is made sleeps until the
// process ends.
//
// Everything the handler needs is prepared by Install and NoteLoadedObjects: the handler itself
// uses only async-signal-safe calls (no allocation, no stdio, no locks, no throw).
#pragma once

#include <signal.h>

#include <string>

namespace crashKit {

// How long the recorder waits for the capture program: well above its time from start to file at
// 1920 x 1080 (about 0.6 s on a loaded build machine, most of it the X server's copy of the
// screen; see bench/screen_capture), so that the picture is taken while the faulting program's
// windows are still on the screen, and short enough that a capture that hangs never keeps a
// crashed process alive for long. A capture still running then is left to finish on its own.
inline constexpr int kCaptureWaitMs = 5000;

struct SCrashSettings {
    // Folder of ERRORLOG.TXT, CRASH.DMP and dump.tmp; empty: no files.
    std::string RootFolder;
    // The capture program started with RootFolder + "/dump.tmp"; empty: none.
    std::string CaptureProgram;
    int CaptureWaitMs = kCaptureWaitMs;
};

// Installs the handlers and prepares the paths, the capture program's argument vector and
// environment (a copy of the environment now) and the list of loaded objects. Call it first, before
// any thread is started; a second call changes nothing and returns false.
bool Install(const SCrashSettings& settings);

// Collects the loaded objects and their build ids again: call it after loading a module.
void NoteLoadedObjects();

// The recorder, as the handlers call it: on the first call of the process it writes the report of
// the fault, starts the capture program and waits for it. 1 when the capture program was started,
// else 0 (also on every later call, which does nothing).
int CrashRecorder(int signal, const siginfo_t* info, const void* context);

// True once the recorder has been entered.
bool CrashRecorded();

}  // namespace crashKit
