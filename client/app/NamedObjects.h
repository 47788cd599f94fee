// The named objects the client shares with the other clients and the upgrader of the same user:
//   "Morvenia_Varnix2"        a lock file every client holds shared until its exit;
//   "Morvenia_Varnix2_update" the upgrader's lock file (held exclusively while it runs);
//   local sockets             each client listens on "Morvenia_Varnix2.<pid>.sock", the upgrader
//                             on "Morvenia_Varnix2_update.sock"; a message is one line of text
//                             ("close", "script-updated"), and only peers of the same uid are
//                             heard.
// Everything lies in the user's runtime folder: $XDG_RUNTIME_DIR, or when it is unset a folder
// /tmp/morvenia-<uid> of mode 0700 that must belong to the user. The calls themselves are
// procKit's, which the upgrader shares; this layer adds the main loop and the log.
#pragma once

#include <functional>
#include <string>

#include "procKit/NamedObjects.h"
#include "qvEngine/EventLoop.h"

namespace client {

inline constexpr const char kClientLockName[] = "Morvenia_Varnix2";
inline constexpr const char kUpgraderLockName[] = "Morvenia_Varnix2_update";
inline constexpr const char kCloseMessage[] = "close";
inline constexpr const char kScriptUpdatedMessage[] = "script-updated";

// The runtime folder without a trailing '/'; empty when no safe folder is available.
std::string RuntimeDir();
std::string ClientSocketPath(int pid);
std::string UpgraderSocketPath();

// A lock file held shared (the client's marker) or tested.
class CNamedLock {
public:
    CNamedLock() = default;
    ~CNamedLock();
    CNamedLock(const CNamedLock&) = delete;
    CNamedLock& operator=(const CNamedLock&) = delete;

    // Takes the named lock shared; false when the file cannot be opened.
    bool HoldShared(const std::string& name);
    void Release();
    bool Held() const { return lock_.Held(); }

private:
    procKit::NamedLock lock_;
};

// True when some process holds the named lock exclusively (the upgrader's guard).
bool IsLockedExclusively(const std::string& name);

// Sends one message to the socket at path; the listener must run under this user's uid. False
// when nobody listens there or the listener is another user's.
bool SendLocalMessage(const std::string& path, const std::string& message);

// This process's socket: accepts peers of its own uid on the main loop and hands each message to
// the handler. Refused peers and unknown texts are logged by the caller's handler or here.
class CLocalListener {
public:
    using Handler = std::function<void(const std::string& message)>;

    CLocalListener() = default;
    ~CLocalListener();
    CLocalListener(const CLocalListener&) = delete;
    CLocalListener& operator=(const CLocalListener&) = delete;

    bool Listen(const std::string& path, Handler handler);
    void Stop();

private:
    void Accept();

    int fd_ = -1;
    qvEngine::EventLoop::WatchId watch_ = 0;
    std::string path_;
    Handler handler_;
};

}  // namespace client
