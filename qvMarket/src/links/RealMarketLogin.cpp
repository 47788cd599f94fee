#include "links/RealMarketLogin.h"

#include <ctime>
#include <iterator>

#include "qvEngine/EventLoop.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/nodes/qvNetwork.h"

namespace market {

CRealMarketLogin::CRealMarketLogin() : random_(static_cast<unsigned>(std::time(nullptr))) {
    qvEngine::MessageMgr::Instance()->Reg(this, MSG_MARKET_SPEED_TEST);
}

CRealMarketLogin::~CRealMarketLogin() {
    StopTimer(fallback_timer_);
    StopTimer(window_timer_);
    candidates_.DeleteTests();
}

void CRealMarketLogin::SetTimings(unsigned fallbackMs, unsigned answerWindowMs) {
    fallback_ms_ = fallbackMs;
    window_ms_ = answerWindowMs;
}

void CRealMarketLogin::StopTimer(unsigned& id) {
    if (id != 0) {
        qvEngine::MessageMgr::Instance()->StopTimer(id);
        id = 0;
    }
}

void CRealMarketLogin::Start(qvNetwork* network) {
    network_ = network;
    chosen_ = false;
    answered_.clear();
    StopTimer(window_timer_);
    StopTimer(fallback_timer_);
    if (network == nullptr) {
        return;
    }
    candidates_.Build(network->GetServerList()->Market);
    if (candidates_.Candidates().empty()) {
        return;
    }
    if (candidates_.Candidates().size() == 1) {
        Connect(kFirstServerNumber);
        chosen_ = true;
        return;
    }
    // Reports of an earlier round may still be queued when this one starts: the round goes into
    // the tests' user data beside the server number, and only this round's reports count.
    ++round_;
    fallback_timer_ = qvEngine::MessageMgr::Instance()->StartTimer(this, fallback_ms_);
    candidates_.StartTests(*network, [this](CNetSpeedTest& test, int number) {
        test.SetUserData(number | RoundBits());
        test.SetResultMsg(MSG_MARKET_SPEED_TEST);
    });
}

int CRealMarketLogin::OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (msg != MSG_MARKET_SPEED_TEST || lParam != SPEED_REPLY || chosen_) {
        return 0;
    }
    const int number = static_cast<int>(wParam & kNumberMask);
    if ((wParam & ~kNumberMask) != static_cast<uintptr_t>(RoundBits()) ||
        candidates_.Find(number) == nullptr) {
        return 0;  // a report of an earlier round
    }
    // The window counts from the first answer on the loop's clock: the timer that closes it may
    // tick late, and an answer that came after the window is no candidate even then.
    const auto now = qvEngine::MainLoop().Clock().Now();
    if (answered_.empty()) {
        first_answer_ = now;
        window_timer_ = qvEngine::MessageMgr::Instance()->StartTimer(this, window_ms_);
    } else if (now - first_answer_ > std::chrono::milliseconds(window_ms_)) {
        return 0;
    }
    answered_.insert(number);
    return 1;
}

void CRealMarketLogin::OnTimer(unsigned timerId) {
    if (timerId == window_timer_ && window_timer_ != 0) {
        OnAnswerWindowEnd();
    } else if (timerId == fallback_timer_ && fallback_timer_ != 0) {
        OnFallback();
    }
}

void CRealMarketLogin::OnAnswerWindowEnd() {
    StopTimer(window_timer_);
    if (answered_.empty() || chosen_) {
        return;
    }
    std::uniform_int_distribution<size_t> draw(0, answered_.size() - 1);
    const int number = *std::next(answered_.begin(), static_cast<std::ptrdiff_t>(draw(random_)));
    chosen_ = true;
    StopTimer(fallback_timer_);
    candidates_.StopAll();
    Connect(number);
}

void CRealMarketLogin::OnFallback() {
    chosen_ = true;
    StopTimer(fallback_timer_);
    StopTimer(window_timer_);
    candidates_.StopAll();
    const int number = candidates_.Fastest();
    qvEngine::CLog::instance()->Report("[Market ] [实时行情测速无应答, 选用 %d]", number);
    Connect(number);
}

void CRealMarketLogin::Connect(int number) {
    const SServerAddr* server = candidates_.Find(number);
    if (network_ == nullptr || server == nullptr) {
        return;
    }
    qvEngine::CLog::instance()->Report("[Market ] [实时行情服务器 %s:%d]", server->Host.c_str(),
                                       server->Port);
    network_->ConnectRealMarket(server->Host, server->Port);
}

}  // namespace market
