#include "qvEngine/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qvEngine {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives the folder just made exactly kFolderMode, through a descriptor of that very folder, so
// that a link put in its place meanwhile is not followed.
void SetFolderMode(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        fchmod(fd, kFolderMode);
        close(fd);
    }
}

}  // namespace

bool MakePrivateFolders(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // Each prefix that ends before a '/', then the whole path.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string prefix = folder.substr(0, end);
        if (!prefix.empty() && prefix.back() != '/') {
            if (mkdir(prefix.c_str(), kFolderMode) == 0) {
                SetFolderMode(prefix);
            } else if (errno != EEXIST && !IsFolder(prefix)) {
                return false;
            }
        }
        if (end == std::string::npos) {
            break;
        }
    }
    return IsFolder(folder);
}

int OpenPrivateFile(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        (st.st_mode & 07777) != kFileMode) {
        fchmod(fd, kFileMode);
    }
    return fd;
}

}  // namespace qvEngine
