#include "qvEngine/MessageMgr.h"

#include <atomic>
#include <chrono>

#include "qvEngine/NoDestructor.h"
#include "qvEngine/Check.h"

namespace qvEngine {

namespace {

std::atomic<MessageMgr*> g_instance{nullptr};

}  // namespace

MsgObserver::~MsgObserver() {
    if (MessageMgr* mgr = MessageMgr::Existing()) {
        mgr->UnReg(this);
    }
}

TimerObserver::~TimerObserver() {
    if (MessageMgr* mgr = MessageMgr::Existing()) {
        mgr->StopTimersOf(this);
    }
}

RegMsgEntry::~RegMsgEntry() = default;

MessageMgr* MessageMgr::Instance() {
    // The derived class only opens the protected constructor to the never-destroyed storage.
    struct MainThreadManager : MessageMgr {
        MainThreadManager() : MessageMgr(MainLoop()) {}
    };
    static MessageMgr* const manager = [] {
        static NoDestructor<MainThreadManager> storage;
        g_instance.store(storage.get());
        return static_cast<MessageMgr*>(storage.get());
    }();
    return manager;
}

MessageMgr* MessageMgr::Existing() {
    return g_instance.load();
}

MessageMgr::MessageMgr(EventLoop& loop) : loop_(loop) {}

MessageMgr::~MessageMgr() {
    for (const auto& [id, timer] : timers_) {
        loop_.CancelTimer(timer.LoopTimer);
    }
    loop_.DropPosted(this);
}

bool MessageMgr::CheckThread(const char* operation) const {
    if (loop_.IsLoopThread()) {
        return true;
    }
    ReportWrongThread(operation);
    return false;
}

unsigned MessageMgr::StartTimer(TimerObserver* observer, unsigned elapse) {
    if (!observer || !CheckThread("MessageMgr::StartTimer")) {
        return 0;
    }
    const unsigned id = next_timer_id_++;
    const EventLoop::TimerId loop_timer = loop_.AddTimer(
        std::chrono::milliseconds(elapse), [this, id] { Dispatch(kTimerMessage, id, 0); });
    if (loop_timer == 0) {
        return 0;
    }
    timers_[id] = STimer{observer, loop_timer};
    return id;
}

void MessageMgr::StopTimer(unsigned id) {
    if (!CheckThread("MessageMgr::StopTimer")) {
        return;
    }
    auto it = timers_.find(id);
    if (it != timers_.end()) {
        loop_.CancelTimer(it->second.LoopTimer);
        timers_.erase(it);
    }
}

void MessageMgr::StopTimersOf(TimerObserver* observer) {
    if (!CheckThread("~TimerObserver")) {
        return;
    }
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->second.Observer == observer) {
            loop_.CancelTimer(it->second.LoopTimer);
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

unsigned MessageMgr::Reg(MsgObserver* observer, unsigned msg) {
    // A null observer would be called through a null pointer at the first delivery.
    if (!observer || !CheckThread("MessageMgr::Reg")) {
        return 0;
    }
    const unsigned id = ++last_reg_id_;
    registrations_.emplace(id, RefPtr<RegMsgEntry>(new RegMsgEntry(observer, msg)));
    return id;
}

void MessageMgr::UnReg(MsgObserver* observer) {
    if (!CheckThread("MessageMgr::UnReg")) {
        return;
    }
    removals_ += std::erase_if(registrations_, [observer](const auto& entry) {
        return entry.second->Observer == observer;
    });
}

void MessageMgr::UnReg(unsigned id) {
    if (!CheckThread("MessageMgr::UnReg")) {
        return;
    }
    removals_ += registrations_.erase(id);
}

void MessageMgr::Send(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (!CheckThread("MessageMgr::Send")) {
        return;
    }
    Deliver(msg, wParam, lParam, false);
}

void MessageMgr::Post(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    loop_.Post(this, msg, wParam, lParam);
}

void MessageMgr::OnPostedMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    Dispatch(msg, wParam, lParam);  // the loop calls only on its own thread
}

int MessageMgr::Processs(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (!CheckThread("MessageMgr::Processs")) {
        return 0;
    }
    return Dispatch(msg, wParam, lParam);
}

int MessageMgr::Dispatch(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == kTimerMessage) {
        auto it = timers_.find(static_cast<unsigned>(wParam));
        if (wParam > 0xFFFFFFFFu || it == timers_.end()) {
            return 0;
        }
        it->second.Observer->OnTimer(it->first);
        return 1;
    }
    return Deliver(msg, wParam, lParam, true);
}

// Observers may add or remove registrations (their own or others') while they are called. Map
// iterators survive insertions, so the walk only looks its place up again, by id, after a call
// that removed something: a removed registration is then simply not found. Registrations made
// during the walk have ids above `newest` and wait for the next message.
int MessageMgr::Deliver(unsigned msg, uintptr_t wParam, intptr_t lParam, bool includeAll) {
    const unsigned newest = last_reg_id_;
    int called = 0;
    auto it = registrations_.begin();
    while (it != registrations_.end() && it->first <= newest) {
        const RegMsgEntry& entry = *it->second;
        const bool wanted = entry.Message == kAllMessages ? includeAll : entry.Message == msg;
        if (!wanted) {
            ++it;
            continue;
        }
        const unsigned id = it->first;
        const uint64_t removals = removals_;
        ++called;
        entry.Observer->OnMessage(msg, wParam, lParam);
        it = removals == removals_ ? std::next(it) : registrations_.upper_bound(id);
    }
    return called > 0 ? 1 : 0;
}

}  // namespace qvEngine
