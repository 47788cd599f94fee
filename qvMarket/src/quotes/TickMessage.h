// The quotes-updated message (1344) of the pending ticks: posted when ticks start to wait, and not
// again while they wait for its handler to take them. A message that was delivered but whose
// handler did not take the ticks (no handler yet, or one that returned early) would otherwise
// hold every later message back for good: while ticks wait and no message is in flight, the
// message is posted again every kRetry.
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>

#include "qvEngine/EventLoop.h"
#include "qvEngine/MessageMgr.h"

namespace market {

class CTickMessage : public qvEngine::MsgObserver {
public:
    static constexpr std::chrono::milliseconds kRetry{200};

    CTickMessage() = default;
    ~CTickMessage() override;
    CTickMessage(const CTickMessage&) = delete;
    CTickMessage& operator=(const CTickMessage&) = delete;

    // Ticks joined the pending list: posts the message unless ticks already wait for one.
    void OnTicksAdded();
    // The pending list was taken.
    void OnTaken() { waiting_ = false; }
    // A posted message was delivered (to every handler registered for it).
    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    bool Waiting() const { return waiting_; }
    uint64_t Posts() const { return posts_; }

private:
    void Post();
    void OnRetry();

    bool waiting_ = false;    // ticks wait for a handler to take them
    bool in_flight_ = false;  // a posted message has not been delivered yet
    bool registered_ = false;
    qvEngine::EventLoop::TimerId retry_ = 0;
    uint64_t posts_ = 0;
};

}  // namespace market
