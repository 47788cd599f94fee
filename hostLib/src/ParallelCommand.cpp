#include "hostLib/ParallelCommand.h"

#include "hostLib/CommandMgr.h"
#include "qvEngine/ObserverInterfaces.h"

namespace hostLib {

CParallelCommand::CParallelCommand(int flag) : ICommand(flag) {}

CParallelCommand::~CParallelCommand() {
    // Members still held by the manager must not call back into a dead object.
    for (Group& group : groups_) {
        for (Member& member : group.members) {
            if (member.command && member.command->owner_ == this) {
                member.command->owner_ = nullptr;
            }
        }
    }
}

void CParallelCommand::PushbackCmd(ICommand* command) {
    PushbackGroupCmd(std::vector<ICommand*>{command}, nullptr);
}

void CParallelCommand::PushbackGroupCmd(const std::vector<ICommand*>& commands, ICommand* final) {
    Group group;
    for (ICommand* command : commands) {
        if (command) {
            group.members.push_back({command, false});
        }
    }
    group.final = final;
    if (!group.members.empty() || group.final) {
        groups_.push_back(std::move(group));
    }
}

void CParallelCommand::PushbackGroupCmd(const std::list<qvEngine::RefPtr<ICommand>>& commands,
                                        ICommand* final) {
    std::vector<ICommand*> raw;
    for (const auto& command : commands) {
        raw.push_back(command.get());
    }
    PushbackGroupCmd(raw, final);
}

int CParallelCommand::ProcessFeedback(Json::Value&) {
    return 2;
}

void CParallelCommand::BuildRequest() {
    for (Group& group : groups_) {
        for (Member& member : group.members) {
            member.command->BuildRequest();
        }
    }
    status_ = CMD_STATUS_BUILT;
}

std::string CParallelCommand::GetDescription() {
    return "并行请求...";
}

size_t CParallelCommand::MemberCount() const {
    size_t count = 0;
    for (const Group& group : groups_) {
        count += group.members.size();
    }
    return count;
}

ECMDRetCode CParallelCommand::SendOut() {
    CommandMgr* mgr = CommandMgr::Instance();
    if (!mgr || sending_ || done_) {
        return CMD_RET_DISCONNECTED;
    }
    qvEngine::RefPtr<CParallelCommand> keep(this);
    mgr->KeepRunning(this);
    sending_ = true;
    bool allSent = true;
    // Index loops: a member's end (not sent) may release a final command, never a group.
    for (size_t g = 0; g < groups_.size(); ++g) {
        for (size_t m = 0; m < groups_[g].members.size(); ++m) {
            Member& member = groups_[g].members[m];
            qvEngine::RefPtr<ICommand> command = member.command;
            if (command->GetRequestLength() == 0) {
                command->BuildRequest();
            }
            command->owner_ = this;
            mgr->PushCommand(command.get());
            if (command->SendOut() != CMD_RET_SENT) {
                allSent = false;
                command->owner_ = nullptr;
                MemberEnded(groups_[g], groups_[g].members[m]);
            }
        }
    }
    sending_ = false;
    status_ = allSent ? CMD_STATUS_SENT : CMD_STATUS_NOT_SENT;
    // Finals of groups that ended while sending (no members, or none sent) go now.
    for (Group& group : groups_) {
        if (group.ended == group.members.size()) {
            group.final.reset();
        }
    }
    FinishIfDone();
    return allSent ? CMD_RET_SENT : CMD_RET_DISCONNECTED;
}

void CParallelCommand::OnCommandEnded(ICommand* command, ECmdEnd) {
    qvEngine::RefPtr<CParallelCommand> keep(this);
    for (Group& group : groups_) {
        for (Member& member : group.members) {
            if (member.command.get() == command && !member.ended) {
                MemberEnded(group, member);
                FinishIfDone();
                return;
            }
        }
    }
}

void CParallelCommand::FinishIfDone() {
    if (sending_ || done_ || ended_ < MemberCount()) {
        return;
    }
    done_ = true;
    status_ = CMD_STATUS_FINISHED;
    ReportProgress(kParallelDoneText, 100, 1);
    if (CommandMgr* mgr = CommandMgr::Instance()) {
        mgr->StopRunning(this);
    }
}

void CParallelCommand::MemberEnded(Group& group, Member& member) {
    member.ended = true;
    ++group.ended;
    ++ended_;
    const size_t total = MemberCount();
    const int percent = total == 0 ? 100 : static_cast<int>(ended_ * 100 / total);
    std::string text = member.command->GetDescription();
    if (group.ended == group.members.size() && !sending_) {
        // The final command applies what it collected when this last reference goes.
        qvEngine::RefPtr<ICommand> final = std::move(group.final);
    }
    if (ended_ < total) {
        ReportProgress(text, percent, 0);
    }
}

void CParallelCommand::ReportProgress(const std::string& text, int percent, int finished) {
    qvEngine::SLoadingInfo info;
    info.text = text;
    info.percent = percent;
    info.finished = finished;
    Notify<qvEngine::ILoadingObserver>([&](qvEngine::ILoadingObserver& o) { o.Update(info); });
}

}  // namespace hostLib
