#include "ScriptImpl.h"

#include "InstanceCommands.h"
#include "InstanceQueries.h"
#include "ProgramCommands.h"
#include "ScriptNotices.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/Check.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"

using qvEngine::RefPtr;

ScriptImpl::ScriptImpl() = default;

ScriptImpl::~ScriptImpl() {
    hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance();
    if (manager != nullptr && notices_) {
        manager->UnReg4Processor(notices_.get());
    }
}

void ScriptImpl::Init() {
    hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance();
    if (manager == nullptr) {
        qvEngine::CLog::instance()->Error("[Script ] [没有命令管理器, 收不到服务器通知]");
        return;
    }
    if (!notices_) {
        notices_ = new script::CNotifyCmd;
    }
    // Registered with the manager of this start, once: the client-base node makes a new manager
    // each time the nodes start again, and the first one's registrations went with it.
    manager->UnReg4Processor(notices_.get());
    manager->Reg4Processor({script::kFirstPushCode, script::kLastPushCode}, notices_.get());
}

void ScriptImpl::Release() {}

int ScriptImpl::Send(hostLib::ICommand* raw, Observer* observer) {
    RefPtr<hostLib::ICommand> command = raw;
    if (!qvEngine::MainLoop().IsLoopThread()) {
        qvEngine::ReportWrongThread("qvScript command");
        return CMD_RET_DISCONNECTED;
    }
    if (observer != nullptr) {
        command->addObserver(observer);
    }
    if (hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance()) {
        manager->PushCommand(command.get());
    }
    command->BuildRequest();
    return command->SendOut();
}

int ScriptImpl::QueryPTradersBy(int filter, Observer* observer) {
    return Send(new script::CQryPTradersCmd(filter), observer);
}

int ScriptImpl::QueryPTraders(Observer* observer) {
    return Send(new script::CQryPTradersCmd, observer);
}

int ScriptImpl::QueryPTraderCode(int traderId, Observer* observer) {
    return Send(new script::CQryPTraderCodeCmd(traderId), observer);
}

int ScriptImpl::QueryTradeTimeSpan(int traderId, int value, Observer* observer) {
    return Send(new script::CTradeTimeSpanCmd(traderId, value), observer);
}

int ScriptImpl::QueryInstanceTradeTimeSpan(std::string instanceId, int value, Observer* observer) {
    return Send(new script::CInstanceTradeTimeSpanCmd(instanceId, value), observer);
}

int ScriptImpl::AddPTrader(const qvEngine::SPTrader& trader, Observer* observer) {
    return Send(new script::CNewPTradersCmd(trader), observer);
}

int ScriptImpl::DeletePTrader(int traderId, Observer* observer) {
    return Send(new script::CDelPTradersCmd(traderId), observer);
}

int ScriptImpl::ModifyPTrader(const qvEngine::SPTrader& trader, Observer* observer) {
    return Send(new script::CModPTradersCmd(trader), observer);
}

int ScriptImpl::QueryInstances(const int& userId, Observer* observer) {
    return Send(new script::CQryPTraderInstancesCmd(userId), observer);
}

int ScriptImpl::CreateSandboxInstance(int traderId,
                                      int value,
                                      const qvEngine::SPTraderTestInfo& info,
                                      Observer* observer) {
    return Send(new script::CSandboxPTraderCmd(traderId, value, info), observer);
}

int ScriptImpl::CreateBackTestInstance(int traderId,
                                       int value,
                                       const qvEngine::SPTraderTestInfo& info,
                                       Observer* observer) {
    return Send(new script::CBackTestPTraderCmd(traderId, value, info), observer);
}

int ScriptImpl::ReservedA(int32_t, int32_t, int32_t) {
    return 1;
}

int ScriptImpl::CreateStageInstance(int traderId, int value, Observer* observer) {
    return Send(new script::CStagePTraderCmd(traderId, value), observer);
}

int ScriptImpl::HaltInstance(std::string instanceId, Observer* observer) {
    return Send(new script::CHaltPTraderCmd(instanceId), observer);
}

int ScriptImpl::PauseInstance(std::string instanceId, Observer* observer) {
    return Send(new script::CPausePTraderCmd(instanceId), observer);
}

int ScriptImpl::ResumeInstance(std::string instanceId, Observer* observer) {
    return Send(new script::CResumePTraderCmd(instanceId), observer);
}

int ScriptImpl::QueryInstanceCode(std::string instanceId, Observer* observer) {
    return Send(new script::CQryPTraderInstanceCodeCmd(instanceId), observer);
}

int ScriptImpl::QueryInstanceTrades(std::string instanceId, Observer* observer) {
    return Send(new script::CQryPTraderInstanceTradesCmd(instanceId), observer);
}

int ScriptImpl::QueryInstanceReport(std::string instanceId, Observer* observer) {
    return Send(new script::CQryPTraderInstanceReportCmd(instanceId), observer);
}

int ScriptImpl::QueryInstanceLog(std::string instanceId, std::string text, Observer* observer) {
    return Send(new script::CQryPTraderInstanceLogCmd(instanceId, text), observer);
}

int ScriptImpl::QueryPTraderTemps(Observer* observer) {
    return Send(new script::CQryPTraderTempsCmd, observer);
}

int ScriptImpl::QueryPTraderTempCode(const std::string& file, Observer* observer) {
    return Send(new script::CQryPTraderTempCodeCmd(file), observer);
}

int ScriptImpl::ReservedB(int32_t, int32_t) {
    return 1;
}

int ScriptImpl::ReservedC(int32_t, int32_t) {
    return 1;
}

int ScriptImpl::ReservedD(int32_t, int32_t) {
    return 1;
}

qvEngine::MinuteMarkMap* ScriptImpl::GetMinuteMarks() {
    return &minute_marks_;
}

qvEngine::PTraderMap* ScriptImpl::GetPTraders() {
    return &ptraders_;
}
