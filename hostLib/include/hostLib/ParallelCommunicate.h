// The per-user batch runner.
//
// A batch (INewCommand) hands out commands when asked (NextCommands); the runner sends them with
// at most GetLimit() commands of all batches in flight, asks again as commands end, and tells a
// batch of each of its commands that got no answer (timed out, or its link closed) or could not be
// sent (OnCommandTimeout). A batch is released once it has nothing more to issue and none of its
// commands is waiting; batches send their summaries from their destructors.
//
// NextCommands results: odd (1, 3) means the batch has issued everything; even (0, 2) means it
// may have more later, and it is asked again when one of its commands ends. A batch that returns
// even while adding nothing and having nothing in flight could never be asked again, so it counts
// as done.
//
// Callers push a batch and make the two start calls: PushCommand(batch), BuildRequest(),
// SendOut(). StopCommand takes the batch's address as its id (the value a node hands out).
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>

#include "hostLib/Command.h"

namespace hostLib {

class INewCommand : public qvEngine::RefObj, public qvEngine::ISubject {
public:
    INewCommand();
    ~INewCommand() override;
    INewCommand(const INewCommand&) = delete;
    INewCommand& operator=(const INewCommand&) = delete;

    // Appends up to limit new commands to out (the limit is advice: extra commands wait their
    // turn). See the header comment for the result.
    virtual int NextCommands(int limit, std::list<qvEngine::RefPtr<ICommand>>& out) = 0;
    // One of the batch's commands got no answer (timed out, or its link closed) or could not be
    // sent. Default: nothing.
    virtual void OnCommandTimeout(const ICommand* command);
    // A batch pushed while a batch that is the same is queued or running is refused. Default:
    // false.
    virtual bool IsSameAs(const INewCommand* other);
    // Default: sets the stop flag.
    virtual void Stop();

    int IsStopped() const { return m_Stop; }

protected:
    int m_Stop = 0;
};

class CParallelCommunicate : public ICommand, private ICommandOwner {
public:
    static constexpr int kDefaultLimit = 4;

    // The runner, made on first use.
    static CParallelCommunicate* Instance();
    // Deletes the runner; its batches are released without being stopped.
    static void Release();

    // Queues a batch. 0 for null, for a batch already queued, and for a batch that IsSameAs one
    // queued or running (that batch gets Stop and is not kept).
    int PushCommand(INewCommand* batch);
    // Never receives answers of its own.
    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override;
    // Asks the batches for commands and sends them: 2 when one could not be sent, else 1.
    ECMDRetCode SendOut() override;

    // Stops a batch: Stop(), its unsent commands are dropped and its commands in flight
    // withdrawn, so it is released. 1 when the batch was known.
    int StopCommand(uintptr_t id);
    int StopCommand(INewCommand* batch);
    // Stops every batch.
    void Clear();

    void SetLimit(int limit) { limit_ = limit < 1 ? 1 : limit; }
    int GetLimit() const { return limit_; }
    size_t InFlight() const { return flying_.size(); }
    size_t BatchCount() const { return batches_.size(); }

private:
    struct Batch {
        qvEngine::RefPtr<INewCommand> batch;
        bool done_issuing = false;
        int open = 0;  // commands issued and not yet ended (waiting or in flight)
    };
    struct Issued {
        INewCommand* batch;
        qvEngine::RefPtr<ICommand> command;
    };

    CParallelCommunicate();
    ~CParallelCommunicate() override;

    void OnCommandEnded(ICommand* command, ECmdEnd how) override;
    void Pump();
    bool SendWaiting();
    bool SendOne(Issued issued);
    Batch* Find(INewCommand* batch);
    void Ask(Batch& batch);
    void ReleaseFinished();

    std::list<Batch> batches_;
    std::deque<Issued> waiting_;
    std::map<ICommand*, Issued> flying_;
    int limit_ = kDefaultLimit;
    bool pumping_ = false;
    bool pump_again_ = false;
    bool send_failed_ = false;
};

}  // namespace hostLib
