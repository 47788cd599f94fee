#include "hostLib/ParallelCommunicate.h"

#include <vector>

#include "hostLib/CommandMgr.h"
#include "hostLib/HostLog.h"

namespace hostLib {

INewCommand::INewCommand() = default;
INewCommand::~INewCommand() = default;
void INewCommand::OnCommandTimeout(const ICommand*) {}
bool INewCommand::IsSameAs(const INewCommand*) {
    return false;
}
void INewCommand::Stop() {
    m_Stop = 1;
}

namespace {

qvEngine::RefPtr<CParallelCommunicate>& Runner() {
    static qvEngine::RefPtr<CParallelCommunicate> runner;
    return runner;
}

}  // namespace

CParallelCommunicate::CParallelCommunicate() = default;

CParallelCommunicate::~CParallelCommunicate() {
    for (auto& [command, issued] : flying_) {
        if (command->owner_ == this) {
            command->owner_ = nullptr;
        }
    }
}

CParallelCommunicate* CParallelCommunicate::Instance() {
    if (!Runner()) {
        Runner() = new CParallelCommunicate;
    }
    return Runner().get();
}

void CParallelCommunicate::Release() {
    // Moved out first: batches released by the destructor may ask for the instance.
    qvEngine::RefPtr<CParallelCommunicate> runner = std::move(Runner());
}

int CParallelCommunicate::PushCommand(INewCommand* batch) {
    if (!batch || Find(batch)) {
        return 0;
    }
    qvEngine::RefPtr<INewCommand> held(batch);
    for (Batch& other : batches_) {
        if (batch->IsSameAs(other.batch.get())) {
            batch->Stop();
            return 0;
        }
    }
    batches_.push_back({held, false, 0});
    return 1;
}

int CParallelCommunicate::ProcessFeedback(Json::Value&) {
    return 2;
}

void CParallelCommunicate::BuildRequest() {}

std::string CParallelCommunicate::GetDescription() {
    return "并行查询...";
}

ECMDRetCode CParallelCommunicate::SendOut() {
    send_failed_ = false;
    Pump();
    return send_failed_ ? CMD_RET_DISCONNECTED : CMD_RET_SENT;
}

CParallelCommunicate::Batch* CParallelCommunicate::Find(INewCommand* batch) {
    for (Batch& b : batches_) {
        if (b.batch.get() == batch) {
            return &b;
        }
    }
    return nullptr;
}

void CParallelCommunicate::Pump() {
    if (pumping_) {
        pump_again_ = true;  // the running pump goes round once more
        return;
    }
    qvEngine::RefPtr<CParallelCommunicate> keep(this);
    pumping_ = true;
    do {
        pump_again_ = false;
        SendWaiting();
        for (Batch& batch : batches_) {
            if (!waiting_.empty() || static_cast<int>(flying_.size()) >= limit_) {
                break;
            }
            Ask(batch);
            SendWaiting();
        }
        ReleaseFinished();
    } while (pump_again_);
    pumping_ = false;
}

void CParallelCommunicate::Ask(Batch& batch) {
    while (!batch.done_issuing && waiting_.empty() && static_cast<int>(flying_.size()) < limit_) {
        qvEngine::RefPtr<INewCommand> held = batch.batch;
        std::list<qvEngine::RefPtr<ICommand>> out;
        int result = 1;
        try {
            result = held->NextCommands(limit_ - static_cast<int>(flying_.size()), out);
        } catch (...) {
            LogError("[Command] [批量命令出错]");
            result = 1;
        }
        if (result & 1) {
            batch.done_issuing = true;
        }
        for (auto& command : out) {
            if (command) {
                waiting_.push_back({held.get(), command});
                ++batch.open;
            }
        }
        if (out.empty()) {
            if (batch.open == 0) {
                batch.done_issuing = true;  // nothing will ever ask it again
            }
            return;  // it waits for answers
        }
    }
}

bool CParallelCommunicate::SendWaiting() {
    bool sent = false;
    while (!waiting_.empty() && static_cast<int>(flying_.size()) < limit_) {
        Issued issued = std::move(waiting_.front());
        waiting_.pop_front();
        sent = SendOne(std::move(issued)) || sent;
    }
    return sent;
}

bool CParallelCommunicate::SendOne(Issued issued) {
    CommandMgr* mgr = CommandMgr::Instance();
    ICommand* command = issued.command.get();
    bool sent = false;
    if (mgr) {
        if (command->GetRequestLength() == 0) {
            command->BuildRequest();
        }
        command->owner_ = this;
        flying_[command] = issued;
        mgr->PushCommand(command);
        sent = command->SendOut() == CMD_RET_SENT;
    }
    if (!sent) {
        send_failed_ = true;
        auto it = flying_.find(command);
        if (it != flying_.end()) {
            flying_.erase(it);
        }
        command->owner_ = nullptr;
        if (Batch* batch = Find(issued.batch)) {
            --batch->open;
            qvEngine::RefPtr<INewCommand> held = batch->batch;
            held->OnCommandTimeout(command);
        }
    }
    return sent;
}

void CParallelCommunicate::OnCommandEnded(ICommand* command, ECmdEnd how) {
    auto it = flying_.find(command);
    if (it == flying_.end()) {
        return;
    }
    Issued issued = std::move(it->second);
    flying_.erase(it);
    if (Batch* batch = Find(issued.batch)) {
        --batch->open;
        if (how == CMD_END_TIMED_OUT || how == CMD_END_LINK_LOST) {
            qvEngine::RefPtr<INewCommand> held = batch->batch;
            held->OnCommandTimeout(command);
        }
    }
    Pump();
}

void CParallelCommunicate::ReleaseFinished() {
    std::vector<qvEngine::RefPtr<INewCommand>> finished;
    for (auto it = batches_.begin(); it != batches_.end();) {
        if (it->done_issuing && it->open <= 0) {
            finished.push_back(std::move(it->batch));
            it = batches_.erase(it);
        } else {
            ++it;
        }
    }
    // Released here, after the list is consistent: a destructor may push a new batch.
    finished.clear();
}

int CParallelCommunicate::StopCommand(uintptr_t id) {
    return StopCommand(reinterpret_cast<INewCommand*>(id));
}

int CParallelCommunicate::StopCommand(INewCommand* batch) {
    Batch* found = batch ? Find(batch) : nullptr;
    if (!found) {
        return 0;
    }
    qvEngine::RefPtr<CParallelCommunicate> keep(this);
    qvEngine::RefPtr<INewCommand> held = found->batch;
    held->Stop();
    found->done_issuing = true;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->batch == batch) {
            --found->open;
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<uint64_t> flying;
    for (const auto& [command, issued] : flying_) {
        if (issued.batch == batch) {
            flying.push_back(command->GetId());
        }
    }
    // Each withdrawal comes back through OnCommandEnded, which lets the batch go after its last.
    CommandMgr* mgr = CommandMgr::Instance();
    for (uint64_t id : flying) {
        if (!mgr || !mgr->StopCommand(std::to_string(id))) {
            // Not held by the manager (it was replaced): forget it here.
            for (auto it = flying_.begin(); it != flying_.end(); ++it) {
                if (it->first->GetId() == id) {
                    it->first->owner_ = nullptr;
                    flying_.erase(it);
                    if (Batch* b = Find(batch)) {
                        --b->open;
                    }
                    break;
                }
            }
        }
    }
    Pump();
    return 1;
}

void CParallelCommunicate::Clear() {
    std::vector<INewCommand*> all;
    for (Batch& batch : batches_) {
        all.push_back(batch.batch.get());
    }
    for (INewCommand* batch : all) {
        StopCommand(batch);
    }
}

}  // namespace hostLib
