// Named objects shared by the programs of one user, without any event loop or log: the client, the
// upgrader and the companion programs use them alike.
//   lock files   "<runtime>/<name>.lock", taken with flock(): shared by every client, exclusive by
//                the upgrader;
//   local sockets "<runtime>/<name>.sock" (a stream socket of mode 0600); a message is one line of
//                text, and a listener hears only peers of its own uid.
// The runtime folder is $XDG_RUNTIME_DIR, or when it is unset /tmp/morvenia-<uid>, made with mode
// 0700, which must be a folder of the user's own that nobody else can enter.
#pragma once

#include <string>

namespace procKit {

enum class LocalResult {
    kOk,
    kNoFolder,     // no safe runtime folder
    kNoPeer,       // nobody listens there (or no peer was waiting)
    kForeignPeer,  // the other side runs under another uid
    kSystemError,  // a call failed; errno tells why
};

// The runtime folder without a trailing '/'; empty when no safe folder is available.
std::string RuntimeDir();
std::string LockPath(const std::string& name);
std::string SocketPath(const std::string& name);

// A lock file held until Release() or destruction.
class NamedLock {
public:
    NamedLock() = default;
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Takes the lock shared, waiting for an exclusive holder; false when the file cannot be opened.
    bool HoldShared(const std::string& name);
    // Takes the lock exclusively without waiting; false when anybody holds it or it cannot be
    // opened.
    bool TryHoldExclusive(const std::string& name);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    bool Hold(const std::string& name, int operation);

    int fd_ = -1;
};

// True when some process holds the named lock exclusively.
bool IsLockedExclusively(const std::string& name);
// True when some process holds the named lock at all (shared or exclusive). Never waits.
bool IsLockHeld(const std::string& name);

// Sends one line to the socket at path; the listener must run under this user's uid.
LocalResult SendLocalMessage(const std::string& path, const std::string& message);
// The same, when the listener must also be the process peerPid (kForeignPeer otherwise).
LocalResult SendLocalMessage(const std::string& path, const std::string& message, int peerPid);

// A listening socket of this process: non-blocking, close-on-exec, the socket file of mode 0600
// (a file left at path by a dead process is replaced). Returns the descriptor, or -1.
int OpenLocalListener(const std::string& path);

// Takes one waiting peer from a listener and reads its line (at most 64 bytes, 200 ms for a silent
// peer), without the line end. A peer of another uid is refused unread (kForeignPeer).
LocalResult ReadLocalMessage(int listenerFd, std::string* message);

}  // namespace procKit
