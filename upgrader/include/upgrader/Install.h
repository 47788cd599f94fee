// Installing a downloaded update: the running client is asked to close (and killed when it does
// not), the installer is copied into a private folder while its signature is checked, and only
// that copy, once verified, is started as the user: with posix_spawn and an argument vector, never
// through a shell, in a session of its own. Nothing asks for more rights than the user's.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "upgrader/ClientProcess.h"
#include "upgrader/InstallOutcome.h"
#include "upgrader/Signature.h"

namespace upgrader {

// The folder of the copies under the data folder.
inline constexpr char kInstallFolder[] = "install";

struct InstallSetup {
    std::string InstallerPath;  // the download, verified when it completed
    std::string CopyFolder;     // made with mode 0700 where missing; must be private to the user
    const PublicKey* Key = nullptr;
    std::string RunningVersion;  // the signed version must be newer
    int64_t InstallerCap = 0;    // the largest content accepted
    std::string RuntimeDir;      // where the clients' sockets are
    std::chrono::milliseconds CloseWait = kCloseWait;
    std::chrono::milliseconds KillWait = kKillWait;
};

enum class CopyResult {
    kOk,
    kNoInstaller,  // missing, not a regular file, or unreadable
    kNoFolder,     // the copy's folder is missing, a link, another user's, or open to others
    kWriteFailed,  // the copy could not be made
    kTooLarge,     // more than the cap
    kRefused,      // the bytes read do not verify: the copy and the download are deleted
};

const char* CopyResultName(CopyResult result);

// Reads the installer once, feeding every byte to the signature check and writing it to the copy
// (the installer's file name in setup.CopyFolder, mode 0700, made anew); once the check passes the
// trailer is cut off the copy, whose path goes to *copyPath.
CopyResult CopyVerifiedInstaller(const InstallSetup& setup, std::string* copyPath);

// Starts program as this user: no arguments, this environment, a session of its own. Its process
// id goes to *pid (the caller's child until this process ends).
bool StartInstaller(const std::string& program, pid_t* pid = nullptr);

// The whole installation: close the client, copy and verify, start the copy.
InstallOutcome InstallUpdate(const InstallSetup& setup, pid_t* installer = nullptr);

}  // namespace upgrader
