#include "qvEngine/EventLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "TimerQueue.h"
#include "qvEngine/Check.h"
#include "qvEngine/NoDestructor.h"

namespace qvEngine {

IMessageSink::~IMessageSink() = default;

ILoopClock::~ILoopClock() = default;

std::chrono::nanoseconds ILoopClock::BeforeSleep(std::chrono::nanoseconds wanted) {
    return wanted;
}

namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

class SteadyLoopClock : public ILoopClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
};

// epoll keys of the loop's own descriptors; watch ids count up from 1 and never reach them.
constexpr uint64_t kWakeKey = UINT64_MAX;
constexpr uint64_t kTimerKey = UINT64_MAX - 1;
constexpr int kMaxEventsPerStep = 64;

struct SPostedMessage {
    IMessageSink* Sink;  // null once dropped
    unsigned Msg;
    uintptr_t WParam;
    intptr_t LParam;
};

struct SWatch {
    int Fd;
    unsigned Interest;
    bool Removed;
    SFdWatchHandlers Handlers;
};

uint32_t EpollBits(unsigned interest) {
    uint32_t bits = 0;
    if (interest & EventLoop::kWatchRead) {
        bits |= EPOLLIN;
    }
    if (interest & EventLoop::kWatchWrite) {
        bits |= EPOLLOUT;
    }
    return bits;
}

int EpollTimeoutMs(nanoseconds wait) {
    if (wait < 0ns) {
        return -1;
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

void DrainCounter(int fd) {
    uint64_t value;
    while (read(fd, &value, sizeof(value)) < 0 && errno == EINTR) {
    }
}

// Posted tasks travel as messages to this sink; lParam owns the heap-held function.
class TaskSink : public IMessageSink {
public:
    void OnPostedMessage(unsigned, uintptr_t, intptr_t lParam) override {
        std::unique_ptr<std::function<void()>> task(Unwrap(lParam));
        (*task)();
    }
    static std::function<void()>* Unwrap(intptr_t lParam) {
        return reinterpret_cast<std::function<void()>*>(lParam);
    }
};

}  // namespace

struct EventLoop::Impl {
    ILoopClock* clock;
    SteadyLoopClock steady_clock;
    std::thread::id owner = std::this_thread::get_id();
    int epoll_fd = -1;
    int wake_fd = -1;
    int timer_fd = -1;

    std::mutex mutex;
    std::vector<SPostedMessage> queued;  // guarded by mutex; filled by Post from any thread
    // Mirrors !queued.empty(), so that the loop's checks need not contend for the lock.
    std::atomic<bool> queued_waiting{false};
    // Loop thread only: messages taken from `queued`; those from in_hand_next on are not yet
    // delivered. A nested step delivers these before anything newer, so posting order survives
    // modal waits. The two vectors trade places and keep their capacity, so a steady flow of
    // messages allocates nothing.
    std::vector<SPostedMessage> in_hand;
    size_t in_hand_next = 0;

    TimerQueue timers;
    std::optional<ILoopClock::TimePoint> armed_deadline;

    std::unordered_map<WatchId, std::shared_ptr<SWatch>> watches;
    WatchId next_watch_id = 1;

    TaskSink task_sink;

    explicit Impl(ILoopClock* c) : clock(c ? c : &steady_clock) {
        epoll_fd = epoll_create1(EPOLL_CLOEXEC);
        wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        timer_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (!AddOwnFd(wake_fd, kWakeKey) || !AddOwnFd(timer_fd, kTimerKey)) {
            std::fprintf(stderr, "EventLoop: cannot create its descriptors: %s\n",
                         std::strerror(errno));
            CloseAll();
        }
    }

    ~Impl() {
        FreeTasks(in_hand.begin() + in_hand_next, in_hand.end());
        FreeTasks(queued.begin(), queued.end());
        CloseAll();
    }

    bool AddOwnFd(int fd, uint64_t key) {
        if (epoll_fd < 0 || fd < 0) {
            return false;
        }
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = key;
        return epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &ev) == 0;
    }

    void CloseAll() {
        for (int* fd : {&epoll_fd, &wake_fd, &timer_fd}) {
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
        }
    }

    using MessageIterator = std::vector<SPostedMessage>::iterator;

    void FreeTasks(MessageIterator begin, MessageIterator end) {
        for (auto it = begin; it != end; ++it) {
            if (it->Sink == &task_sink) {
                delete TaskSink::Unwrap(it->LParam);
            }
        }
    }

    bool HasInHand() const { return in_hand_next < in_hand.size(); }

    bool CheckThread(const char* operation) const {
        if (std::this_thread::get_id() == owner) {
            return true;
        }
        ReportWrongThread(operation);
        return false;
    }

    void Wake() {
        if (wake_fd < 0) {
            return;
        }
        const uint64_t one = 1;
        // A full counter (EAGAIN) already means "readable", which is all a wake needs.
        while (write(wake_fd, &one, sizeof(one)) < 0 && errno == EINTR) {
        }
    }

    void Post(const SPostedMessage& message) {
        bool was_empty;
        {
            std::lock_guard<std::mutex> lock(mutex);
            was_empty = queued.empty();
            queued.push_back(message);
            if (was_empty) {
                queued_waiting.store(true, std::memory_order_release);
            }
        }
        // Only the first message after the loop emptied the queue needs to wake it: the loop
        // drains the eventfd before it takes the queue, so no wake-up is lost.
        if (was_empty) {
            Wake();
        }
    }

    bool HasPosted() const { return HasInHand() || queued_waiting.load(std::memory_order_acquire); }

    int Poll(epoll_event* events, nanoseconds wait) {
        if (epoll_fd < 0) {
            // Nothing to wait on: pace the caller instead of spinning.
            if (wait != 0ns) {
                std::this_thread::sleep_for(wait < 0ns ? nanoseconds(10ms)
                                                       : std::min(wait, nanoseconds(10ms)));
            }
            return 0;
        }
        const int n = epoll_wait(epoll_fd, events, kMaxEventsPerStep, EpollTimeoutMs(wait));
        return n < 0 ? 0 : n;
    }

    // Reads the loop's own descriptors and moves the watch events to the front of events.
    int SortEvents(epoll_event* events, int n) {
        int watch_events = 0;
        for (int i = 0; i < n; ++i) {
            if (events[i].data.u64 == kWakeKey) {
                DrainCounter(wake_fd);
            } else if (events[i].data.u64 == kTimerKey) {
                DrainCounter(timer_fd);
                armed_deadline.reset();  // a fired timerfd is disarmed
            } else {
                events[watch_events++] = events[i];
            }
        }
        return watch_events;
    }

    int Step(nanoseconds max_wait) {
        epoll_event events[kMaxEventsPerStep];
        // A simulated clock jumps ahead when the loop would sleep, so it is asked only once a
        // look has found nothing ready; with the steady clock the sleep itself is the look.
        int n = clock != &steady_clock ? Poll(events, 0ns) : -1;
        if (n <= 0 && max_wait != 0ns && !HasPosted()) {
            nanoseconds wanted = max_wait;
            if (auto next = timers.Earliest()) {
                const nanoseconds until = std::max(nanoseconds(*next - clock->Now()), 0ns);
                wanted = wanted < 0ns ? until : std::min(wanted, until);
            }
            if (wanted != 0ns) {
                const nanoseconds sleep = clock->BeforeSleep(wanted);
                if (sleep != 0ns) {
                    n = Poll(events, sleep);
                }
            }
        }
        if (n < 0) {
            n = Poll(events, 0ns);
        }
        const int watch_events = SortEvents(events, n);

        int calls = DeliverPosted();
        calls += DeliverWatchEvents(events, watch_events);
        calls += DeliverTicks();

        Rearm();
        if (HasInHand()) {
            Wake();  // a nested run left messages in hand: keep Fd() readable for them
        }
        return calls;
    }

    // Capacity above which an emptied vector is given back rather than kept (about 2 MB).
    static constexpr size_t kKeptCapacity = 65536;

    int DeliverPosted() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!HasInHand()) {
                in_hand.clear();
                in_hand_next = 0;
                in_hand.swap(queued);
            } else {
                in_hand.insert(in_hand.end(), queued.begin(), queued.end());
                queued.clear();
            }
            queued_waiting.store(false, std::memory_order_relaxed);
        }
        int calls = 0;
        // Only what was queued when the step began; nested runs may take some of it first.
        for (size_t budget = in_hand.size() - in_hand_next; budget > 0 && HasInHand(); --budget) {
            const SPostedMessage m = in_hand[in_hand_next++];
            if (m.Sink) {
                m.Sink->OnPostedMessage(m.Msg, m.WParam, m.LParam);
                ++calls;
            }
        }
        if (!HasInHand()) {
            in_hand.clear();
            in_hand_next = 0;
            if (in_hand.capacity() > kKeptCapacity) {
                std::vector<SPostedMessage>().swap(in_hand);  // a burst is over: free its memory
            }
        }
        return calls;
    }

    int DeliverWatchEvents(const epoll_event* events, int n) {
        int calls = 0;
        for (int i = 0; i < n; ++i) {
            // epoll_event is packed: its data is copied out before a reference binds to it.
            const uint64_t key = events[i].data.u64;
            auto it = watches.find(key);
            if (it == watches.end()) {
                continue;  // removed by an earlier callback of this step
            }
            const std::shared_ptr<SWatch> watch = it->second;
            const uint32_t bits = events[i].events;
            const bool hang_up = bits & EPOLLHUP;
            const bool error = (bits & EPOLLERR) || (hang_up && !(watch->Interest & kWatchRead));
            if ((bits & (EPOLLIN | EPOLLPRI) || hang_up) && (watch->Interest & kWatchRead) &&
                !watch->Removed && watch->Handlers.OnRead) {
                watch->Handlers.OnRead();
                ++calls;
            }
            if ((bits & EPOLLOUT) && (watch->Interest & kWatchWrite) && !watch->Removed &&
                watch->Handlers.OnWrite) {
                watch->Handlers.OnWrite();
                ++calls;
            }
            if (error && !watch->Removed && watch->Handlers.OnError) {
                watch->Handlers.OnError();
                ++calls;
            }
        }
        return calls;
    }

    int DeliverTicks() {
        int calls = 0;
        const std::optional<ILoopClock::TimePoint> next = timers.Earliest();
        if (!next) {
            return 0;
        }
        const ILoopClock::TimePoint now = clock->Now();
        // One due timer at a time: a tick may post, and then the remaining ticks wait.
        while (*next <= now && !HasPosted()) {
            std::shared_ptr<TimerQueue::STimer> timer = timers.TakeDue(now);
            if (!timer) {
                break;
            }
            timer->OnTick();
            ++calls;
        }
        return calls;
    }

    void Rearm() {
        if (timer_fd < 0) {
            return;
        }
        const std::optional<ILoopClock::TimePoint> next = timers.Earliest();
        // A timerfd armed for no later than the earliest timer is left as it is: when it fires,
        // the step re-arms it for whatever is then due, or for nothing. So a timer cancelled, or
        // started after the armed time, costs no system call (a command timer comes and goes with
        // every order); the price is at most one wake-up for nothing.
        if (armed_deadline && (!next || *armed_deadline <= *next)) {
            return;
        }
        if (!armed_deadline && !next) {
            return;
        }
        itimerspec spec{};
        if (next) {
            const nanoseconds delay = std::max(nanoseconds(*next - clock->Now()), 1ns);
            spec.it_value.tv_sec = static_cast<time_t>(delay.count() / 1000000000);
            spec.it_value.tv_nsec = static_cast<long>(delay.count() % 1000000000);
        }
        timerfd_settime(timer_fd, 0, &spec, nullptr);
        armed_deadline = next;
    }
};

EventLoop::EventLoop(ILoopClock* clock) : impl_(std::make_unique<Impl>(clock)) {}

EventLoop::~EventLoop() = default;

bool EventLoop::IsValid() const {
    return impl_->epoll_fd >= 0;
}

bool EventLoop::IsLoopThread() const {
    return std::this_thread::get_id() == impl_->owner;
}

int EventLoop::Fd() const {
    return impl_->epoll_fd;
}

ILoopClock& EventLoop::Clock() const {
    return *impl_->clock;
}

void EventLoop::Post(IMessageSink* sink, unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (sink) {
        impl_->Post(SPostedMessage{sink, msg, wParam, lParam});
    }
}

void EventLoop::PostTask(std::function<void()> task) {
    if (!task) {
        return;
    }
    auto* held = new std::function<void()>(std::move(task));
    impl_->Post(SPostedMessage{&impl_->task_sink, 0, 0, reinterpret_cast<intptr_t>(held)});
}

void EventLoop::DropPosted(IMessageSink* sink) {
    if (!impl_->CheckThread("EventLoop::DropPosted") || !sink) {
        return;
    }
    auto drop = [sink](Impl::MessageIterator begin, Impl::MessageIterator end) {
        for (auto it = begin; it != end; ++it) {
            if (it->Sink == sink) {
                it->Sink = nullptr;
            }
        }
    };
    drop(impl_->in_hand.begin() + impl_->in_hand_next, impl_->in_hand.end());
    std::lock_guard<std::mutex> lock(impl_->mutex);
    drop(impl_->queued.begin(), impl_->queued.end());
}

EventLoop::TimerId EventLoop::AddTimer(std::chrono::milliseconds period,
                                       std::function<void()> onTick) {
    if (!impl_->CheckThread("EventLoop::AddTimer") || !onTick) {
        return 0;
    }
    const TimerId id = impl_->timers.Add(impl_->clock->Now(), std::max(period, kMinTimerPeriod),
                                         std::move(onTick));
    impl_->Rearm();  // also outside a step, so that a loop driven through Fd() wakes for it
    return id;
}

bool EventLoop::CancelTimer(TimerId id) {
    if (!impl_->CheckThread("EventLoop::CancelTimer")) {
        return false;
    }
    return impl_->timers.Cancel(id);
}

EventLoop::WatchId EventLoop::AddWatch(int fd, unsigned interest, SFdWatchHandlers handlers) {
    if (!impl_->CheckThread("EventLoop::AddWatch") || fd < 0 || impl_->epoll_fd < 0) {
        return 0;
    }
    const WatchId id = impl_->next_watch_id++;
    epoll_event ev{};
    ev.events = EpollBits(interest);
    ev.data.u64 = id;
    if (epoll_ctl(impl_->epoll_fd, EPOLL_CTL_ADD, fd, &ev) != 0) {
        return 0;
    }
    impl_->watches.emplace(
        id, std::make_shared<SWatch>(SWatch{fd, interest, false, std::move(handlers)}));
    return id;
}

bool EventLoop::SetWatchInterest(WatchId id, unsigned interest) {
    if (!impl_->CheckThread("EventLoop::SetWatchInterest")) {
        return false;
    }
    auto it = impl_->watches.find(id);
    if (it == impl_->watches.end()) {
        return false;
    }
    epoll_event ev{};
    ev.events = EpollBits(interest);
    ev.data.u64 = id;
    if (epoll_ctl(impl_->epoll_fd, EPOLL_CTL_MOD, it->second->Fd, &ev) != 0) {
        return false;
    }
    it->second->Interest = interest;
    return true;
}

bool EventLoop::RemoveWatch(WatchId id) {
    if (!impl_->CheckThread("EventLoop::RemoveWatch")) {
        return false;
    }
    auto it = impl_->watches.find(id);
    if (it == impl_->watches.end()) {
        return false;
    }
    // Fails harmlessly when the descriptor was closed already (the kernel dropped it then).
    epoll_ctl(impl_->epoll_fd, EPOLL_CTL_DEL, it->second->Fd, nullptr);
    it->second->Removed = true;
    impl_->watches.erase(it);
    return true;
}

int EventLoop::RunReady() {
    if (!impl_->CheckThread("EventLoop::RunReady")) {
        return 0;
    }
    return impl_->Step(std::chrono::nanoseconds(0));
}

int EventLoop::RunOnce(std::chrono::milliseconds maxWait) {
    if (!impl_->CheckThread("EventLoop::RunOnce")) {
        return 0;
    }
    return impl_->Step(maxWait < 0ms ? std::chrono::nanoseconds(-1)
                                     : std::chrono::nanoseconds(maxWait));
}

bool EventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (!impl_->CheckThread("EventLoop::RunUntil")) {
        return false;
    }
    if (done()) {
        return true;
    }
    const bool limited = timeout >= 0ms;
    const ILoopClock::TimePoint end = impl_->clock->Now() + timeout;
    for (;;) {
        nanoseconds wait = -1ns;
        if (limited) {
            wait = std::max(nanoseconds(end - impl_->clock->Now()), 0ns);
        }
        impl_->Step(wait);
        if (done()) {
            return true;
        }
        if (limited && impl_->clock->Now() >= end) {
            return false;
        }
    }
}

EventLoop& MainLoop() {
    static NoDestructor<EventLoop> loop;
    return *loop.get();
}

}  // namespace qvEngine
