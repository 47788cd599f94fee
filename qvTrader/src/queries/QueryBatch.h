// The per-user batch pattern: a batch holds a set of user ids and, each time hostLib's parallel
// runner asks, issues one query command per user, smallest id first. Every command carries the
// batch's observers and tells them its own user's result; a refusal or a time-out is also noted in
// the batch's summary under the user. When the runner releases the batch, the summary (Kind 2,
// Error 2, the batch's code) goes to the observers, unless the batch was stopped and says it keeps
// quiet then.
#pragma once

#include <list>
#include <set>
#include <string>

#include "hostLib/ParallelCommunicate.h"
#include "qvEngine/ObserverInterfaces.h"

namespace qvtrader {

inline constexpr const char kBatchTimeoutText[] = "查询超时";

template <typename Command, typename Result>
class CQueryBatch : public hostLib::INewCommand {
public:
    ~CQueryBatch() override {
        if (IsStopped() != 0 && !summary_after_stop_) {
            return;
        }
        summary_->Kind = MultiUserParam::KIND_BATCH_SUMMARY;
        summary_->Code = code_;
        summary_->Error = 2;
        FeedbackParam* told = summary_.get();
        Notify<qvEngine::IFeedbackObserver>(
            [&](qvEngine::IFeedbackObserver& o) { o.Update(told); });
    }

    int NextCommands(int limit, std::list<qvEngine::RefPtr<hostLib::ICommand>>& out) override {
        if (limit > 0) {
            while (!users_.empty() && static_cast<int>(out.size()) < limit) {
                const int user = *users_.begin();
                users_.erase(users_.begin());
                qvEngine::RefPtr<hostLib::ICommand> command = MakeCommand(user);
                command->addObserver(*this);
                out.push_back(command);
            }
        }
        return Answer(!users_.empty());
    }

    void OnCommandTimeout(const hostLib::ICommand* command) override {
        if (const auto* own = dynamic_cast<const Command*>(command)) {
            summary_->UserErrors[own->UserId()] = kBatchTimeoutText;
        }
    }

    bool IsSameAs(const hostLib::INewCommand*) override { return false; }

    const std::set<int>& PendingUsers() const { return users_; }
    Result& Summary() { return *summary_; }

protected:
    CQueryBatch(const std::set<int>& users, int code, bool summaryAfterStop)
        : users_(users), summary_(new Result), code_(code), summary_after_stop_(summaryAfterStop) {}

    // The command of one user, pointed at the summary.
    virtual qvEngine::RefPtr<Command> MakeCommand(int user) = 0;
    // The NextCommands result: 2 while users remain, 3 once none do.
    virtual int Answer(bool usersRemain) { return usersRemain ? 2 : 3; }

    std::set<int> users_;
    qvEngine::RefPtr<Result> summary_;

private:
    int code_;
    bool summary_after_stop_;
};

}  // namespace qvtrader
