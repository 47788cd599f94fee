#include "ListCommands.h"

#include "StrategyImpl.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/trade/TraderTypes.h"
#include "qvStrategy/StrategyCodec.h"

namespace strategy {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

// ---- alert set

CSetStrategyAlertCmd::CSetStrategyAlertCmd(const qvEngine::SStrategyAlert& alert)
    : CStrategyCommand(CMD_SET_STRATEGY_ALERT, "策略预警参数设置..."), alert_(alert) {}

bool CSetStrategyAlertCmd::Body(Json::Value& body) {
    Json::Value object(Json::objectValue);
    object["strategy_id"] = alert_.StrategyId;
    object["uid"] = alert_.Uid;
    object["delta"] = Json::Int64(alert_.Delta);
    object["bubble_text"] = alert_.BubbleText;
    object["sound_file"] = alert_.SoundFile;
    body.append(object);
    return true;
}

int CSetStrategyAlertCmd::OnAnswer(bool passed, const Json::Value& data) {
    RefPtr<FeedbackParam> record = new FeedbackParam(CMD_SET_STRATEGY_ALERT, 0, {});
    StrategyImpl* node = Node();
    if (passed) {
        if (node != nullptr) {
            node->GetStrategyAlerts()[alert_.StrategyId] = alert_;
        }
    } else {
        record->Error = 1;
        record->Text = ReasonText(data);
    }
    Tell(record.get());
    if (node != nullptr) {
        node->NotifyStrategySync(alert_.Uid, TRADE_SYNC_STRATEGY_ALERT);
    }
    return 2;
}

// ---- alert delete and query

CAlertListCmd::CAlertListCmd(int code, const char* description, const std::set<int>& sids)
    : CStrategyCommand(code, description),
      sids_(sids.begin(), sids.end()),
      record_(new qvEngine::StrategyAlertParam) {
    record_->Code = code;
}

bool CAlertListCmd::Body(Json::Value& body) {
    if (sids_.empty()) {
        return false;
    }
    body.append(sids_.front());
    return true;
}

int CAlertListCmd::OnAnswer(bool passed, const Json::Value& data) {
    if (sids_.empty()) {
        return 2;
    }
    const int sid = sids_.front();
    if (passed) {
        Apply(sid, data);
    } else {
        record_->Error = 1;
        record_->AlertErrors.push_back({sid, ReasonText(data)});
    }
    sids_.pop_front();
    if (!sids_.empty()) {
        BuildRequest();
        if (SendOut() == CMD_RET_SENT) {
            return 1;
        }
        for (int rest : sids_) {
            record_->AlertErrors.push_back({rest, hostLib::kLinkLostText});
        }
        record_->Error = 1;
    }
    Tell(record_.get());
    if (StrategyImpl* node = Node()) {
        node->NotifyStrategySync(0, TRADE_SYNC_STRATEGY_ALERT);
    }
    return 2;
}

CDelStrategyAllertCmd::CDelStrategyAllertCmd(const std::set<int>& sids)
    : CAlertListCmd(CMD_DEL_STRATEGY_ALERT, "删除策略预警...", sids) {}

void CDelStrategyAllertCmd::Apply(int, const Json::Value& data) {
    int named = 0;
    StrategyImpl* node = Node();
    if (node != nullptr && JsonRead::TryInt(data, &named)) {
        node->GetStrategyAlerts().erase(named);
    }
}

CQryStrategyAlertCmd::CQryStrategyAlertCmd(const std::set<int>& sids)
    : CAlertListCmd(CMD_QRY_STRATEGY_ALERT, "获取策略预警信息...", sids) {}

// The entry is the one of the id asked for, whatever id the answer names.
void CQryStrategyAlertCmd::Apply(int sid, const Json::Value& data) {
    StrategyImpl* node = Node();
    if (node == nullptr || !data.isObject()) {
        return;
    }
    qvEngine::SStrategyAlert& alert = node->GetStrategyAlerts()[sid];
    alert.StrategyId = sid;
    alert.Uid = JsonRead::Int(data, "uid", 0);
    alert.Delta = JsonRead::Int64(data, "delta", 0);
    alert.BubbleText = JsonRead::String(data, "bubble_text", {});
    alert.SoundFile = JsonRead::String(data, "sound_file", {});
}

// ---- peak query

CQryTraceMarketCmd::CQryTraceMarketCmd(const std::list<qvEngine::STracePeakQuery>& items)
    : CStrategyCommand(CMD_QRY_TRACE_MARKET, "获取动态止盈策略峰值信息..."),
      items_(items.begin(), items.end()) {}

bool CQryTraceMarketCmd::Body(Json::Value& body) {
    if (items_.empty()) {
        return false;
    }
    const qvEngine::STracePeakQuery& item = items_.front();
    body.append(item.Uid);
    qvEngine::WritePosition(body, item.Pos);
    if (!item.LocalId.empty()) {
        body.append(item.LocalId);
    }
    return true;
}

int CQryTraceMarketCmd::OnAnswer(bool passed, const Json::Value& data) {
    if (items_.empty()) {
        return 2;
    }
    StrategyImpl* node = Node();
    qvEngine::SStrategyInfo* info = node ? node->GetStrategy(items_.front().Sid) : nullptr;
    auto* trace = info ? dynamic_cast<qvEngine::TraceParam*>(info->Param.get()) : nullptr;
    if (trace != nullptr) {
        int64_t price = 0;
        if (passed && JsonRead::TryInt64(JsonRead::At(data, 0), &price)) {
            trace->SetMarket(price, JsonRead::UInt(JsonRead::At(data, 1)));
            node->NotifyStrategySync(info->Uid, TRADE_SYNC_STRATEGY);
        } else {
            trace->FailMarket();
        }
    }
    items_.pop_front();
    if (items_.empty()) {
        return 2;
    }
    BuildRequest();
    return SendOut() == CMD_RET_SENT ? 1 : 2;
}

}  // namespace strategy
