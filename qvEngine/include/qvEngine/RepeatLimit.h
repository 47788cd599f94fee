// Keeps a flood of alike log lines from filling the disk: of the lines of one kind, the first few
// in each window of time are written and the rest are counted; once the window is over, one line
// tells how many were held back (before the next line of that kind, or before any line that
// TakeOverdue's caller writes). Lines of other kinds are not touched. A kind is a fixed text chosen
// by the writer (never one with a server's data in it); kinds beyond kMaxKinds are not limited.
// Safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qvEngine {

class CRepeatLimit {
public:
    static constexpr unsigned kLinesPerWindow = 5;
    static constexpr unsigned kWindowMs = 1000;
    static constexpr size_t kMaxKinds = 256;

    struct STake {
        bool Write = true;      // write this line
        uint64_t HeldBack = 0;  // lines of this kind held back before it: tell that first
    };

    explicit CRepeatLimit(unsigned linesPerWindow = kLinesPerWindow, unsigned windowMs = kWindowMs)
        : linesPerWindow_(linesPerWindow), windowMs_(windowMs) {}

    // A line of kind is to be written at nowMs (a monotonic clock in milliseconds).
    STake Take(const std::string& kind, uint64_t nowMs);

    // The counts of held-back lines whose window is over, by kind (each told once).
    std::vector<std::pair<std::string, uint64_t>> TakeOverdue(uint64_t nowMs);

    // The line that tells of held-back lines.
    static std::string HeldBackText(const std::string& kind, uint64_t heldBack);

    // Milliseconds of the monotonic clock.
    static uint64_t NowMs();

private:
    struct SKind {
        uint64_t WindowStart = 0;
        unsigned Written = 0;
        uint64_t HeldBack = 0;
    };

    const unsigned linesPerWindow_;
    const unsigned windowMs_;
    std::atomic<size_t> owing_{0};  // kinds with lines held back
    std::mutex mutex_;
    std::map<std::string, SKind> kinds_;
};

}  // namespace qvEngine
