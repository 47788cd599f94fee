// The command manager: holds the commands waiting for answers, hands each received payload to its
// command or to the push processors, and ends commands whose answer never comes.
//
// The client-base node makes the one manager (new CommandMgr) and deletes it; the links' data
// callbacks are the four static entry points. Everything runs on the main thread.
//
// Dispatch of a payload: it is converted from the wire coding to UTF-8 and parsed (any failure:
// logged and dropped); then, first match wins. A payload that starts [integer, "identifier", of a
// command waiting on the link is first offered to that command unparsed (ProcessFeedbackText);
// only what it declines is parsed and dispatched as below. "The link" is the link the payload came
// in on (DeliveringLink(), which the network node sets), or any link of the entry point when that
// is not known.
//   1. element 1 is the identifier text of a command waiting on the link: that command;
//   2. element 0 is (answers that carry no code): that command;
//   3. element 0 is an integer inside registered processor regions: every such processor, in
//      registration order, each with its own copy (a processor stays registered whatever it
//      returns);
//   4. element 1 or 0 is an identifier this process handed out, of a command that no longer waits
//      (answered, withdrawn, timed out, its link closed) or waits on another link: logged and
//      dropped, so that no server can answer another link's command;
//   5. the oldest command sent on the link whose request carried no identifier;
//   6. otherwise the payload is logged and dropped.
//
// A command waits on the link it was sent on until its answer, its withdrawal, its time-out or the
// close of that link (ReportLinkClosed): a close ends it at once with OnNoAnswer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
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
    // Ends the commands waiting on link with OnNoAnswer(CMD_END_LINK_LOST, ...) naming linkName;
    // ReportLinkClosed calls it. Commands sent later on the link (by the observers told here) wait
    // as usual.
    void EndCommandsOfLink(unsigned link, const std::string& linkName);

    size_t PendingCount() const { return pending_.size(); }
    bool IsPending(uint64_t id) const { return pending_.count(id) != 0; }

private:
    friend class ICommand;
    friend class CParallelCommand;

    struct Pending {
        qvEngine::RefPtr<ICommand> command;
        uint64_t order = 0;      // push order
        uint64_t deadline = 0;   // clock time at which it ends unanswered
        bool sent = false;       // handed to its link (set just before the send, so that an
                                 // answer during the send finds it)
        bool sending = false;    // its SendOut runs
        bool answering = false;  // its ProcessFeedback runs (it may close its own link)
        std::string lost;  // the notice of its link's close during the send or the answer, if any
        unsigned link = 0;
    };
    struct Processor {
        OperandRegion region;
        qvEngine::RefPtr<ICommand> command;
    };

    // From ICommand::SendOut, before and after the link is asked to send.
    void OnSending(ICommand* command, unsigned link);
    void OnSendDone(ICommand* command, bool sent);
    // Parallel commands stay alive here while their members run.
    void KeepRunning(CParallelCommand* group);
    void StopRunning(CParallelCommand* group);

    int Withdraw(uint64_t id);
    // Hands an answer to the waiting command id: handle runs it and returns what ProcessFeedback
    // returns, or 0 when the command declined the answer (nothing happened). False when no
    // command waits under id or it declined.
    bool Deliver(uint64_t id, const std::function<int(ICommand&)>& handle);
    // The answer is the last processor's to change.
    bool DeliverToProcessors(int64_t code, Json::Value& answer);
    // Whether a command waits for answers coming in on link (0: any link of entry).
    bool WaitsOn(const Pending& p, EFeedbackEntry entry, unsigned link) const;
    uint64_t OldestWithoutIdentifier(EFeedbackEntry entry, unsigned link) const;
    // Takes a pending command out and tells it and its owner that it ended unanswered.
    void EndUnanswered(uint64_t id, ECmdStatus status, ECmdEnd how, const std::string& text);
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
