#include "quotes/TickMessage.h"

#include "qvEngine/MessageIds.h"

namespace market {

CTickMessage::~CTickMessage() {
    if (retry_ != 0) {
        qvEngine::MainLoop().CancelTimer(retry_);
    }
}

void CTickMessage::OnTicksAdded() {
    if (!waiting_) {
        waiting_ = true;
        Post();
    }
}

int CTickMessage::OnMessage(unsigned msg, uintptr_t, intptr_t) {
    if (msg == MSG_MARKET_TICK) {
        in_flight_ = false;
    }
    return 0;
}

void CTickMessage::Post() {
    qvEngine::MessageMgr* manager = qvEngine::MessageMgr::Instance();
    if (!registered_) {
        registered_ = manager->Reg(this, MSG_MARKET_TICK) != 0;
    }
    in_flight_ = true;
    ++posts_;
    manager->Post(MSG_MARKET_TICK, 0, 0);
    if (retry_ == 0) {
        retry_ = qvEngine::MainLoop().AddTimer(kRetry, [this] { OnRetry(); });
    }
}

void CTickMessage::OnRetry() {
    if (!waiting_) {
        qvEngine::MainLoop().CancelTimer(retry_);  // nothing waits: no timer until the next post
        retry_ = 0;
        return;
    }
    if (!in_flight_) {
        Post();
    }
}

}  // namespace market
