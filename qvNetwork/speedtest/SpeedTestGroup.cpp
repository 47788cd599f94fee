#include "speedtest/SpeedTestGroup.h"

#include <algorithm>

#include "speedtest/NTSyncTcpFunc.h"

namespace qvNet {

void CSpeedTestGroup::Open(std::function<std::string()> pingSource) {
    pingSource_ = std::move(pingSource);
    open_ = true;
}

void CSpeedTestGroup::Release() {
    open_ = false;
    for (NTSyncTcpFunc* test : tests_) {
        test->Stop();
    }
    pingSource_ = nullptr;
}

void CSpeedTestGroup::Add(NTSyncTcpFunc* test) {
    tests_.push_back(test);
}

void CSpeedTestGroup::Remove(NTSyncTcpFunc* test) {
    tests_.erase(std::remove(tests_.begin(), tests_.end(), test), tests_.end());
}

bool CSpeedTestGroup::TryStartThread() {
    int running = running_.load();
    while (running < maxThreads_) {
        if (running_.compare_exchange_weak(running, running + 1)) {
            return true;
        }
    }
    return false;
}

void CSpeedTestGroup::ThreadEnded() {
    running_.fetch_sub(1);
}

}  // namespace qvNet
