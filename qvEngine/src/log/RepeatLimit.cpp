#include "qvEngine/RepeatLimit.h"

#include <chrono>

namespace qvEngine {

CRepeatLimit::STake CRepeatLimit::Take(const std::string& kind, uint64_t nowMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) {
        if (kinds_.size() >= kMaxKinds) {
            return {};
        }
        it = kinds_.emplace(kind, SKind{nowMs, 0, 0}).first;
    }
    SKind& k = it->second;
    STake take;
    if (nowMs - k.WindowStart >= windowMs_) {
        k.WindowStart = nowMs;
        k.Written = 0;
        take.HeldBack = k.HeldBack;
        if (k.HeldBack > 0) {
            --owing_;
        }
        k.HeldBack = 0;
    }
    if (k.Written >= linesPerWindow_) {
        if (k.HeldBack == 0) {
            ++owing_;
        }
        k.HeldBack += take.HeldBack + 1;  // still owed: told with the next line written
        return {false, 0};
    }
    ++k.Written;
    return take;
}

std::vector<std::pair<std::string, uint64_t>> CRepeatLimit::TakeOverdue(uint64_t nowMs) {
    std::vector<std::pair<std::string, uint64_t>> overdue;
    if (owing_.load() == 0) {
        return overdue;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [kind, k] : kinds_) {
        if (k.HeldBack > 0 && nowMs - k.WindowStart >= windowMs_) {
            overdue.emplace_back(kind, k.HeldBack);
            k.HeldBack = 0;
            --owing_;
        }
    }
    return overdue;
}

std::string CRepeatLimit::HeldBackText(const std::string& kind, uint64_t heldBack) {
    return "[Log] [同类记录过多, 已省略" + std::to_string(heldBack) + "条: " + kind + "]";
}

uint64_t CRepeatLimit::NowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace qvEngine
