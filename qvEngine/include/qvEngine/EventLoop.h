// The event loop of a thread: posted messages, repeating timers and descriptor watches, all
// dispatched on the thread that created the loop. It stands in for the hidden message window of a
// desktop program: MessageMgr and the socket kit are built on the main thread's loop (MainLoop()).
//
// Dispatch order (the order a window's message queue keeps):
//   1. posted messages, in the order they were posted;
//   2. ready descriptor watches;
//   3. timer ticks, but only while no posted message waits. A due timer has at most one pending
//      tick: a timer that falls behind ticks once, then keeps its phase. Periods under 10 ms run at
//      10 ms. A cancelled timer never ticks again, not even a tick that was already due.
// One step (RunReady, RunOnce) delivers the messages that were queued when it began; messages
// posted by its handlers wait for the next step, so a handler that keeps posting cannot pin a step.
//
// Threads: Post and PostTask may be called from any thread. Every other operation belongs to the
// loop's thread; called from another thread it does nothing, returns a failure result and writes
// an error line to stderr and the event log.
//
// Driving the loop: the loop keeps a timerfd (armed for its earliest deadline), an eventfd (for
// posts) and every watched descriptor in one epoll set, so Fd() becomes readable whenever there is
// work. A plain program calls RunUntil(); a Qt program watches Fd() with one QSocketNotifier
// (QSocketNotifier::Read) and calls RunReady() from its activated() signal.
//
// Nesting: any handler may call RunUntil() (a modal wait). The nested run keeps the order above;
// it may deliver further messages, watch events and ticks before the outer handler returns, so a
// handler must expect to be entered again (a level-triggered watch may be called again before its
// earlier call returned).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace qvEngine {

// Receiver of posted messages: the stand-in for a window procedure.
class IMessageSink {
public:
    virtual ~IMessageSink();
    virtual void OnPostedMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) = 0;
};

// The monotonic time source of a loop; tests inject a ManualLoopClock.
class ILoopClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~ILoopClock();
    virtual TimePoint Now() = 0;
    // Called when the loop has nothing ready and would sleep for `wanted` (negative: no limit).
    // Returns how long the loop really sleeps: a real clock returns `wanted`; a simulated clock
    // may move itself forward and return 0.
    virtual std::chrono::nanoseconds BeforeSleep(std::chrono::nanoseconds wanted);
};

// The callbacks of one watched descriptor. Any of them may be empty.
struct SFdWatchHandlers {
    // Readable, or the peer hung up while read interest is set (read() then tells end of stream
    // or the error).
    std::function<void()> OnRead;
    // Writable (also the end of a non-blocking connect; read SO_ERROR to learn how it ended).
    std::function<void()> OnWrite;
    // An error condition (EPOLLERR), or a hang-up while read interest is not set. Reported
    // whatever the interest. For a socket, SO_ERROR tells which error.
    std::function<void()> OnError;
};

class EventLoop {
public:
    using TimerId = uint64_t;  // 0 is never a valid id
    using WatchId = uint64_t;  // 0 is never a valid id

    static constexpr std::chrono::milliseconds kMinTimerPeriod{10};
    static constexpr std::chrono::milliseconds kForever{-1};

    // Interest bits of a watch.
    static constexpr unsigned kWatchRead = 1u << 0;
    static constexpr unsigned kWatchWrite = 1u << 1;

    // Binds the loop to the calling thread. clock: null for the steady clock; else it must outlive
    // the loop.
    explicit EventLoop(ILoopClock* clock = nullptr);
    // Drops undelivered messages and tasks, timers and watches (watched descriptors stay open).
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // False when the kernel refused the loop's descriptors (then nothing can wait on it).
    bool IsValid() const;
    bool IsLoopThread() const;
    // The epoll descriptor: readable whenever the loop has work. Only to wait on; never read it.
    int Fd() const;
    ILoopClock& Clock() const;

    // --- Any thread -------------------------------------------------------------------------
    // Queues a message for sink. The sink must stay alive until the message is delivered or the
    // sink calls DropPosted.
    void Post(IMessageSink* sink, unsigned msg, uintptr_t wParam, intptr_t lParam);
    // Queues a task; it runs in posting order among the messages.
    void PostTask(std::function<void()> task);

    // --- Loop thread only -------------------------------------------------------------------
    // Forgets every undelivered message for sink (call it before a sink is destroyed).
    void DropPosted(IMessageSink* sink);

    // Starts a repeating timer whose first tick is one period from now. 0 when refused (wrong
    // thread, empty callback).
    TimerId AddTimer(std::chrono::milliseconds period, std::function<void()> onTick);
    // Stops a timer, also from inside its own tick. False for an unknown or stopped id.
    bool CancelTimer(TimerId id);

    // Watches fd (level-triggered) with interest kWatchRead | kWatchWrite (either may be off).
    // The handlers are called until the watch is removed. Returns 0 when refused: wrong thread,
    // fd < 0, fd already watched, or a descriptor epoll cannot watch (regular files).
    WatchId AddWatch(int fd, unsigned interest, SFdWatchHandlers handlers);
    // Replaces the interest (turn write interest on while output waits, off when it is sent).
    bool SetWatchInterest(WatchId id, unsigned interest);
    // Stops the watch; safe from inside any callback, its own included: no callback of the watch
    // runs afterwards, even for readiness already collected. Remove the watch before closing fd.
    bool RemoveWatch(WatchId id);

    // Delivers what is ready now without sleeping; returns the number of callbacks made.
    int RunReady();
    // Sleeps until work arrives or maxWait passes (kForever: no limit), then delivers what is
    // ready; returns the number of callbacks made.
    int RunOnce(std::chrono::milliseconds maxWait);
    // Runs steps until done() holds or timeout passes on the loop's clock (kForever: no limit).
    // done() is checked before the first step and after each one. Returns done()'s last value;
    // false also when called off the loop's thread.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The main thread's loop, created by the first call (which binds it to the calling thread) and
// never destroyed, so that modules may still use it while the process exits.
EventLoop& MainLoop();

}  // namespace qvEngine
