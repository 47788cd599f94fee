#include "PrivateNetwork.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ErrnoText.h"

namespace qvsim {
namespace {

using errno_text::ErrnoText;

bool WriteProcFile(const std::string& path, const std::string& text, std::string* error) {
    std::ofstream out(path);
    out << text;
    out.flush();
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool BringLoopbackUp(std::string* error) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = ErrnoText("socket");
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool done = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    done = done && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (!done) {
        *error = ErrnoText("bringing up the loopback device");
    }
    close(fd);
    return done;
}

}  // namespace

bool EnterPrivateNetwork(std::string* error) {
    std::error_code ec;
    const auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task", ec),
                                       std::filesystem::directory_iterator());
    if (ec || threads != 1) {
        *error = "a process enters its own network namespace before it starts any thread (" +
                 std::to_string(threads) + " threads run)";
        return false;
    }
    const std::string help =
        " (a private network namespace needs root, or unprivileged user namespaces)";
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNET) != 0) {
            *error = ErrnoText("unshare(CLONE_NEWNET)") + help;
            return false;
        }
    } else {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            *error = ErrnoText("unshare(CLONE_NEWUSER | CLONE_NEWNET)") + help;
            return false;
        }
        if (!WriteProcFile("/proc/self/setgroups", "deny", error) ||
            !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1", error) ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1", error)) {
            return false;
        }
    }
    return BringLoopbackUp(error);
}

}  // namespace qvsim
