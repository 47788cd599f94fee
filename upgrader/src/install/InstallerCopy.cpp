#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "upgrader/DataFolder.h"
#include "upgrader/Download.h"
#include "upgrader/Install.h"
#include "upgrader/Log.h"

namespace upgrader {
namespace {

bool IsPrivateCopyFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

std::string CopyName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads source to its end into check and copy; the bytes read, or -1 on a failure (*result says
// which).
int64_t Pump(int source, int copy, int64_t limit, SignedFileCheck& check, CopyResult* result) {
    int64_t total = 0;
    const int64_t read = FeedFile(source, check, [&](const char* data, size_t size) {
        total += static_cast<int64_t>(size);
        if (total > limit) {
            *result = CopyResult::kTooLarge;
            return false;
        }
        if (!WriteAll(copy, data, size)) {
            *result = CopyResult::kWriteFailed;
            return false;
        }
        return true;
    });
    if (read < 0 && *result == CopyResult::kOk) {
        *result = CopyResult::kNoInstaller;
    }
    return read;
}

}  // namespace

const char* CopyResultName(CopyResult result) {
    switch (result) {
        case CopyResult::kOk:
            return "verified";
        case CopyResult::kNoInstaller:
            return "no installer";
        case CopyResult::kNoFolder:
            return "no private folder";
        case CopyResult::kWriteFailed:
            return "copy failed";
        case CopyResult::kTooLarge:
            return "too large";
        case CopyResult::kRefused:
            return "signature refused";
    }
    return "?";
}

CopyResult CopyVerifiedInstaller(const InstallSetup& setup, std::string* copyPath) {
    copyPath->clear();
    if (setup.Key == nullptr) {
        return CopyResult::kRefused;
    }
    const int source = open(setup.InstallerPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat info {};
    if (source < 0 || fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (source >= 0) {
            close(source);
        }
        return CopyResult::kNoInstaller;
    }
    if (!MakePrivateFolders(setup.CopyFolder) || !IsPrivateCopyFolder(setup.CopyFolder)) {
        close(source);
        return CopyResult::kNoFolder;
    }
    const std::string path = setup.CopyFolder + "/" + CopyName(setup.InstallerPath);
    unlink(path.c_str());  // an earlier copy
    const int copy = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
    if (copy < 0 || fchmod(copy, 0700) != 0) {
        if (copy >= 0) {
            close(copy);
        }
        close(source);
        unlink(path.c_str());
        return CopyResult::kWriteFailed;
    }
    SignedFileCheck check(SignedKind::kInstaller);
    CopyResult result = CopyResult::kOk;
    const int64_t total =
        Pump(source, copy, setup.InstallerCap + static_cast<int64_t>(kTrailerSize), check, &result);
    close(source);
    std::string version;
    if (result == CopyResult::kOk &&
        check.Finish(*setup.Key, setup.RunningVersion, &version) != VerifyResult::kOk) {
        result = CopyResult::kRefused;
    }
    // Verified: the content is what was hashed, all the bytes read but the trailer.
    if (result == CopyResult::kOk &&
        (ftruncate(copy, total - static_cast<int64_t>(kTrailerSize)) != 0 || fsync(copy) != 0)) {
        result = CopyResult::kWriteFailed;
    }
    if (close(copy) != 0 && result == CopyResult::kOk) {
        result = CopyResult::kWriteFailed;
    }
    if (result != CopyResult::kOk) {
        unlink(path.c_str());
        if (result == CopyResult::kRefused) {
            // As after a download that does not verify: the next run fetches it anew.
            unlink(setup.InstallerPath.c_str());
        }
        return result;
    }
    Log("installer %s verified and copied", version.c_str());
    *copyPath = path;
    return CopyResult::kOk;
}

}  // namespace upgrader
