// The exported system-strategy and alert calls.
#include "TradeKit/Strategies.h"
#include "TradeKit/TradeData.h"
#include "nodes/Nodes.h"
#include "qvEngine/nodes/qvStrategy.h"
#include "qvStrategy/StrategyInfo.h"
#include "strategies/StrategyBusiness.h"
#include "strategies/SysStrategyTexts.h"

namespace tradeKit {

namespace {

bool IsSystemKind(int type) {
    return type == qvEngine::ST_TIME ||
           (type >= qvEngine::ST_STOP_LOSS && type <= qvEngine::ST_ABS_EQUITY);
}

}  // namespace

void GetSysStrategy(std::set<int>& out) {
    qvStrategy* strategy = StrategyNode("GetSysStrategy");
    if (strategy == nullptr) {
        return;
    }
    for (const auto& [sid, listed] : strategy->GetStrategies(UserId())) {
        const qvEngine::SStrategyInfo* info = strategy->GetStrategy(sid);
        if (info != nullptr && info->UsrDef == 0 && IsSystemKind(info->Type)) {
            out.insert(sid);
        }
    }
}

SysStrategy GetSysStrategyInfo(int id) {
    qvStrategy* strategy = StrategyNode("GetSysStrategyInfo");
    return RenderSysStrategy(id, strategy != nullptr ? strategy->GetStrategy(id) : nullptr);
}

void GetStrategyAlert(std::map<int, StrategyAlertInfo>& out) {
    out.clear();
    qvStrategy* strategy = StrategyNode("GetStrategyAlert");
    if (strategy == nullptr) {
        return;
    }
    for (const auto& [sid, alert] : strategy->GetStrategyAlerts()) {
        StrategyAlertInfo& entry = out[alert.StrategyId];
        entry.StrategyId = alert.StrategyId;
        entry.Uid = alert.Uid;
        entry.Delta = alert.Delta;
        entry.BubbleText = alert.BubbleText;
        entry.SoundFile = alert.SoundFile;
    }
}

void SetStrategyAlert(StrategyAlertInfo& alert) {
    alert.Uid = UserId();
    qvStrategy* strategy = StrategyNode("SetStrategyAlert");
    if (strategy == nullptr) {
        return;
    }
    qvEngine::SStrategyAlert copy;
    copy.StrategyId = alert.StrategyId;
    copy.Uid = alert.Uid;
    copy.Delta = alert.Delta;
    copy.BubbleText = alert.BubbleText;
    copy.SoundFile = alert.SoundFile;
    strategy->SetStrategyAlert(copy, StrategyBusinessIfCreated());
}

void DelStrategyAlert(const std::set<int>& ids) {
    if (qvStrategy* strategy = StrategyNode("DelStrategyAlert")) {
        strategy->DelStrategyAlerts(ids, StrategyBusinessIfCreated());
    }
}

}  // namespace tradeKit
