#include "Board.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace netcheck {

namespace {

constexpr int kKeptLines = 7;
constexpr size_t kMaxCopyRead = 16 << 20;
constexpr size_t kMaxBoardHead = 1 << 20;

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

std::string DataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : (home == "/" ? "" : home) + "/.local/share";
}

// Makes every missing folder of path (0700); true when path is a folder afterwards.
bool MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads up to limit bytes of the file; false when it exists but cannot be read.
bool ReadHead(const std::string& path, size_t limit, std::string& out) {
    out.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT;
    }
    char buf[65536];
    bool ok = true;
    while (out.size() < limit) {
        const ssize_t n = read(fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    if (out.size() > limit) {
        out.resize(limit);
    }
    return ok;
}

// The board's head: lines up to the first containing the mark, at least seven of them, each
// ending in LF (the lines keep their own CR), then the separator.
std::string NewBoard(std::string_view old) {
    std::string board;
    int lines = 0;
    while (!old.empty()) {
        const size_t end = old.find('\n');
        const std::string_view line = old.substr(0, end);
        if (line.find(kSeparatorMark) != std::string_view::npos) {
            break;
        }
        board.append(line);
        ++lines;
        if (end == std::string_view::npos) {
            board.append("\r\n");  // a last line without its end gets the board's
            break;
        }
        board.push_back('\n');
        old.remove_prefix(end + 1);
    }
    for (; lines < kKeptLines; ++lines) {
        board.append("\r\n");
    }
    board.append(kSeparator);
    board.append("\r\n");
    return board;
}

}  // namespace

std::string RootFolderFor(const std::string& exeDir) {
    if (Exists(exeDir + "/config")) {
        return exeDir;
    }
    const std::string data = DataFolder();
    return data.empty() ? exeDir : data + "/Norbeam/Game";
}

std::string ChooseLogPath(const std::string& exeDir) {
    const std::string folder = RootFolderFor(exeDir) + "/log";
    MakeFolders(folder);
    return folder + "/NetCheck.log";
}

std::string ProgramFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) {
        return ".";
    }
    return FolderOf(std::string(buf, static_cast<size_t>(n)));
}

BoardLock::BoardLock(const std::string& logPath) {
    const std::string path = logPath + ".lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        return;
    }
    int result;
    do {
        result = flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        close(fd_);
        fd_ = -1;
    }
}

BoardLock::~BoardLock() {
    if (fd_ >= 0) {
        close(fd_);  // releases the lock
    }
}

bool RewriteLog(const std::string& logPath) {
    const BoardLock lock(logPath);
    std::string old;
    // The head must be read whole: the kept lines come before the separator, and the trace
    // output after it is dropped anyway, so a cap on what is read loses nothing kept.
    if (!ReadHead(logPath, kMaxBoardHead, old)) {
        return false;
    }
    std::string temp = logPath + ".XXXXXX";
    const int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        return false;
    }
    fchmod(out, 0600);
    const std::string board = NewBoard(old);
    bool ok = WriteAll(out, board.data(), board.size());
    ok = close(out) == 0 && ok;
    if (!ok || rename(temp.c_str(), logPath.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool AppendToLog(const std::string& logPath, const char* data, size_t size) {
    const BoardLock lock(logPath);
    const int fd = open(logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, data, size);
    ok = close(fd) == 0 && ok;
    return ok;
}

bool AppendToLog(const std::string& logPath, const std::string& text) {
    return AppendToLog(logPath, text.data(), text.size());
}

std::string CopyText(const std::string& logPath) {
    std::string log;
    ReadHead(logPath, kMaxCopyRead, log);
    std::string_view rest = log;
    std::string text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.size() != 1) {
            text.append(line);
            text.append("\r\n");
        }
        text.append("\r\n");
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return text;
}

}  // namespace netcheck
