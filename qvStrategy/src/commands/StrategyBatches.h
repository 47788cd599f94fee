// The per-account batches run by the parallel runner: create one strategy for every account,
// delete strategies, query every account's strategies. Each command of a batch writes its
// refusal into the batch's record; a command that got no answer or could not be sent leaves the
// batch's time-out text there. The batch's end (its destruction, unless it was stopped) tells its
// observers the record with Error 2 and Kind 2.
#pragma once

#include <set>

#include "StrategyCommands.h"
#include "hostLib/ParallelCommunicate.h"
#include "qvEngine/ObserverInterfaces.h"

namespace strategy {

template <class Record>
class CStrategyBatch : public hostLib::INewCommand {
public:
    CStrategyBatch(int code, const std::set<int>& ids, const char* timeoutText)
        : ids_(ids), record_(new Record), code_(code), timeout_text_(timeoutText) {}
    ~CStrategyBatch() override {
        if (IsStopped()) {
            return;
        }
        record_->Code = code_;
        record_->Error = 2;
        record_->Kind = MultiUserParam::KIND_BATCH_SUMMARY;
        Notify<qvEngine::IFeedbackObserver>(
            [&](qvEngine::IFeedbackObserver& o) { o.Update(record_.get()); });
    }

    int NextCommands(int limit, std::list<qvEngine::RefPtr<hostLib::ICommand>>& out) override {
        while (static_cast<int>(out.size()) < limit && !ids_.empty()) {
            const int id = *ids_.begin();
            ids_.erase(ids_.begin());
            qvEngine::RefPtr<hostLib::ICommand> command = Make(id, record_.get());
            command->addObserver(*this);
            out.push_back(command);
        }
        return ids_.empty() ? 3 : 2;
    }

    Record* Result() const { return record_.get(); }

protected:
    virtual qvEngine::RefPtr<hostLib::ICommand> Make(int id, Record* record) = 0;
    void NoteTimeout(int id) { record_->UserErrors[id] = timeout_text_; }

private:
    std::set<int> ids_;
    qvEngine::RefPtr<Record> record_;
    const int code_;
    const char* const timeout_text_;
};

}  // namespace strategy

class CNewStrategyNewCmd : public strategy::CStrategyBatch<qvEngine::NewStrategyParam> {
public:
    // Holds a deep copy of info; every command gets a deep copy of its own.
    CNewStrategyNewCmd(const std::set<int>& uids, const qvEngine::SStrategyInfo* info);
    void OnCommandTimeout(const hostLib::ICommand* command) override;

protected:
    qvEngine::RefPtr<hostLib::ICommand> Make(int id, qvEngine::NewStrategyParam* record) override;

private:
    qvEngine::RefPtr<qvEngine::SStrategyInfo> info_;
};

class CDelStrategyNewCmd : public strategy::CStrategyBatch<qvEngine::DelStrategyParam> {
public:
    explicit CDelStrategyNewCmd(const std::set<int>& sids);
    // Also clears the strategy's delete mark.
    void OnCommandTimeout(const hostLib::ICommand* command) override;

protected:
    qvEngine::RefPtr<hostLib::ICommand> Make(int id, qvEngine::DelStrategyParam* record) override;
};

class CQryStrategyNewCmd : public strategy::CStrategyBatch<qvEngine::QryStrategyParam> {
public:
    explicit CQryStrategyNewCmd(const std::set<int>& uids);
    void OnCommandTimeout(const hostLib::ICommand* command) override;

protected:
    qvEngine::RefPtr<hostLib::ICommand> Make(int id, qvEngine::QryStrategyParam* record) override;
};
