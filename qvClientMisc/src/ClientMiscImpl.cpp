#include "ClientMiscImpl.h"

#include "MiscCommands.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/ParallelCommand.h"
#include "qvEngine/Check.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/ObserverInterfaces.h"

using clientmisc::CJoinMatchCmd;
using clientmisc::CQryMatchingCmd;
using clientmisc::CQryTagCmd;
using clientmisc::CQryUsrProfileCmd;
using qvEngine::RefPtr;

namespace {

constexpr const char kTag1Kind[] = "tag_1";
constexpr const char kTag2Kind[] = "tag_2";

// The command layer belongs to the main loop's thread.
bool OnLoopThread(const char* operation) {
    if (qvEngine::MainLoop().IsLoopThread()) {
        return true;
    }
    qvEngine::ReportWrongThread(operation);
    return false;
}

}  // namespace

ClientMiscImpl::ClientMiscImpl() = default;

ClientMiscImpl::~ClientMiscImpl() = default;

void ClientMiscImpl::Init() {}

void ClientMiscImpl::Release() {
    ClientMsgs.clear();
}

qvEngine::SUeser* ClientMiscImpl::GetUserProfile() {
    if (!Profile) {
        Profile = new qvEngine::SUeser;
    }
    return Profile.get();
}

int ClientMiscImpl::Send(hostLib::ICommand* command, qvEngine::IFeedbackObserver* observer) {
    if (!OnLoopThread("qvClientMisc query")) {
        return CMD_RET_DISCONNECTED;
    }
    if (observer != nullptr) {
        command->addObserver(observer);
    }
    if (hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance()) {
        manager->PushCommand(command);
    }
    command->BuildRequest();
    return command->SendOut();
}

int ClientMiscImpl::QueryUserProfile(qvEngine::IFeedbackObserver* observer) {
    RefPtr<CQryUsrProfileCmd> command = new CQryUsrProfileCmd;
    return Send(command.get(), observer);
}

int ClientMiscImpl::QueryProfileAndTags(qvEngine::IObserver* observer) {
    if (!OnLoopThread("qvClientMisc::QueryProfileAndTags")) {
        return CMD_RET_DISCONNECTED;
    }
    // The group's observer hears its progress; each member applies its own answer.
    RefPtr<hostLib::CParallelCommand> group = new hostLib::CParallelCommand;
    group->PushbackCmd(new CQryUsrProfileCmd);
    group->PushbackCmd(new CQryTagCmd(kTag1Kind));
    group->PushbackCmd(new CQryTagCmd(kTag2Kind));
    if (observer != nullptr) {
        group->addObserver(observer);
    }
    group->BuildRequest();
    return group->SendOut();
}

int ClientMiscImpl::JoinMatch(int matchId, qvEngine::IFeedbackObserver* observer) {
    RefPtr<CJoinMatchCmd> command = new CJoinMatchCmd(matchId);
    return Send(command.get(), observer);
}

int ClientMiscImpl::QueryMatching(qvEngine::IFeedbackObserver* observer) {
    RefPtr<CQryMatchingCmd> command = new CQryMatchingCmd;
    return Send(command.get(), observer);
}

int ClientMiscImpl::QueryTag1Names(qvEngine::IFeedbackObserver* observer) {
    RefPtr<CQryTagCmd> command = new CQryTagCmd(kTag1Kind);
    return Send(command.get(), observer);
}

int ClientMiscImpl::QueryTag2Names(qvEngine::IFeedbackObserver* observer) {
    RefPtr<CQryTagCmd> command = new CQryTagCmd(kTag2Kind);
    return Send(command.get(), observer);
}

qvClientMisc::TagNames* ClientMiscImpl::GetTag1Names() {
    return &Tag1Names;
}

qvClientMisc::TagNames* ClientMiscImpl::GetTag2Names() {
    return &Tag2Names;
}

qvClientMisc::ClientMsgList* ClientMiscImpl::GetClientMsgList() {
    return &ClientMsgs;
}
