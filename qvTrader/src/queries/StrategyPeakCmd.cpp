#include "queries/StrategyPeakCmd.h"

#include "orders/SubmitRequest.h"
#include "queries/QueryAnswer.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonRead.h"
#include "qvTraderImpl.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

namespace {

constexpr int kTrailingLeg = 1;

// Writes the peak (known) or the failure into the user's trailing legs of the key; true when a
// peak was written.
bool MarkLegs(const SStrategyPeakKey& key, bool known, int64_t price, uint32_t time) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (node == nullptr) {
        return false;
    }
    auto& store = node->GetWinlossStrategyMap();
    const auto list = store.find(key.UserId);
    if (list == store.end()) {
        return false;
    }
    bool written = false;
    for (PositionLegs& legs : list->second) {
        if (!(legs.Key.Pos == key.Key.Pos) || legs.Key.OrderId != key.Key.OrderId) {
            continue;
        }
        for (WinlossStrategy* leg : {legs.TakeProfit.get(), legs.StopLoss.get()}) {
            if (leg == nullptr || leg->Type != kTrailingLeg) {
                continue;
            }
            if (known) {
                leg->PeakPrice = price;
                leg->PeakTime = time;
                leg->PeakState = CQryStrategyPeakCmd::kPeakKnown;
                written = true;
            } else {
                leg->PeakState = CQryStrategyPeakCmd::kPeakFailed;
            }
        }
    }
    return written;
}

// The body of a key; false when its order id is no 64-bit integer.
bool PeakBody(const SStrategyPeakKey& key, Json::Value& body) {
    const qvEngine::SPos& pos = key.Key.Pos;
    body = Json::Value(Json::arrayValue);
    body.append(key.UserId);
    body.append(pos.InstrumentId);
    body.append(Json::UInt(pos.Direction != 0 ? 1 : 0));
    body.append(Json::UInt(pos.Aim == 1 ? 1 : 3));
    body.append(Json::UInt(pos.Yesterday != 0 ? 1 : 2));
    if (!key.Key.OrderId.empty()) {
        int64_t orderId = 0;
        if (!ParseOrderId(key.Key.OrderId, orderId)) {
            return false;
        }
        body.append(Json::Int64(orderId));
    }
    return true;
}

}  // namespace

CQryStrategyPeakCmd::CQryStrategyPeakCmd(const std::list<SStrategyPeakKey>& keys)
    : keys_(keys.begin(), keys.end()) {}

CQryStrategyPeakCmd::~CQryStrategyPeakCmd() = default;

void CQryStrategyPeakCmd::BuildRequest() {
    while (!keys_.empty()) {
        Json::Value body;
        if (PeakBody(keys_.front(), body)) {
            SetRequest(StandardRequest(kCode, body));
            return;
        }
        qvEngine::CLog::instance()->Error("[Trader ] [峰值查询的委托号无效: %s]",
                                          keys_.front().Key.OrderId.c_str());
        MarkLegs(keys_.front(), false, 0, 0);
        keys_.pop_front();
    }
}

void CQryStrategyPeakCmd::FailLeft() {
    while (!keys_.empty()) {
        MarkLegs(keys_.front(), false, 0, 0);
        keys_.pop_front();
    }
}

void CQryStrategyPeakCmd::OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) {
    FailLeft();
    hostLib::ICommand::OnNoAnswer(how, text);
}

int CQryStrategyPeakCmd::ProcessFeedback(Json::Value& answer) {
    if (keys_.empty()) {
        return 2;
    }
    const SStrategyPeakKey head = keys_.front();
    keys_.pop_front();
    const Json::Value& data = AnswerData(answer);
    int64_t price = 0;
    // A peak that is no 64-bit integer is a failed answer.
    const bool known =
        AnswerStatus(answer) == ANSWER_SUCCESS && JsonRead::TryInt64(JsonRead::At(data, 0), &price);
    if (MarkLegs(head, known, price, JsonRead::UInt(JsonRead::At(data, 1), 0))) {
        if (qvTraderImpl* node = qvTraderImpl::Registered()) {
            node->NotifyTradeSync(head.UserId, TRADE_SYNC_STRATEGY);
        }
    }
    // The next key that can be asked goes out; one that is not sent fails with the rest.
    BuildRequest();
    if (keys_.empty()) {
        return 2;
    }
    if (SendOut() != CMD_RET_SENT) {
        FailLeft();
        return 2;
    }
    return 1;
}

}  // namespace qvtrader
