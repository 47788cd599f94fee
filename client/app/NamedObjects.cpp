#include "NamedObjects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "qvEngine/Log.h"

namespace client {
namespace {

bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

std::string LockPath(const std::string& name) {
    const std::string folder = RuntimeDir();
    return folder.empty() ? std::string() : folder + "/" + name + ".lock";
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

bool PeerIsOwnUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == getuid();
}

}  // namespace

std::string RuntimeDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return runtime;
    }
    const std::string folder = "/tmp/morvenia-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    if (!IsPrivateFolder(folder)) {
        qvEngine::CLog::instance()->Report("[Client ] [运行目录不安全: %s]", folder.c_str());
        return std::string();
    }
    return folder;
}

std::string ClientSocketPath(int pid) {
    const std::string folder = RuntimeDir();
    return folder.empty() ? std::string()
                          : folder + "/" + kClientLockName + "." + std::to_string(pid) + ".sock";
}

std::string UpgraderSocketPath() {
    const std::string folder = RuntimeDir();
    return folder.empty() ? std::string() : folder + "/" + kUpgraderLockName + ".sock";
}

CNamedLock::~CNamedLock() {
    Release();
}

bool CNamedLock::HoldShared(const std::string& name) {
    Release();
    const std::string path = LockPath(name);
    if (path.empty()) {
        return false;
    }
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        return false;
    }
    if (flock(fd_, LOCK_SH) != 0) {
        Release();
        return false;
    }
    return true;
}

void CNamedLock::Release() {
    if (fd_ >= 0) {
        close(fd_);  // closing drops the lock
        fd_ = -1;
    }
}

bool IsLockedExclusively(const std::string& name) {
    const std::string path = LockPath(name);
    if (path.empty()) {
        return false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;  // never created: nobody holds it
    }
    const bool locked = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return locked;
}

bool SendLocalMessage(const std::string& path, const std::string& message) {
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool sent = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        PeerIsOwnUser(fd)) {
        const std::string line = message + "\n";
        sent =
            send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    }
    close(fd);
    return sent;
}

CLocalListener::~CLocalListener() {
    Stop();
}

bool CLocalListener::Listen(const std::string& path, Handler handler) {
    Stop();
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        return false;
    }
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        return false;
    }
    unlink(path.c_str());  // a socket file left by a process of this pid that died
    const mode_t previous = umask(077);
    const bool bound = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    umask(previous);
    if (!bound || listen(fd_, 8) != 0) {
        Stop();
        return false;
    }
    path_ = path;
    handler_ = std::move(handler);
    watch_ =
        qvEngine::MainLoop().AddWatch(fd_, qvEngine::EventLoop::kWatchRead,
                                      qvEngine::SFdWatchHandlers{[this] { Accept(); }, {}, {}});
    return watch_ != 0;
}

void CLocalListener::Stop() {
    if (watch_ != 0) {
        qvEngine::MainLoop().RemoveWatch(watch_);
        watch_ = 0;
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!path_.empty()) {
        unlink(path_.c_str());
        path_.clear();
    }
}

void CLocalListener::Accept() {
    const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
        return;
    }
    if (!PeerIsOwnUser(peer)) {
        qvEngine::CLog::instance()->Report("[Client ] [拒绝其他用户的本地连接]");
        close(peer);
        return;
    }
    // A peer writes one short line and closes; a short receive time-out keeps a silent peer from
    // holding the main thread.
    timeval wait{0, 200000};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    char buffer[64];
    std::string message;
    while (message.size() < sizeof(buffer)) {
        const ssize_t got = recv(peer, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            break;
        }
        message.append(buffer, static_cast<size_t>(got));
        if (message.find('\n') != std::string::npos) {
            break;
        }
    }
    close(peer);
    const size_t end = message.find('\n');
    if (end != std::string::npos) {
        message.resize(end);
    }
    if (handler_) {
        handler_(message);
    }
}

}  // namespace client
