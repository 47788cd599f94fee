// The network-check board: <log folder>/NetCheck.log, a small file of numbered lines that the
// network module keeps up to date with the server it is connecting to, one line per server kind
// ("交易服务器--10.0.0.1:7001"), and that the network checker reads (and adds its own lines to).
//
// A board line is rewritten through a temporary file in the log folder and rename(), so a reader
// sees the old board or the new one, never half of one; every other line, the checker's included,
// is kept byte for byte. Board lines carry no time, so they need no time node. Every write holds
// the board lock that the checker shares, an flock on "NetCheck.log.lock" beside the board.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "qvEngine/Printf.h"

namespace qvEngine {

class CNetCheckLog {
public:
    // Highest line number Report(line, ...) accepts: callers use 0 to 6, and a wild number must
    // not write millions of filler lines.
    static constexpr int kMaxLine = 255;

    static CNetCheckLog* instance();

    // A board in folder (created when missing); tests use their own folder.
    explicit CNetCheckLog(const std::string& folder);
    CNetCheckLog(const CNetCheckLog&) = delete;
    CNetCheckLog& operator=(const CNetCheckLog&) = delete;

    // Sets line `line` (from 0) to the formatted text followed by CR LF. When the board has fewer
    // lines, every missing line up to and including `line` gets the text. Line numbers outside
    // 0..kMaxLine are dropped.
    void Report(int line, const char* format, ...) QV_PRINTF(3, 4);
    // Appends one time-stamped line, as the day logs write it.
    void Report(const std::string& text);

    void Enable() { enabled_ = true; }
    void Disable() { enabled_ = false; }

    const std::string& Path() const { return path_; }

private:
    void SetLine(int line, const std::string& text);

    std::mutex mutex_;
    std::atomic<bool> enabled_{true};
    std::string folder_;
    std::string path_;
};

}  // namespace qvEngine
