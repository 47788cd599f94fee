#include "qvEngine/NetCheckLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "FileWrite.h"
#include "LogText.h"
#include "qvEngine/Dir.h"
#include "qvEngine/NoDestructor.h"
#include "qvEngine/PrivateFiles.h"

namespace qvEngine {

namespace {

// Copies the board into out with line `line` replaced. Lines end at '\n' (a '\r' before it is
// part of the line); a last line without '\n' counts as a line. Only bytes of the replaced line
// change; missing lines up to `line` are added with the new text.
class BoardRewriter {
public:
    BoardRewriter(int fd, int line, const std::string& text)
        : fd_(fd), line_(line), replacement_(text + "\r\n") {}

    bool Copy(int in) {
        char buf[65536];
        if (in >= 0) {
            for (;;) {
                const ssize_t n = read(in, buf, sizeof(buf));
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0) {
                    return false;  // a board we cannot read must not be replaced by a guess
                }
                if (n == 0) {
                    break;
                }
                if (!Feed(buf, static_cast<size_t>(n))) {
                    return false;
                }
            }
        }
        return Finish();
    }

private:
    bool Feed(const char* p, size_t size) {
        const char* end = p + size;
        while (p < end) {
            const char* newline = static_cast<const char*>(std::memchr(p, '\n', end - p));
            const char* stop = newline ? newline + 1 : end;
            if (index_ != line_ && !WriteAll(fd_, p, stop - p)) {
                return false;
            }
            in_line_ = true;
            if (newline) {
                if (index_ == line_ && !Put(replacement_)) {
                    return false;
                }
                ++index_;
                in_line_ = false;
            }
            p = stop;
        }
        return true;
    }

    bool Finish() {
        if (in_line_) {  // a last line without '\n'
            if (index_ == line_) {
                if (!Put(replacement_)) {
                    return false;
                }
            } else if (index_ < line_ && !Put("\n")) {  // it must end before lines follow
                return false;
            }
            ++index_;
        }
        for (; index_ <= line_; ++index_) {
            if (!Put(replacement_)) {
                return false;
            }
        }
        return true;
    }

    bool Put(const std::string& s) { return WriteAll(fd_, s.data(), s.size()); }

    int fd_;
    int line_;
    std::string replacement_;
    int index_ = 0;
    bool in_line_ = false;
};

// The board lock that every writer of the board shares, the network checker included: an flock on
// "NetCheck.log.lock" beside the board, held around a rewrite (read, copy, rename) and around an
// append. Without it, text the checker appends between this writer's copy and its rename would
// land in the replaced file and be lost. A lock that cannot be taken leaves the write unlocked.
class BoardFileLock {
public:
    explicit BoardFileLock(const std::string& boardPath)
        : fd_(OpenPrivateFile(boardPath + ".lock", O_RDWR | O_CREAT | O_CLOEXEC)) {
        if (fd_ < 0) {
            return;
        }
        int result;
        do {
            result = flock(fd_, LOCK_EX);
        } while (result != 0 && errno == EINTR);
    }
    ~BoardFileLock() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    BoardFileLock(const BoardFileLock&) = delete;
    BoardFileLock& operator=(const BoardFileLock&) = delete;

private:
    int fd_;
};

}  // namespace

CNetCheckLog* CNetCheckLog::instance() {
    static NoDestructor<CNetCheckLog> log(CDir().LogDir);
    return log.get();
}

CNetCheckLog::CNetCheckLog(const std::string& folder)
    : folder_(folder), path_(folder + "/NetCheck.log") {
    MakePrivateFolders(folder);
}

void CNetCheckLog::Report(int line, const char* format, ...) {
    char text[kLogTextBuffer];
    va_list args;
    va_start(args, format);
    const size_t len = FormatLogText(text, format, args);
    va_end(args);
    SetLine(line, std::string(text, len));
}

void CNetCheckLog::Report(const std::string& text) {
    if (!enabled_) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const BoardFileLock board_lock(path_);
    const int fd = OpenPrivateFile(path_, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0) {
        return;
    }
    char clean[kLogTextBuffer];
    WriteLogLine(fd, "", clean, CleanLogText(text.data(), text.size(), clean));
    close(fd);
}

void CNetCheckLog::SetLine(int line, const std::string& text) {
    if (!enabled_ || line < 0 || line > kMaxLine) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const BoardFileLock board_lock(path_);
    std::string temp = path_ + ".XXXXXX";
    const int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        return;
    }
    const int in = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool board_missing = in < 0 && errno == ENOENT;  // a missing board reads as empty
    fchmod(out, 0600);  // mkostemp gives 0600 less the umask: make it exactly 0600
    BoardRewriter rewriter(out, line, text);
    bool ok = (in >= 0 || board_missing) && rewriter.Copy(in);
    if (in >= 0) {
        close(in);
    }
    ok = close(out) == 0 && ok;
    if (!ok || rename(temp.c_str(), path_.c_str()) != 0) {
        unlink(temp.c_str());
    }
}

}  // namespace qvEngine
