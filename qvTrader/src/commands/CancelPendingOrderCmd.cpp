#include "commands/CancelPendingOrderCmd.h"

#include <set>

#include "commands/AnswerStatus.h"
#include "orders/OrderCancellation.h"
#include "orders/SubmitRequest.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/trade/OrderRecords.h"
#include "qvTraderImpl.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

namespace {

bool IsStatus(const Json::Value& value, int status) {
    return JsonRead::IsInteger(value) && JsonRead::Int64(value, 0) == status;
}

// An order id of the answer as the stores keep it: decimal text.
std::string IdText(const Json::Value& value) {
    if (value.isString()) {
        return JsonRead::String(value);
    }
    return JsonRead::IsInteger(value) && (value.isBool() || value.isInt64())
               ? std::to_string(JsonRead::Int64(value, 0))
               : std::string();
}

}  // namespace

void CCancelPendingOrderCmd::BuildRequest() {
    Json::Value body(Json::arrayValue);
    for (const std::string& text : order_ids_) {
        int64_t id = 0;
        if (!ParseOrderId(text, id)) {
            qvEngine::CLog::instance()->Error("[Trader ] [废单撤消: 单号无法识别 %s]",
                                              text.c_str());
            SetRequestText(std::string());
            return;
        }
        body.append(Json::Int64(id));
    }
    SetRequest(StandardRequest(CancelPendingOrderParam::kCode, body));
}

int CCancelPendingOrderCmd::ProcessFeedback(Json::Value& answer) {
    qvEngine::RefPtr<CancelPendingOrderParam> param = new CancelPendingOrderParam;
    const Json::Value& result = JsonRead::At(answer, 2);
    const Json::Value& succeeded = JsonRead::At(result, 0);
    const Json::Value& failed = JsonRead::At(result, 1);
    if (IsStatus(succeeded, kStatusFailure)) {
        param->Error = 1;
        param->Text = JsonRead::String(failed);
    }
    if (succeeded.isArray() && IsStatus(JsonRead::At(succeeded, 0), kStatusSuccess)) {
        std::set<int> changed;
        qvTraderImpl* node = qvTraderImpl::Registered();
        const Json::Value& orders = JsonRead::At(succeeded, 1);
        for (Json::ArrayIndex i = 0; node != nullptr && orders.isArray() && i < orders.size();
             ++i) {
            const Json::Value& order = orders[i];
            const std::string requestId = IdText(JsonRead::At(order, 0));
            const int user = JsonRead::Int(JsonRead::At(order, 1), 0);
            // The cancellation return may come after this answer: what the order froze is
            // released now.
            if (!requestId.empty() && OnOrderWithdrawn(user, requestId)) {
                changed.insert(user);
            }
        }
        for (int user : changed) {
            node->NotifyTradeSync(user, TRADE_SYNC_SUBMIT);
        }
    }
    const Json::Value& failures = JsonRead::At(failed, 1);
    if (failed.isArray() && IsStatus(JsonRead::At(failed, 0), kStatusFailure) &&
        failures.isArray() && !failures.empty()) {
        param->Error = 1;
        for (const Json::Value& failure : failures) {
            param->Failed[IdText(JsonRead::At(failure, 0))] =
                JsonRead::String(JsonRead::At(failure, 2));
        }
    }
    Notify<qvEngine::IFeedbackObserver>(
        [&](qvEngine::IFeedbackObserver& o) { o.Update(param.get()); });
    return 2;
}

}  // namespace qvtrader
