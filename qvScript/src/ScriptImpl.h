// The trading-program service node (node type 8): makes the service's commands, keeps the minute
// marks of push 60004 and the program cache of the "all" program list, and registers the push
// processor at start. Main thread only.
#pragma once

#include "hostLib/Command.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/nodes/qvScript.h"

class ScriptImpl : public qvScript {
public:
    ScriptImpl();
    // Takes the push processor out of a command manager that is still there: the manager outlives
    // this module and would otherwise call code that has been unloaded.
    ~ScriptImpl() override;
    ScriptImpl(const ScriptImpl&) = delete;
    ScriptImpl& operator=(const ScriptImpl&) = delete;

    // Registers the push processor for 10002 to 10006 with the command manager of this start.
    void Init() override;
    // Nothing: the caches live as long as the node.
    void Release() override;

    int QueryPTradersBy(int filter, Observer* observer) override;
    int QueryPTraders(Observer* observer) override;
    int QueryPTraderCode(int traderId, Observer* observer) override;
    int QueryTradeTimeSpan(int traderId, int value, Observer* observer) override;
    int QueryInstanceTradeTimeSpan(std::string instanceId, int value, Observer* observer) override;
    int AddPTrader(const qvEngine::SPTrader& trader, Observer* observer) override;
    int DeletePTrader(int traderId, Observer* observer) override;
    int ModifyPTrader(const qvEngine::SPTrader& trader, Observer* observer) override;
    int QueryInstances(const int& userId, Observer* observer) override;
    int CreateSandboxInstance(int traderId,
                              int value,
                              const qvEngine::SPTraderTestInfo& info,
                              Observer* observer) override;
    int CreateBackTestInstance(int traderId,
                               int value,
                               const qvEngine::SPTraderTestInfo& info,
                               Observer* observer) override;
    int ReservedA(int32_t a, int32_t b, int32_t c) override;
    int CreateStageInstance(int traderId, int value, Observer* observer) override;
    int HaltInstance(std::string instanceId, Observer* observer) override;
    int PauseInstance(std::string instanceId, Observer* observer) override;
    int ResumeInstance(std::string instanceId, Observer* observer) override;
    int QueryInstanceCode(std::string instanceId, Observer* observer) override;
    int QueryInstanceTrades(std::string instanceId, Observer* observer) override;
    int QueryInstanceReport(std::string instanceId, Observer* observer) override;
    int QueryInstanceLog(std::string instanceId, std::string text, Observer* observer) override;
    int QueryPTraderTemps(Observer* observer) override;
    int QueryPTraderTempCode(const std::string& file, Observer* observer) override;
    int ReservedB(int32_t a, int32_t b) override;
    int ReservedC(int32_t a, int32_t b) override;
    int ReservedD(int32_t a, int32_t b) override;
    qvEngine::MinuteMarkMap* GetMinuteMarks() override;
    qvEngine::PTraderMap* GetPTraders() override;

private:
    // Attaches the observer, pushes, builds and sends a command made with new: the sending result.
    // A command the link did not take is withdrawn by the manager at once.
    static int Send(hostLib::ICommand* command, Observer* observer);

    qvEngine::MinuteMarkMap minute_marks_;
    qvEngine::PTraderMap ptraders_;
    qvEngine::RefPtr<hostLib::ICommand> notices_;
};
