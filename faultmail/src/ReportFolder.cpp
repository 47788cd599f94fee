#include "ReportFolder.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "screenImage/ScreenImage.h"

namespace faultmail {
namespace {

// Empties the folder open at fd (which this call closes), never following a link.
bool EmptyFolderAt(int fd) {
    DIR* folder = fdopendir(fd);
    if (folder == nullptr) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat info {};
        if (fstatat(dirfd(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int child = openat(dirfd(folder), name.c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = child >= 0 && EmptyFolderAt(child) && ok;
            ok = unlinkat(dirfd(folder), name.c_str(), AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = unlinkat(dirfd(folder), name.c_str(), 0) == 0 && ok;
        }
    }
    closedir(folder);
    return ok;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct ArchiveDeleter {
    void operator()(archive* handle) const { archive_write_free(handle); }
};
struct EntryDeleter {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

class ZipWriter {
public:
    bool Open(const std::string& path) {
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            return false;
        }
        zip_.reset(archive_write_new());
        return zip_ && archive_write_set_format_zip(zip_.get()) == ARCHIVE_OK &&
               archive_write_zip_set_compression_deflate(zip_.get()) == ARCHIVE_OK &&
               archive_write_open_fd(zip_.get(), fd_) == ARCHIVE_OK;
    }

    // Adds the regular file open at fd under name; the descriptor stays the caller's.
    bool AddFile(int fd, const std::string& name) {
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            return false;
        }
        std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
        archive_entry_set_pathname_utf8(entry.get(), name.c_str());
        archive_entry_set_size(entry.get(), info.st_size);
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0600);
        archive_entry_set_mtime(entry.get(), info.st_mtime, 0);
        if (archive_write_header(zip_.get(), entry.get()) != ARCHIVE_OK) {
            return false;
        }
        char buffer[64 * 1024];
        int64_t left = info.st_size;
        while (left > 0) {
            const ssize_t got = read(fd, buffer, sizeof(buffer));
            if (got <= 0) {
                return false;
            }
            if (archive_write_data(zip_.get(), buffer, static_cast<size_t>(got)) != got) {
                return false;
            }
            left -= got;
        }
        return archive_write_finish_entry(zip_.get()) == ARCHIVE_OK;
    }

    bool AddPath(const std::string& path, const std::string& name) {
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const bool added = AddFile(fd, name);
        close(fd);
        return added;
    }

    // Adds the regular files below the folder open at fd as prefix + "/" + their path; links and
    // other kinds are left out. The descriptor is closed here.
    bool AddFolder(int fd, const std::string& prefix, std::vector<std::string>& names) {
        DIR* folder = fdopendir(fd);
        if (folder == nullptr) {
            close(fd);
            return false;
        }
        std::vector<std::string> children;
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                children.push_back(name);
            }
        }
        std::sort(children.begin(), children.end());
        bool ok = true;
        for (const std::string& name : children) {
            struct stat info {};
            if (fstatat(dirfd(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            const std::string inside = prefix + "/" + name;
            if (S_ISDIR(info.st_mode)) {
                const int child = openat(dirfd(folder), name.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                ok = child >= 0 && AddFolder(child, inside, names) && ok;
            } else if (S_ISREG(info.st_mode)) {
                const int file = openat(dirfd(folder), name.c_str(),
                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (file < 0) {
                    continue;  // a log the user cannot read is left out, not the whole report
                }
                const bool added = AddFile(file, inside);
                close(file);
                ok = added && ok;
                if (added) {
                    names.push_back(inside);
                }
            }
        }
        closedir(folder);
        return ok;
    }

    bool Close() {
        bool ok = true;
        if (zip_) {
            ok = archive_write_close(zip_.get()) == ARCHIVE_OK;
            zip_.reset();
        }
        if (fd_ >= 0) {
            ok = close(fd_) == 0 && ok;
            fd_ = -1;
        }
        return ok;
    }

    ~ZipWriter() { Close(); }

private:
    int fd_ = -1;
    std::unique_ptr<archive, ArchiveDeleter> zip_;
};

}  // namespace

bool RemoveTree(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(info.st_mode)) {
        return unlink(path.c_str()) == 0;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    EmptyFolderAt(fd);
    return rmdir(path.c_str()) == 0;
}

bool MakeFreshFolder(const std::string& path) {
    return RemoveTree(path) && mkdir(path.c_str(), 0700) == 0;
}

std::string ArchivePath(const ReportFiles& files) {
    return files.DataFolder + "/" + files.ArchiveName;
}

PackOutcome PackReport(const ReportFiles& files) {
    PackOutcome outcome;
    const std::string archivePath = ArchivePath(files);
    unlink(archivePath.c_str());

    struct Part {
        std::string Path;
        std::string Name;
    };
    std::vector<Part> parts;
    const std::string logFolder = files.DataFolder + "/log";
    struct stat info {};
    const bool hasLog = lstat(logFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (IsRegularFile(files.DataFolder + "/CRASH.DMP")) {
        parts.push_back({files.DataFolder + "/CRASH.DMP", "CRASH.DMP"});
    }
    const std::string screenJpg = files.TempFolder + "/screen.jpg";
    const std::string dumpJpg = files.TempFolder + "/dump.jpg";
    if (IsRegularFile(files.TempFolder + "/screen.tmp") &&
        screenImage::InvertFileBytes(files.TempFolder + "/screen.tmp", screenJpg)) {
        parts.push_back({screenJpg, "screen.jpg"});
    }
    if (IsRegularFile(files.DataFolder + "/dump.tmp")) {
        if (screenImage::InvertFileBytes(files.DataFolder + "/dump.tmp", dumpJpg)) {
            parts.push_back({dumpJpg, "dump.jpg"});
        }
    } else if (IsRegularFile(files.DataFolder + "/dump.jpg")) {
        parts.push_back({files.DataFolder + "/dump.jpg", "dump.jpg"});
    }
    if (!hasLog && parts.empty()) {
        return outcome;
    }

    ZipWriter zip;
    bool ok = zip.Open(archivePath);
    if (ok && hasLog) {
        const int fd = open(logFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ok = fd >= 0 && zip.AddFolder(fd, "log", outcome.Entries);
    }
    for (const Part& part : parts) {
        if (!ok) {
            break;
        }
        ok = zip.AddPath(part.Path, part.Name);
        if (ok) {
            outcome.Entries.push_back(part.Name);
        }
    }
    ok = zip.Close() && ok;
    unlink(screenJpg.c_str());
    unlink(dumpJpg.c_str());
    if (!ok) {
        unlink(archivePath.c_str());
        outcome.Result = PackResult::kFailed;
        outcome.Error = "cannot write " + archivePath;
        return outcome;
    }
    outcome.Result = PackResult::kPacked;
    return outcome;
}

}  // namespace faultmail
