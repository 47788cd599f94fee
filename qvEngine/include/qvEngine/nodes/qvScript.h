// Node interface of the trading-program service module (node type 8): programs with a metadata
// header, program templates, and the sandbox, backtest and live instances that run on the server.
// The operations are in the interface's fixed slot order (0 destructor, 1 Init, 2 Release, then
// below). Everything runs on the main thread.
//
// Every command-making operation sends one command over the trade link and returns its ECMDRetCode
// (1 sent, 2 not sent: the command is then withdrawn and nobody hears of it). The observer, when
// not null, later receives the command's answer record (script/ProgramRecords.h), once per answer
// piece where the command says so; a command that ends without its answer (time-out, closed link)
// hands over its own record type with Error 1 and the reason.
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/qvNode.h"
#include "qvEngine/script/ProgramRecords.h"

namespace qvEngine {
class IFeedbackObserver;
}  // namespace qvEngine

class qvScript : public qvNode {
public:
    using Observer = qvEngine::IFeedbackObserver;

    ~qvScript() override;

    // Program list (4506) of a filter number: the observer gets the whole list in one record; the
    // node's program cache stays.
    virtual int QueryPTradersBy(int filter, Observer* observer) = 0;
    // The list of all programs (4506 "all"): a complete list replaces the program cache
    // (GetPTraders); the observer's record carries no programs.
    virtual int QueryPTraders(Observer* observer) = 0;
    virtual int QueryPTraderCode(int traderId, Observer* observer) = 0;               // 4517
    virtual int QueryTradeTimeSpan(int traderId, int value, Observer* observer) = 0;  // 4519
    virtual int QueryInstanceTradeTimeSpan(std::string instanceId,
                                           int value,
                                           Observer* observer) = 0;                    // 4520
    virtual int AddPTrader(const qvEngine::SPTrader& trader, Observer* observer) = 0;  // 4501
    // 4502: a passed answer removes the id from the program cache.
    virtual int DeletePTrader(int traderId, Observer* observer) = 0;
    virtual int ModifyPTrader(const qvEngine::SPTrader& trader, Observer* observer) = 0;  // 4503
    virtual int QueryInstances(const int& userId, Observer* observer) = 0;                // 4507
    virtual int CreateSandboxInstance(int traderId,
                                      int value,
                                      const qvEngine::SPTraderTestInfo& info,
                                      Observer* observer) = 0;  // 4508
    virtual int CreateBackTestInstance(int traderId,
                                       int value,
                                       const qvEngine::SPTraderTestInfo& info,
                                       Observer* observer) = 0;  // 4518
    // Sends nothing; 1.
    virtual int ReservedA(int32_t a, int32_t b, int32_t c) = 0;
    virtual int CreateStageInstance(int traderId, int value, Observer* observer) = 0;  // 4504
    virtual int HaltInstance(std::string instanceId, Observer* observer) = 0;          // 4505
    virtual int PauseInstance(std::string instanceId, Observer* observer) = 0;         // 4509
    virtual int ResumeInstance(std::string instanceId, Observer* observer) = 0;        // 4510
    virtual int QueryInstanceCode(std::string instanceId, Observer* observer) = 0;     // 4511
    virtual int QueryInstanceTrades(std::string instanceId, Observer* observer) = 0;   // 4512
    virtual int QueryInstanceReport(std::string instanceId, Observer* observer) = 0;   // 4513
    // 4516: one notice per piece of the log.
    virtual int QueryInstanceLog(std::string instanceId, std::string text, Observer* observer) = 0;
    virtual int QueryPTraderTemps(Observer* observer) = 0;                              // 4514
    virtual int QueryPTraderTempCode(const std::string& file, Observer* observer) = 0;  // 4515
    // Send nothing; 1.
    virtual int ReservedB(int32_t a, int32_t b) = 0;
    virtual int ReservedC(int32_t a, int32_t b) = 0;
    virtual int ReservedD(int32_t a, int32_t b) = 0;
    // The node's minute marks (push 60004) and program cache; they live as long as the node.
    virtual qvEngine::MinuteMarkMap* GetMinuteMarks() = 0;
    virtual qvEngine::PTraderMap* GetPTraders() = 0;
};
