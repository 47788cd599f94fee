#include "qvEngine/MessageMgr.h"

#include <atomic>
#include <chrono>

#include "qvEngine/Check.h"
#include "qvEngine/NoDestructor.h"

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
    RefPtr<RegMsgEntry> entry(new RegMsgEntry(observer, msg));
    RegistrationList& list = msg == kAllMessages ? all_messages_ : by_message_[msg];
    list.emplace(id, entry);
    registrations_.emplace(id, std::move(entry));
    return id;
}

MessageMgr::RegistrationList* MessageMgr::ExactFor(unsigned msg) {
    auto it = by_message_.find(msg);
    return it == by_message_.end() ? nullptr : &it->second;
}

void MessageMgr::Unlist(unsigned id, const RegMsgEntry& entry) {
    ++removals_;
    if (entry.Message == kAllMessages) {
        all_messages_.erase(id);
        return;
    }
    auto it = by_message_.find(entry.Message);
    QV_DCHECK(it != by_message_.end());
    if (it != by_message_.end()) {
        it->second.erase(id);
        if (it->second.empty()) {
            by_message_.erase(it);
        }
    }
}

void MessageMgr::UnReg(MsgObserver* observer) {
    if (!CheckThread("MessageMgr::UnReg")) {
        return;
    }
    for (auto it = registrations_.begin(); it != registrations_.end();) {
        if (it->second->Observer == observer) {
            Unlist(it->first, *it->second);
            it = registrations_.erase(it);
        } else {
            ++it;
        }
    }
}

void MessageMgr::UnReg(unsigned id) {
    if (!CheckThread("MessageMgr::UnReg")) {
        return;
    }
    auto it = registrations_.find(id);
    if (it != registrations_.end()) {
        Unlist(id, *it->second);
        registrations_.erase(it);
    }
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

// The registrations for msg, and with includeAll those for every message, are called in one
// sequence in ascending id order: a merge of the two lists.
//
// Observers may add or remove registrations (their own or others') while they are called. Map
// iterators survive insertions, so the walk only looks its places up again, by id, after a call
// that removed something: a removed registration is then simply not found. Registrations made
// during the walk have ids above `newest` and wait for the next message.
int MessageMgr::Deliver(unsigned msg, uintptr_t wParam, intptr_t lParam, bool includeAll) {
    const unsigned newest = last_reg_id_;
    RegistrationList* exact = ExactFor(msg);
    RegistrationList::iterator next_exact;
    RegistrationList::iterator next_all = includeAll ? all_messages_.begin() : all_messages_.end();
    if (exact) {
        next_exact = exact->begin();
    }
    int called = 0;
    for (;;) {
        const bool has_exact = exact && next_exact != exact->end() && next_exact->first <= newest;
        const bool has_all = next_all != all_messages_.end() && next_all->first <= newest;
        if (!has_exact && !has_all) {
            break;
        }
        const bool take_exact = has_exact && (!has_all || next_exact->first < next_all->first);
        RegistrationList::iterator& taken = take_exact ? next_exact : next_all;
        const unsigned id = taken->first;
        MsgObserver* observer = taken->second->Observer;
        ++taken;
        const uint64_t removals = removals_;
        ++called;
        observer->OnMessage(msg, wParam, lParam);
        if (removals != removals_) {
            exact = ExactFor(msg);
            if (exact) {
                next_exact = exact->upper_bound(id);
            }
            next_all = includeAll ? all_messages_.upper_bound(id) : all_messages_.end();
        }
    }
    return called > 0 ? 1 : 0;
}

}  // namespace qvEngine
