#include "queries/StrategyPeakCmd.h"

#include <cstdlib>

#include "queries/QueryAnswer.h"
#include "qvEngine/json/JsonRead.h"
#include "qvTraderImpl.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

CQryStrategyPeakCmd::CQryStrategyPeakCmd(const std::list<SStrategyPeakKey>& keys)
    : keys_(keys.begin(), keys.end()) {}

CQryStrategyPeakCmd::~CQryStrategyPeakCmd() = default;

void CQryStrategyPeakCmd::BuildRequest() {
    if (keys_.empty()) {
        return;
    }
    const SStrategyPeakKey& head = keys_.front();
    const qvEngine::SPos& pos = head.Key.Pos;
    Json::Value body(Json::arrayValue);
    body.append(head.UserId);
    body.append(pos.InstrumentId);
    body.append(Json::UInt(pos.Direction != 0 ? 1 : 0));
    body.append(Json::UInt(pos.Aim == 1 ? 1 : 3));
    body.append(Json::UInt(pos.Yesterday != 0 ? 1 : 2));
    if (!head.Key.OrderId.empty()) {
        body.append(std::atoi(head.Key.OrderId.c_str()));
    }
    SetRequest(StandardRequest(kCode, body));
}

int CQryStrategyPeakCmd::ProcessFeedback(Json::Value& answer) {
    if (keys_.empty()) {
        return 2;
    }
    const SStrategyPeakKey head = keys_.front();
    keys_.pop_front();
    if (qvTraderImpl* node = qvTraderImpl::Registered()) {
        const bool success = AnswerStatus(answer) == ANSWER_SUCCESS;
        const Json::Value& data = AnswerData(answer);
        bool changed = false;
        auto& store = node->GetWinlossStrategyMap();
        const auto list = store.find(head.UserId);
        if (list != store.end()) {
            for (PositionLegs& legs : list->second) {
                if (!(legs.Key.Pos == head.Key.Pos) || legs.Key.OrderId != head.Key.OrderId) {
                    continue;
                }
                for (WinlossStrategy* leg : {legs.TakeProfit.get(), legs.StopLoss.get()}) {
                    if (leg == nullptr || leg->Type != 1) {
                        continue;
                    }
                    if (success) {
                        leg->PeakPrice = JsonRead::Int(JsonRead::At(data, 0), 0);
                        leg->PeakTime = JsonRead::UInt(JsonRead::At(data, 1), 0);
                        leg->PeakState = 2;
                        changed = true;
                    } else {
                        leg->PeakState = 3;
                    }
                }
            }
        }
        if (changed) {
            node->NotifyTradeSync(head.UserId, TRADE_SYNC_STRATEGY);
        }
    }
    if (keys_.empty()) {
        return 2;
    }
    BuildRequest();
    SendOut();
    return 1;
}

}  // namespace qvtrader
