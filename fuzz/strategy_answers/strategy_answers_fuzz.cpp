// Feeds arbitrary JSON to the strategy node's push processor and to the answers of its strategy
// commands, on a node whose cache holds a few seeded strategies and alerts. The first byte picks
// the receiver: the push processor (the rest is the push's notice) or one command (the rest is the
// list of R elements [status, data] answered in turn until the command finishes; a value that is
// no list of lists is one R; a command still waiting at the end ends without its answer).
// Whatever comes in, nothing crashes; every record an observer gets is the command's own; the
// cache keys every record by its id and finds it under its account; and where nothing may change
// (a notice the node does not act on, an answer whose every R is refused), the cache and the alerts
// stay as they were.
#include <cstdint>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "FakeMarketNode.h"
#include "FuzzInput.h"
#include "ListCommands.h"
#include "StrategyCommands.h"
#include "StrategyImpl.h"
#include "StrategyNotices.h"
#include "hostLib/ParallelCommunicate.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"
#include "qvStrategy/StrategyParams.h"
#include "qvTime/CServerTime.h"

namespace {

using qvEngine::RefPtr;
using qvEngine::SStrategyInfo;
using qvfuzz::Check;

constexpr int kReceivers = 10;  // the push processor and nine commands
constexpr int kUsers[] = {7, 8};

class Keeper : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override { got.emplace_back(param); }
    std::vector<RefPtr<FeedbackParam>> got;
};

struct SWorld {
    qvCore Core;
    FakeMarketNode Market;
    CServerTime Time{[] { return uint64_t{1000}; }};
    SWorld() {
        Market.AddInstrument("rb2410", {.ExchangeId = "SHFE", .Currency = 0, .Decimals = 0});
        Time.SetServerTime(1717416000);
        Core.AddNode(NODE_MARKET, &Market);
        Core.AddNode(NODE_TIME, &Time);
    }
};

SWorld& World() {
    static SWorld* world = new SWorld;
    return *world;
}

qvEngine::SPos Position() {
    return qvEngine::SPos("rb2410", qvEngine::TD_BUY, 0, qvEngine::AIM_SPECULATION);
}

void Cache(StrategyImpl& node, int sid, int uid, int type, qvEngine::StrategyParam* param) {
    RefPtr<SStrategyInfo> info = new SStrategyInfo;
    info->Sid = sid;
    info->Uid = uid;
    info->Type = type;
    info->Param = param;
    node.SetStrategy(info.get());
}

// A stop-loss, a conditional order, a trailing take-profit and a system one, with two alerts.
void Seed(StrategyImpl& node) {
    auto* stop = new qvEngine::WinLoseParam;
    stop->Pos = Position();
    stop->Value = 3500;
    Cache(node, 15, 7, qvEngine::ST_STOP_LOSS, stop);
    auto* order = new qvEngine::PrefillParam;
    order->InstrumentId = "rb2410";
    order->Volume = 1;
    Cache(node, 16, 7, qvEngine::ST_UNDERGROUND_ORDER, order);
    auto* trace = new qvEngine::TraceParam;
    trace->Pos = Position();
    trace->PullbackPoint = 10;
    Cache(node, 17, 8, qvEngine::ST_TRACE_STOP_WIN, trace);
    Cache(node, 18, 8, qvEngine::ST_SYS_TRACE_STOP_WIN, nullptr);
    node.GetStrategyAlerts()[17] = {17, 8, 5, "b", "s"};
    node.GetStrategyAlerts()[18] = {18, 8, 6, "b", "s"};
}

// What may not change: the records by id with their enable flags, and the alerts.
using Snapshot = std::tuple<size_t,
                            std::map<int, std::pair<SStrategyInfo*, int>>,
                            std::map<int, std::tuple<int, int64_t, std::string>>>;
Snapshot Take(StrategyImpl& node) {
    Snapshot shot;
    std::get<0>(shot) = node.CachedCount();
    for (int uid : kUsers) {
        for (const auto& [sid, info] : node.GetStrategies(uid)) {
            std::get<1>(shot)[sid] = {info, info->Enable};
        }
    }
    for (const auto& [sid, alert] : node.GetStrategyAlerts()) {
        std::get<2>(shot)[sid] = {alert.Uid, alert.Delta, alert.BubbleText};
    }
    return shot;
}

void CheckCache(StrategyImpl& node) {
    size_t indexed = 0;
    for (int uid : kUsers) {
        for (const auto& [sid, info] : node.GetStrategies(uid)) {
            Check(info != nullptr && node.GetStrategy(sid) == info);
            ++indexed;
        }
    }
    Check(indexed <= node.CachedCount());
    for (const auto& [sid, alert] : node.GetStrategyAlerts()) {
        Check(alert.StrategyId == sid);
    }
}

RefPtr<strategy::CStrategyCommand> MakeCommand(int receiver, StrategyImpl& node) {
    switch (receiver) {
        case 1:
            return new strategy::CQryUsrStrategyCmd(7, nullptr);
        case 2:
            return new strategy::CCreateStrategyCmd(node.GetStrategy(15), 8, nullptr);
        case 3:
            return new strategy::CUpdateStrategyCmd(*node.GetStrategy(17));
        case 4:
            return new strategy::CDelStrategyCmd(15, nullptr);
        case 5: {
            std::list<qvEngine::STracePeakQuery> items;
            for (int sid : {17, 15, 99}) {
                qvEngine::STracePeakQuery item;
                item.Sid = sid;
                item.Uid = 8;
                item.Pos = Position();
                items.push_back(item);
            }
            return new strategy::CQryTraceMarketCmd(items);
        }
        case 6:
            return new strategy::CSetStrategyAlertCmd({19, 8, 7, "b", "s"});
        case 7:
            return new strategy::CDelStrategyAllertCmd({17, 18, 99});
        case 8:
            return new strategy::CQryStrategyAlertCmd({17, 99});
        default:
            return new strategy::CQrySpcStrategyCmd(8);
    }
}

// Whether every R is an array whose status is an integer other than 10000 (a refusal).
bool AllRefused(const std::vector<Json::Value>& rs) {
    for (const Json::Value& r : rs) {
        int64_t status = 0;
        if (!r.isArray() || r.empty() || !qvEngine::JsonRead::TryInt64(r[0], &status) ||
            status == strategy::STATUS_SUCCESS || !(r[0].isInt() || r[0].isUInt())) {
            return false;
        }
    }
    return true;
}

// Answers the command with the R elements of value; true when every R given was refused.
bool Answer(strategy::CStrategyCommand& command, const Json::Value& value) {
    Keeper keeper;
    command.addObserver(&keeper);
    command.BuildRequest();
    const std::vector<Json::Value> given = qvfuzz::AnswerInTurn(command, command.Code(), value);
    for (const RefPtr<FeedbackParam>& record : keeper.got) {
        Check(record && record->Code == command.Code());
        Check(record->Error >= 0 && record->Error <= 2);
    }
    return AllRefused(given);
}

// A notice the node acts on in its cache: an executed strategy with an integer id.
bool ChangesTheCache(const Json::Value& notice) {
    int type = 0;
    int argument = 0;
    return qvEngine::JsonRead::TryInt(qvEngine::JsonRead::At(notice, 0), &type) &&
           type == strategy::NOTIFY_STRATEGY_EXECUTED &&
           qvEngine::JsonRead::TryInt(qvEngine::JsonRead::At(notice, 1), &argument);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Json::Value value;
    if (!qvfuzz::ValueAfterFirstByte(data, size, &value)) {
        return 0;
    }
    SWorld& world = World();
    // Every input starts from the same cache.
    auto node = std::make_unique<StrategyImpl>();
    world.Core.AddNode(NODE_STRATEGY, node.get());
    Seed(*node);
    const Snapshot before = Take(*node);
    const int receiver = data[0] % kReceivers;
    bool unchanged = false;
    if (receiver == 0) {
        RefPtr<strategy::CNotifyCmd> processor = new strategy::CNotifyCmd;
        Json::Value push(Json::arrayValue);
        push.append(strategy::kPushCode);
        push.append(value);
        Check(processor->ProcessFeedback(push) == 2);
        unchanged = !ChangesTheCache(value);
    } else {
        RefPtr<strategy::CStrategyCommand> command = MakeCommand(receiver, *node);
        // A refused delete clears the strategy's delete flag only; the others change nothing.
        unchanged = Answer(*command, value);
    }
    qvEngine::MessageMgr::Instance()->Loop().RunReady();  // posted notices do not pile up
    CheckCache(*node);
    if (unchanged) {
        Check(Take(*node) == before);
    }
    world.Core.RemoveNode(node.get());
    node.reset();
    hostLib::CParallelCommunicate::Release();
    return 0;
}
