// Feeds arbitrary JSON to the trading-program service's push processor and to the answers of its
// twenty commands, through one entry. The first byte picks the receiver: the push processor (with
// a push code of 10002 to 10006) or one of the commands 4501 to 4520; the rest is the push's
// notice, or the list of R elements [status, data] answered in turn until the command finishes (a
// value that is no list is one R; a command still waiting at the end ends without its answer).
// Whatever comes in, nothing crashes, a command finishes within its page cap, every record an
// observer gets is the command's own with its code, the program cache holds no null record and keys
// every program by its id, and every minute mark sits under its key and its minute.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClientMiscImpl.h"
#include "FuzzInput.h"
#include "InstanceCommands.h"
#include "InstanceQueries.h"
#include "ProgramCommands.h"
#include "ScriptImpl.h"
#include "ScriptNotices.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"
#include "qvTime/CServerTime.h"

namespace {

using qvEngine::RefPtr;

constexpr int kCommands = 20;

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

class Keeper : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override { got.emplace_back(param); }
    std::vector<RefPtr<FeedbackParam>> got;
};

struct SNodes {
    qvCore* Core = new qvCore;
    ScriptImpl* Script = new ScriptImpl;
    ClientMiscImpl* Misc = new ClientMiscImpl;
    CServerTime* Time = new CServerTime([] { return uint64_t{1000}; });
    SNodes() {
        Time->SetServerTime(1717416000);
        Core->AddNode(NODE_SCRIPT, Script);
        Core->AddNode(NODE_CLIENT_MISC, Misc);
        Core->AddNode(NODE_TIME, Time);
    }
};

SNodes& Nodes() {
    static SNodes* nodes = new SNodes;
    return *nodes;
}

RefPtr<script::CScriptCommand> MakeCommand(int code) {
    qvEngine::SPTrader program;
    program.id = 3;
    program.name = "n";
    program.code = "x";
    qvEngine::SPTraderTestInfo info;
    info.init_cash = 100;
    switch (code) {
        case 4501:
            return new script::CNewPTradersCmd(program);
        case 4502:
            return new script::CDelPTradersCmd(3);
        case 4503:
            return new script::CModPTradersCmd(program);
        case 4504:
            return new script::CStagePTraderCmd(3, 1);
        case 4505:
            return new script::CHaltPTraderCmd("i");
        case 4506:
            return new script::CQryPTradersCmd;
        case 4507:
            return new script::CQryPTraderInstancesCmd(7);
        case 4508:
            return new script::CSandboxPTraderCmd(3, 1, info);
        case 4509:
            return new script::CPausePTraderCmd("i");
        case 4510:
            return new script::CResumePTraderCmd("i");
        case 4511:
            return new script::CQryPTraderInstanceCodeCmd("i");
        case 4512:
            return new script::CQryPTraderInstanceTradesCmd("i");
        case 4513:
            return new script::CQryPTraderInstanceReportCmd("i");
        case 4514:
            return new script::CQryPTraderTempsCmd;
        case 4515:
            return new script::CQryPTraderTempCodeCmd("t");
        case 4516:
            return new script::CQryPTraderInstanceLogCmd("i", "");
        case 4517:
            return new script::CQryPTraderCodeCmd(3);
        case 4518:
            return new script::CBackTestPTraderCmd(3, 1, info);
        case 4519:
            return new script::CTradeTimeSpanCmd(3, 1);
        default:
            return new script::CInstanceTradeTimeSpanCmd("i", 1);
    }
}

// The command of the first byte (first % 21 is 1 to 20); 4506 is the filtered list when
// first / 21 is odd.
RefPtr<script::CScriptCommand> MakeReceiver(uint8_t first) {
    const int code = 4500 + first % (kCommands + 1);
    if (code == 4506 && (first / (kCommands + 1)) % 2 == 1) {
        return new script::CQryPTradersCmd(5);
    }
    return MakeCommand(code);
}

void Answer(script::CScriptCommand& command, const Json::Value& value) {
    Keeper keeper;
    command.addObserver(&keeper);
    command.BuildRequest();
    qvfuzz::AnswerInTurn(command, command.Code(), value);
    for (const RefPtr<FeedbackParam>& record : keeper.got) {
        Check(record && record->Code == command.Code());
        Check(record->Error >= 0 && record->Error <= 2);
    }
}

void CheckNode(ScriptImpl* node) {
    for (const auto& [id, trader] : *node->GetPTraders()) {
        Check(trader && trader->id == id);
    }
    for (const auto& [key, minutes] : *node->GetMinuteMarks()) {
        for (const auto& [minute, mark] : minutes) {
            Check(mark.Key == key && minute == mark.Time / 60 * 60 && mark.Time >= 0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Json::Value value;
    if (!qvfuzz::ValueAfterFirstByte(data, size, &value)) {
        return 0;
    }
    SNodes& nodes = Nodes();
    const uint8_t first = data[0];
    if (first % (kCommands + 1) == 0) {
        RefPtr<script::CNotifyCmd> processor = new script::CNotifyCmd;
        Json::Value push(Json::arrayValue);
        push.append(script::kFirstPushCode + first % 5);
        push.append(value);
        Check(processor->ProcessFeedback(push) == 2);
    } else {
        RefPtr<script::CScriptCommand> command = MakeReceiver(first);
        Answer(*command, value);
    }
    CheckNode(nodes.Script);
    // Every input starts from the same stores.
    nodes.Script->GetMinuteMarks()->clear();
    nodes.Script->GetPTraders()->clear();
    nodes.Misc->GetClientMsgList()->clear();
    qvEngine::MessageMgr::Instance()->Loop().RunReady();  // the posted notices do not pile up
    return 0;
}
