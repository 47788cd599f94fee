#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "upgrader/Install.h"
#include "upgrader/Log.h"

extern char** environ;

namespace upgrader {
namespace {

constexpr int kBusyRetries = 50;  // a copy just closed may still be open in a child being started

}  // namespace

bool StartInstaller(const std::string& program, pid_t* pid) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        return false;
    }
    // Its own session, with the signals as a new program expects them.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string path = program;
    char* const argv[] = {path.data(), nullptr};
    pid_t child = -1;
    int error = 0;
    for (int attempt = 0; attempt < kBusyRetries; ++attempt) {
        error = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv, environ);
        if (error != ETXTBSY) {
            break;
        }
        usleep(10000);
    }
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        Log("the installer could not be started (errno %d)", error);
        return false;
    }
    if (pid != nullptr) {
        *pid = child;
    }
    return true;
}

InstallOutcome InstallUpdate(const InstallSetup& setup, pid_t* installer) {
    const HeldProcess client = FindClientProcess(setup.RuntimeDir);
    if (client.Held()) {
        const CloseResult closed =
            CloseClient(client, setup.RuntimeDir, setup.CloseWait, setup.KillWait);
        Log("client: %s (process %d)", CloseResultName(closed), static_cast<int>(client.Pid()));
        if (closed == CloseResult::kNoWindow || closed == CloseResult::kNotEnded) {
            return InstallOutcome::kNotInstalled;
        }
    }
    std::string copy;
    const CopyResult copied = CopyVerifiedInstaller(setup, &copy);
    if (copied != CopyResult::kOk) {
        Log("installer not started: %s", CopyResultName(copied));
        return InstallOutcome::kNotInstalled;
    }
    if (!StartInstaller(copy, installer)) {
        return InstallOutcome::kNotInstalled;
    }
    Log("installer started");
    return InstallOutcome::kStarted;
}

}  // namespace upgrader
