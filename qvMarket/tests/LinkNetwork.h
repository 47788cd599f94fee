// A network node for the market links' tests: market, download and real-time links that only
// record what they are asked, and speed tests whose outcome each server's script sets (when the
// connection is made or refused, the latency measured, whether and when a ping is answered). The
// tests run on threads of their own and report as the real ones do, by call or by message.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "MarketFixture.h"
#include "qvEngine/MessageMgr.h"

namespace market::test {

// What the speed test of one server (by port) experiences.
struct SServerScript {
    int ConnectMs = 0;     // the connection is made after this long ...
    bool Connects = true;  // ... or refused then
    int LatencyMs = -1;    // measured once connected (-1: nothing)
    int ReplyMs = -1;      // a ping answer this long after the connection (-1: none)
};

class FakeSpeedTest : public CNetSpeedTest {
public:
    FakeSpeedTest(std::map<int, SServerScript> scripts, std::atomic<int>& threads)
        : scripts_(std::move(scripts)), threads_(threads) {}
    ~FakeSpeedTest() override { Stop(); }

    int Start() override {
        Stop();
        stop_ = false;
        const SServerScript script = scripts_[server_.Port];
        thread_ = std::thread([this, script] { Run(script); });
        return 1;
    }
    void Stop() override {
        if (!thread_.joinable()) {
            return;
        }
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void SetServer(const SServerAddr& server) override { server_ = server; }
    void SetUserData(int userData) override { user_data_ = userData; }
    void SetResultMsg(int msg) override {
        msg_ = msg;
        observer_ = nullptr;
    }
    void SetResultObserver(IResult* observer) override { observer_ = observer; }
    void GetResult(SSpeedTestResult* out) override { out->LatencyMs = latency_.load(); }

private:
    // Waits ms unless stopped first; false when stopped.
    bool Wait(int ms) {
        std::unique_lock<std::mutex> hold(mutex_);
        return !wake_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return stop_; });
    }
    void Report(int result) {
        if (observer_ != nullptr) {
            observer_->OnResult(user_data_, result);
        } else {
            qvEngine::MessageMgr::Instance()->Post(static_cast<unsigned>(msg_),
                                                   static_cast<uintptr_t>(user_data_), result);
        }
    }
    void Run(const SServerScript& script) {
        ++threads_;
        if (Wait(script.ConnectMs) && script.Connects) {
            latency_ = script.LatencyMs;
            Report(SPEED_SAMPLE);
            if (script.ReplyMs >= 0 && Wait(script.ReplyMs)) {
                Report(SPEED_REPLY);
            }
        } else {
            if (!script.Connects) {
                latency_ = script.LatencyMs;
            }
            Report(SPEED_FAILED);
        }
        Report(SPEED_FINISHED);
        --threads_;
    }

    std::map<int, SServerScript> scripts_;
    std::atomic<int>& threads_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // guarded by mutex_
    SServerAddr server_;
    int user_data_ = 0;
    int msg_ = 0;
    IResult* observer_ = nullptr;
    std::atomic<int> latency_{-1};
};

class LinkNetwork : public MarketNetwork {
public:
    CNetSpeedTest* CreateSpeedTest() override {
        ++tests_made;
        return new FakeSpeedTest(scripts, threads);
    }

    int ConnectMarketServer(const std::string& host, int port) override {
        market_connects.emplace_back(host, port);
        market_state = refuse_market ? LINKSTATE_CLOSED : LINKSTATE_CONNECTING;
        return refuse_market ? 0 : 1;
    }
    int CloseMarketServer() override {
        ++market_closes;
        market_state = LINKSTATE_CLOSED;
        return 1;
    }
    SLinkStatus* GetMarketStatus(SLinkStatus* out) override {
        out->State = market_state;
        return out;
    }
    void SetMarketCallbacks(SLinkCallbacks callbacks) override { market_callbacks = callbacks; }

    int ConnectMarketDownServer(const std::string& host, int port) override {
        down_connects.emplace_back(host, port);
        down_state = LINKSTATE_CONNECTING;
        return 1;
    }
    int CloseMarketDownServer() override {
        ++down_closes;
        down_state = LINKSTATE_CLOSED;
        return 1;
    }
    SLinkStatus* GetMarketDownStatus(SLinkStatus* out) override {
        out->State = down_state;
        return out;
    }
    void SetMarketDownCallbacks(SLinkCallbacks callbacks) override { down_callbacks = callbacks; }

    int ConnectRealMarket(const std::string& host, int port) override {
        realtime_connects.emplace_back(host, port);
        return 1;
    }
    void GetRealMarketServer(std::string* host, int* port) override {
        *host = realtime_connects.empty() ? "" : realtime_connects.back().first;
        *port = realtime_connects.empty() ? 0 : realtime_connects.back().second;
    }

    std::map<int, SServerScript> scripts;  // by port
    std::atomic<int> threads{0};           // test threads running
    int tests_made = 0;
    bool refuse_market = false;
    ELinkState market_state = LINKSTATE_CLOSED;
    ELinkState down_state = LINKSTATE_CLOSED;
    int market_closes = 0;
    int down_closes = 0;
    SLinkCallbacks market_callbacks;
    SLinkCallbacks down_callbacks;
    std::vector<std::pair<std::string, int>> market_connects;
    std::vector<std::pair<std::string, int>> down_connects;
    std::vector<std::pair<std::string, int>> realtime_connects;
};

}  // namespace market::test
