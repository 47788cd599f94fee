#include "procKit/NamedObjects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace procKit {
namespace {

bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when the peer runs under this user's uid and, for a peerPid above 0, is that process.
bool PeerIsOwnUser(int fd, int peerPid = 0) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == getuid() && (peerPid <= 0 || credentials.pid == peerPid);
}

std::string InRuntimeDir(const std::string& name, const char* suffix) {
    const std::string folder = RuntimeDir();
    return folder.empty() ? std::string() : folder + "/" + name + suffix;
}

}  // namespace

std::string RuntimeDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return runtime;
    }
    const std::string folder = "/tmp/morvenia-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    return IsPrivateFolder(folder) ? folder : std::string();
}

std::string LockPath(const std::string& name) {
    return InRuntimeDir(name, ".lock");
}

std::string SocketPath(const std::string& name) {
    return InRuntimeDir(name, ".sock");
}

NamedLock::~NamedLock() {
    Release();
}

bool NamedLock::Hold(const std::string& name, int operation) {
    Release();
    const std::string path = LockPath(name);
    if (path.empty()) {
        return false;
    }
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        return false;
    }
    if (flock(fd_, operation) != 0) {
        Release();
        return false;
    }
    return true;
}

bool NamedLock::HoldShared(const std::string& name) {
    return Hold(name, LOCK_SH);
}

bool NamedLock::TryHoldExclusive(const std::string& name) {
    return Hold(name, LOCK_EX | LOCK_NB);
}

void NamedLock::Release() {
    if (fd_ >= 0) {
        close(fd_);  // closing drops the lock
        fd_ = -1;
    }
}

namespace {

// Probes the lock with a non-blocking flock of the given kind: true when it is refused because
// somebody holds the lock.
bool ProbeRefused(const std::string& name, int operation) {
    const std::string path = LockPath(name);
    if (path.empty()) {
        return false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;  // never created: nobody holds it
    }
    const bool refused = flock(fd, operation | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return refused;
}

}  // namespace

bool IsLockedExclusively(const std::string& name) {
    return ProbeRefused(name, LOCK_SH);
}

bool IsLockHeld(const std::string& name) {
    return ProbeRefused(name, LOCK_EX);
}

LocalResult SendLocalMessage(const std::string& path, const std::string& message) {
    return SendLocalMessage(path, message, 0);
}

LocalResult SendLocalMessage(const std::string& path, const std::string& message, int peerPid) {
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        return LocalResult::kNoFolder;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return LocalResult::kSystemError;
    }
    LocalResult result = LocalResult::kNoPeer;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        if (!PeerIsOwnUser(fd, peerPid)) {
            result = LocalResult::kForeignPeer;
        } else {
            const std::string line = message + "\n";
            result = send(fd, line.data(), line.size(), MSG_NOSIGNAL) ==
                             static_cast<ssize_t>(line.size())
                         ? LocalResult::kOk
                         : LocalResult::kSystemError;
        }
    }
    close(fd);
    return result;
}

int OpenLocalListener(const std::string& path) {
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    unlink(path.c_str());  // a socket file left by a process that died
    const mode_t previous = umask(077);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    umask(previous);
    if (!bound || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

LocalResult ReadLocalMessage(int listenerFd, std::string* message) {
    message->clear();
    const int peer = accept4(listenerFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
        return LocalResult::kNoPeer;
    }
    if (!PeerIsOwnUser(peer)) {
        close(peer);
        return LocalResult::kForeignPeer;
    }
    // A peer writes one short line and closes; a short receive time-out keeps a silent peer from
    // holding the caller's thread.
    timeval wait{0, 200000};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    char buffer[64];
    while (message->size() < sizeof(buffer)) {
        const ssize_t got = recv(peer, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            break;
        }
        message->append(buffer, static_cast<size_t>(got));
        if (message->find('\n') != std::string::npos) {
            break;
        }
    }
    close(peer);
    const size_t end = message->find('\n');
    if (end != std::string::npos) {
        message->resize(end);
    }
    return LocalResult::kOk;
}

}  // namespace procKit
