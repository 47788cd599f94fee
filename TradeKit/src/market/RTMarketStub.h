// The keeper of real-time quote subscriptions. Every requester (a number the caller chooses; the
// library uses the logged-in account's id + 4 for the instruments of its positions) wants a set
// of instruments; the keeper works out which instruments became wanted or unwanted overall,
// collects those changes for 1000 ms from the first unsent one (a call that changes nothing
// starts nothing) and then sends one unsubscription, one request for the last 50 ticks of each
// new instrument and one subscription to the market node.
// It also runs the tick step when the market node reports stored ticks.
//
// Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"

namespace tradeKit {

class RTMarketStub : public qvEngine::TimerObserver,
                     public qvEngine::MsgObserver,
                     public qvEngine::ITradeSyncObserver {
public:
    using IdSet = std::set<std::string>;

    // Flag bit of SetSubMarketFlag: new subscriptions of the requester add to its set instead of
    // replacing it.
    static constexpr unsigned long SUB_APPEND = 1;
    static constexpr unsigned kFlushDelayMs = 1000;
    static constexpr int kRecentTickCount = 50;
    // Longest instrument id read from a subscription message (without its NUL).
    static constexpr size_t kMaxMessageIdLength = 64;

    // manager: the dispatcher of its timers and messages (tests pass their own).
    explicit RTMarketStub(qvEngine::MessageMgr* manager = qvEngine::MessageMgr::Instance());
    // Stops its timer and leaves the dispatcher and the trader node.
    ~RTMarketStub() override;
    RTMarketStub(const RTMarketStub&) = delete;
    RTMarketStub& operator=(const RTMarketStub&) = delete;

    // With the trader node for position changes, then with the dispatcher for 1350, 1351, 1347
    // and 1344, in this order. Once; a second call does nothing.
    void Register();
    // Undoes Register (nothing when not registered).
    void Unregister();

    void Subscribe(int requester, const IdSet& ids);
    void Unsubscribe(int requester, const IdSet& ids);
    // Unsubscribes the requester's whole set; nothing (no timer) when it wants nothing.
    void UnsubscribeAll(int requester);
    // The previous flag word of the requester (0 when none) and stores the new one; a negative
    // requester empties every flag and gives 0.
    unsigned long SetSubMarketFlag(unsigned long requester, unsigned long flag);
    // Sends every wanted instrument again at once (after the real-time link connects); the
    // pending unsubscriptions go first, so that no unwanted instrument stays subscribed.
    void ResubscribeAll();

    const IdSet& PendingSubscribe() const { return pending_subscribe_; }
    const IdSet& PendingUnsubscribe() const { return pending_unsubscribe_; }
    const std::map<int, IdSet>& Requests() const { return requests_; }
    // The collection timer now running, 0 when none runs.
    unsigned FlushTimer() const { return flush_timer_; }

    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void OnTimer(unsigned timerId) override;
    // Position changes of an account subscribe its positions' instruments under account + 4.
    void Update(unsigned long kinds, int account) override;
    using qvEngine::ITradeSyncObserver::Update;

private:
    // The requester's set becomes `after`; the overall changes go to the pending sets.
    void ChangeSet(int requester, IdSet after);
    void Wanted(const std::string& id);
    void Unwanted(const std::string& id);
    void ArmTimer();
    void Flush();
    void TickStep();

    IdSet pending_subscribe_;
    IdSet pending_unsubscribe_;
    std::map<int, IdSet> requests_;
    unsigned flush_timer_ = 0;
    std::map<int, unsigned long> requester_flags_;
    // Per instrument, the number of requesters that want it: the union of all sets, kept as
    // changes come so that a change costs the size of the requester's sets, not of all.
    std::map<std::string, int> wanted_by_;
    qvEngine::MessageMgr* manager_;
    bool registered_ = false;
};

// The library's keeper of quote subscriptions: made on first use, destroyed by ExitModule (it
// leaves the trader node and the dispatcher; its subscriptions go with it). The network manager
// has it send everything again when the real-time link connects.
RTMarketStub& TheRTMarketStub();
RTMarketStub* RTMarketStubIfCreated();
void DestroyRTMarketStub();

}  // namespace tradeKit
