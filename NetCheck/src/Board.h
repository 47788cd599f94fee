// The network-check board as NetCheck uses it: where it lives, the lock it shares with the client's
// writer, the rewrite that starts a check, the trace output appended to it and the text copied
// from it. The board is UTF-8 with lines ending in CR LF; the separator line and the trace output
// below it are NetCheck's.
#pragma once

#include <cstddef>
#include <string>

namespace netcheck {

inline constexpr char kSeparator[] =
    "************************************检测异常结果打印*********************************";
inline constexpr char kSeparatorMark[] = "检测异常结果打印";

// The root folder: exeDir when it holds a "config" entry, otherwise $XDG_DATA_HOME (an absolute
// path; else $HOME/.local/share) + "/Norbeam/Game"; exeDir when neither can be found.
std::string RootFolderFor(const std::string& exeDir);

// <root>/log/NetCheck.log, with the log folder made (0700) when missing.
std::string ChooseLogPath(const std::string& exeDir);

// The folder of the running program, from /proc/self/exe.
std::string ProgramFolder();

// The board lock: an flock on "NetCheck.log.lock" beside the log, held for the object's life.
// Every writer of the board (NetCheck and the client's writer) takes it around a rewrite or an
// append, so that an append never lands in a file that a rewrite is about to replace.
class BoardLock {
public:
    explicit BoardLock(const std::string& logPath);
    ~BoardLock();
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;

    // False when the lock file could not be opened or locked; the caller goes on unlocked.
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Keeps the board's lines up to the first one containing the separator's mark, with the first
// seven lines (0-6) always present (missing ones written as empty lines), then the separator.
// The new board is written to a temporary file in the log's folder and renamed over the log, so
// it is never left empty or half-written. Takes the board lock. False when nothing was replaced.
bool RewriteLog(const std::string& logPath);

// Appends bytes to the log under the board lock. False when the log could not be written.
bool AppendToLog(const std::string& logPath, const char* data, size_t size);
bool AppendToLog(const std::string& logPath, const std::string& text);

// The clipboard text of the log: every line (a CR before its LF dropped) followed by CR LF unless
// it is exactly one byte long, then CR LF in every case. Reads at most the first 16 MiB.
std::string CopyText(const std::string& logPath);

}  // namespace netcheck
