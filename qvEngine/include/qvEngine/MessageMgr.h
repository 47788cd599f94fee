// The event switchboard: numbered messages that any module sends (at once) or posts (through the
// main thread's loop) to every observer registered for the number, and repeating timers whose
// ticks go to timer observers. Everything is delivered on the main thread.
//
// Threads: Post may be called from any thread. Every other operation runs on the main thread (the
// thread of the first Instance() call); from another thread it does nothing, returns 0 where it
// returns a value, and writes an error line to stderr and the event log.
//
// Order: posted messages in posting order; a timer tick only while no posted message waits; at
// most one pending tick per timer; periods under 10 ms run at 10 ms; a stopped timer never ticks
// (see EventLoop.h).
//
// Re-entrance: an observer may register, unregister or destroy itself or others, start or stop
// timers and run a nested loop from inside OnMessage or OnTimer. A registration removed during a
// delivery is not called afterwards in that delivery; one added during a delivery is first called
// for the next message.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "qvEngine/EventLoop.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/RefObj.h"

namespace qvEngine {

class MsgObserver {
public:
    MsgObserver() = default;
    MsgObserver(const MsgObserver&) = default;
    MsgObserver& operator=(const MsgObserver&) = default;
    // Removes every registration of this observer.
    virtual ~MsgObserver();

    // The returned value is not looked at.
    virtual int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) = 0;
};

class TimerObserver {
public:
    TimerObserver() = default;
    TimerObserver(const TimerObserver&) = default;
    TimerObserver& operator=(const TimerObserver&) = default;
    // Stops every timer started for this observer.
    virtual ~TimerObserver();

    virtual void OnTimer(unsigned timerId) = 0;
};

// One registration; owned by the manager.
struct RegMsgEntry : public RefObj {
    RegMsgEntry(MsgObserver* observer, unsigned message) : Observer(observer), Message(message) {}
    ~RegMsgEntry() override;

    MsgObserver* Observer;
    unsigned Message;
};

class MessageMgr : private IMessageSink {
public:
    // Registration number that receives every posted message (never sent ones, never ticks).
    static constexpr unsigned kAllMessages = 0xFFFFFFFFu;
    // Number under which timer ticks travel through Processs: wParam is the timer id.
    static constexpr unsigned kTimerMessage = 275;

    // The one manager, on the main loop; the first call creates it. Never destroyed.
    static MessageMgr* Instance();

    // Starts a repeating timer: OnTimer(id) every elapse ms (at least 10) until StopTimer(id) or
    // the observer's destruction. Ids are 101, 102, ... 0 for a null observer (no id is used up)
    // or a call off the main thread.
    unsigned StartTimer(TimerObserver* observer, unsigned elapse);
    // Stops the timer; unknown or stopped ids are ignored. Safe inside the timer's own tick.
    void StopTimer(unsigned id);

    // Registers observer for msg (kAllMessages: every posted message). Ids are 2, 3, ...;
    // registering twice means being called twice. 0 for a null observer or a call off the main
    // thread.
    unsigned Reg(MsgObserver* observer, unsigned msg);
    // Removes every registration of observer.
    void UnReg(MsgObserver* observer);
    // Removes the registration with this id, if any.
    void UnReg(unsigned id);

    // Calls OnMessage of every registration for exactly msg, in registration order, before it
    // returns; kAllMessages registrations are not called.
    void Send(unsigned msg, uintptr_t wParam, intptr_t lParam);
    // Queues the message; it reaches the registrations for msg and for kAllMessages later, on
    // the main thread. Any thread.
    void Post(unsigned msg, uintptr_t wParam, intptr_t lParam);

    // One delivery: kTimerMessage ticks the timer wParam; any other msg goes to the registrations
    // for msg and for kAllMessages in registration order. 1 when someone was called, else 0.
    int Processs(unsigned msg, uintptr_t wParam, intptr_t lParam);

    EventLoop& Loop() const { return loop_; }

protected:
    // A manager on its own loop (tests). Observers' destructors reach only Instance(), so users of
    // such a manager unregister by hand.
    explicit MessageMgr(EventLoop& loop);
    virtual ~MessageMgr();
    MessageMgr(const MessageMgr&) = delete;
    MessageMgr& operator=(const MessageMgr&) = delete;

private:
    friend class MsgObserver;
    friend class TimerObserver;

    struct STimer {
        TimerObserver* Observer;
        EventLoop::TimerId LoopTimer;
    };

    // The manager if it was created; observers' destructors must not create it.
    static MessageMgr* Existing();

    void OnPostedMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    bool CheckThread(const char* operation) const;
    int Dispatch(unsigned msg, uintptr_t wParam, intptr_t lParam);
    int Deliver(unsigned msg, uintptr_t wParam, intptr_t lParam, bool includeAll);
    void StopTimersOf(TimerObserver* observer);

    // Registrations by id, all of one message number (or kAllMessages).
    using RegistrationList = std::map<unsigned, RefPtr<RegMsgEntry>>;
    // The registrations for exactly msg; null when there are none.
    RegistrationList* ExactFor(unsigned msg);
    // Takes the registration out of the list of its message; `entry` is that registration.
    void Unlist(unsigned id, const RegMsgEntry& entry);

    EventLoop& loop_;
    // Every registration by id, and the same registrations split by message, so that a delivery
    // walks only those that want the message, whatever the number of the others.
    std::map<unsigned, RefPtr<RegMsgEntry>> registrations_;
    std::unordered_map<unsigned, RegistrationList> by_message_;  // no empty lists
    RegistrationList all_messages_;
    uint64_t removals_ = 0;  // registrations removed so far; tells a delivery to look up again
    std::map<unsigned, STimer> timers_;
    unsigned last_reg_id_ = 1;      // increased before use: the first id is 2
    unsigned next_timer_id_ = 101;  // used before it is increased: the first id is 101
};

}  // namespace qvEngine
