// The command manager: holds the commands waiting for answers, hands each received payload to its
// command or to the push processors, and ends commands whose answer never comes.
//
// The client-base node makes the one manager (new CommandMgr) and deletes it; the links' data
// callbacks are the four static entry points. Everything runs on the main thread.
//
// Dispatch of a payload: it is converted from the wire coding to UTF-8 and parsed (any failure:
// logged and dropped); then, first match wins:
//   1. element 1 is the identifier text of a pending command: that command;
//   2. element 0 is (answers that carry no code): that command;
//   3. element 0 is an integer inside registered processor regions: every such processor, in
//      registration order, each with its own copy (a processor stays registered whatever it
//      returns);
//   4. the oldest sent command of the entry point's links whose request carried no identifier;
//   5. otherwise the payload is logged and dropped.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "hostLib/Command.h"
#include "hostLib/CommandClock.h"

namespace hostLib {

class CParallelCommand;

// A range of push codes, both ends included.
struct OperandRegion {
    int first = 0;
    int last = 0;
};

// Which entry point a payload came through.
enum EFeedbackEntry : int {
    FEEDBACK_AUTHEN = 0,       // authentication and market-authentication links
    FEEDBACK_CMD = 1,          // trade and query links
    FEEDBACK_MARKET = 2,       // market link
    FEEDBACK_MARKET_DOWN = 3,  // market-download link
};

class CommandMgr {
public:
    static constexpr unsigned kDefaultTimeoutMs = 30000;

    // The new manager becomes the instance. clock: the time-out source (the default when null).
    explicit CommandMgr(ICommandClock* clock = nullptr);
    // Releases every held command without telling anyone; the instance becomes null.
    ~CommandMgr();
    CommandMgr(const CommandMgr&) = delete;
    CommandMgr& operator=(const CommandMgr&) = delete;

    static CommandMgr* Instance();

    // Holds the command until it ends, so that answers carrying its identifier reach it. 1 when
    // taken; 0 for null or a command already held.
    int PushCommand(ICommand* command);
    // Withdraws a held command: 1 when one was held.
    int StopCommand(RawPtr<TDGUID> id);
    int StopCommand(const std::string& id);
    // Pushes with a code inside region reach the processor's ProcessFeedback from now on. 0 for a
    // null processor or an empty region.
    int Reg4Processor(OperandRegion region, ICommand* processor);
    // Removes every registration of the processor (a module removes its processors before its
    // code is unloaded); the number removed.
    int UnReg4Processor(ICommand* processor);

    // The links' data callbacks: one whole payload each; the result is meaningless.
    static unsigned ProcessAuthenFeedBack(QVBuffer buffer);
    static unsigned ProcessCmdFeedBack(QVBuffer buffer);
    static unsigned ProcessMarketFeedBack(QVBuffer buffer);
    static unsigned ProcessMarketDownFeedBack(QVBuffer buffer);
    // What the entry points call; never throws. 1 when the payload reached a command or processor.
    unsigned Dispatch(EFeedbackEntry entry, const char* data, int length);

    // A command ends when this long passes without an answer (counted from its push and again
    // from each partial answer).
    void SetTimeout(unsigned ms);
    unsigned GetTimeout() const { return timeout_ms_; }
    // Ends the commands whose time is up; the clock's timer calls it.
    void CheckTimeouts();

    size_t PendingCount() const { return pending_.size(); }
    bool IsPending(uint64_t id) const { return pending_.count(id) != 0; }

private:
    friend class ICommand;
    friend class CParallelCommand;

    struct Pending {
        qvEngine::RefPtr<ICommand> command;
        uint64_t order = 0;     // push order
        uint64_t deadline = 0;  // clock time at which it ends unanswered
        bool sent = false;
        unsigned link = 0;
    };
    struct Processor {
        OperandRegion region;
        qvEngine::RefPtr<ICommand> command;
    };

    // From ICommand::SendOut.
    void OnSent(ICommand* command, unsigned link);
    void OnNotSent(ICommand* command);
    // Parallel commands stay alive here while their members run.
    void KeepRunning(CParallelCommand* group);
    void StopRunning(CParallelCommand* group);

    int Withdraw(uint64_t id);
    bool Deliver(uint64_t id, Json::Value& answer);
    bool DeliverToProcessors(int64_t code, const Json::Value& answer);
    uint64_t OldestWithoutIdentifier(EFeedbackEntry entry) const;
    void End(qvEngine::RefPtr<ICommand> command, ECmdEnd how);
    void ArmTimer();
    void DisarmTimerWhenIdle();

    ICommandClock* clock_;
    unsigned timeout_ms_ = kDefaultTimeoutMs;
    unsigned timer_id_ = 0;
    uint64_t next_order_ = 1;
    std::map<uint64_t, Pending> pending_;  // by identifier
    std::vector<Processor> processors_;
    std::vector<qvEngine::RefPtr<CParallelCommand>> running_;

    static CommandMgr* me_;
};

}  // namespace hostLib
