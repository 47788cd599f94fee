#include "speedtest/SpeedTestGroup.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace qvNet {

void SSpeedRunState::RequestStop() const {
    const uint64_t one = 1;
    (void)write(StopFd, &one, sizeof one);
}

CSpeedTestGroup::~CSpeedTestGroup() {
    std::vector<SRunThread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        threads.swap(threads_);
    }
    JoinAll(std::move(threads));
}

void CSpeedTestGroup::Open(std::function<std::string()> pingSource) {
    pingSource_ = std::move(pingSource);
    open_ = true;
}

void CSpeedTestGroup::Release() {
    open_ = false;
    std::vector<SRunThread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        threads.swap(threads_);
    }
    for (const SRunThread& t : threads) {
        t.Run->RequestStop();
    }
    JoinAll(std::move(threads));
    pingSource_ = nullptr;
}

void CSpeedTestGroup::JoinAll(std::vector<SRunThread> threads) {
    for (SRunThread& t : threads) {
        if (t.Thread.get_id() == std::this_thread::get_id()) {
            t.Thread.detach();  // the last owner let go from a run's own thread: it ends by itself
        } else if (t.Thread.joinable()) {
            t.Thread.join();
        }
    }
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

bool CSpeedTestGroup::Launch(std::shared_ptr<SSpeedRunState> run, std::function<void()> body) {
    std::vector<SRunThread> ended;
    bool launched = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Threads left by calls from their own observers, once past their last report.
        auto done = std::stable_partition(
            threads_.begin(), threads_.end(),
            [](const SRunThread& t) { return !t.Run->Ended.load() || t.Run->OnRunThread(); });
        std::move(done, threads_.end(), std::back_inserter(ended));
        threads_.erase(done, threads_.end());
        try {
            threads_.push_back({run, std::thread(std::move(body))});
            launched = true;
        } catch (const std::system_error&) {
        }
    }
    JoinAll(std::move(ended));
    return launched;
}

void CSpeedTestGroup::Join(const SSpeedRunState* run) {
    if (run == nullptr || run->OnRunThread()) {
        return;
    }
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(threads_.begin(), threads_.end(),
                               [run](const SRunThread& t) { return t.Run.get() == run; });
        if (it == threads_.end()) {
            return;
        }
        thread = std::move(it->Thread);
        threads_.erase(it);
    }
    if (thread.joinable()) {
        thread.join();
    }
}

}  // namespace qvNet
