// Automatic re-authentication after the trade link was lost while logged in: after the growing
// delay a balloon tells the user, the account server authenticates the session's user again, the
// trade link is connected to the first trade server and the gateway authenticates; success starts
// the heartbeat and posts LINK_REAUTHED. Every failed step arms the next attempt (longer delay), so
// the attempts go on until one succeeds. User data are not reloaded.
#pragma once

#include "GrowingDelay.h"
#include "OneTimer.h"
#include "qvEngine/ObserverArgs.h"
#include "qvEngine/ObserverInterfaces.h"

namespace tradeKit {

class NetworkMgr;

inline constexpr char kReauthBalloonTitle[] = "交易连接消息通知";
inline constexpr char kReauthBalloonText[] =
    "正在尝试重新登录交易服务器\r\n("
    "注：重新登录过程不包括同步数据操作，若用户数据有异常，请在重新登录成功"
    "后按“F9”同步数据)";

class CTraderReConnect : public qvEngine::IAuthenObserver,
                         public qvEngine::IBasicFeedbackObserver,
                         public qvEngine::TimerObserver {
public:
    CTraderReConnect(NetworkMgr& owner, qvEngine::MessageMgr& dispatcher)
        : owner_(owner), timer_(dispatcher) {}
    CTraderReConnect(const CTraderReConnect&) = delete;
    CTraderReConnect& operator=(const CTraderReConnect&) = delete;

    // A restart event of the trade link: running, the timer armed anew with the current delay.
    void Start();
    // The authentication link closed: while running, the wait starts again with the current delay.
    void OnAuthLinkClosed();

    bool Running() const { return running_; }
    unsigned Timer() const { return timer_.Id(); }
    unsigned DelayMs() const { return delay_.Ms(); }

    void OnTimer(unsigned timerId) override;
    void Update(SAuthenInfo* info) override;
    void Update(qvEngine::SBasicFeedback& feedback) override;
    using qvEngine::IObserver::Update;

private:
    // A step failed: the next attempt waits the current (already grown) delay.
    void ArmNext();
    void Succeeded();

    NetworkMgr& owner_;
    OneTimer timer_;
    GrowingDelay delay_;
    bool running_ = false;
};

}  // namespace tradeKit
