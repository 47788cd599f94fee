#include "NamedObjects.h"

#include <unistd.h>

#include "procKit/NamedObjects.h"
#include "qvEngine/Log.h"

namespace client {

std::string RuntimeDir() {
    std::string folder = procKit::RuntimeDir();
    if (folder.empty()) {
        qvEngine::CLog::instance()->Report("[Client ] [运行目录不安全: /tmp/morvenia-%u]",
                                           static_cast<unsigned>(getuid()));
    }
    return folder;
}

std::string ClientSocketPath(int pid) {
    return RuntimeDir().empty()
               ? std::string()
               : procKit::SocketPath(std::string(kClientLockName) + "." + std::to_string(pid));
}

std::string UpgraderSocketPath() {
    return RuntimeDir().empty() ? std::string() : procKit::SocketPath(kUpgraderLockName);
}

CNamedLock::~CNamedLock() {
    Release();
}

bool CNamedLock::HoldShared(const std::string& name) {
    return lock_.HoldShared(name);
}

void CNamedLock::Release() {
    lock_.Release();
}

bool IsLockedExclusively(const std::string& name) {
    return procKit::IsLockedExclusively(name);
}

bool SendLocalMessage(const std::string& path, const std::string& message) {
    return procKit::SendLocalMessage(path, message) == procKit::LocalResult::kOk;
}

CLocalListener::~CLocalListener() {
    Stop();
}

bool CLocalListener::Listen(const std::string& path, Handler handler) {
    Stop();
    fd_ = procKit::OpenLocalListener(path);
    if (fd_ < 0) {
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
    std::string message;
    const procKit::LocalResult result = procKit::ReadLocalMessage(fd_, &message);
    if (result == procKit::LocalResult::kForeignPeer) {
        qvEngine::CLog::instance()->Report("[Client ] [拒绝其他用户的本地连接]");
        return;
    }
    if (result == procKit::LocalResult::kOk && handler_) {
        handler_(message);
    }
}

}  // namespace client
