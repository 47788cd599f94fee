#include "hostLib/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "qvEngine/PrivateFiles.h"
#include "qvEngine/WriteAll.h"

namespace hostLib {

bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned mode) {
    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        qvEngine::MakePrivateFolders(target.parent_path().string());
    }
    std::string tmp = path + ".tmpXXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        return false;
    }
    bool ok = fchmod(fd, static_cast<mode_t>(mode)) == 0 &&
              qvEngine::WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(tmp.c_str(), path.c_str()) == 0) {
        return true;
    }
    unlink(tmp.c_str());
    return false;
}

bool ReadWholeFile(const std::string& path, std::string& text, size_t maxBytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ReadWholeDescriptor(fd, text, maxBytes);
    close(fd);
    return ok;
}

bool ReadWholeDescriptor(int fd, std::string& text, size_t maxBytes) {
    std::string out;
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || out.size() + static_cast<size_t>(n) > maxBytes) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    if (ok) {
        text.swap(out);
    }
    return ok;
}

}  // namespace hostLib
