#include "returns/ReturnRead.h"

#include "JsonMoney.h"
#include "hostLib/Currency.h"
#include "queries/QueryAnswer.h"
#include "queries/StopLegs.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

namespace {

// "request_id": a string, or an array whose element 0 is one.
std::string RequestIdOf(const Json::Value& body) {
    const Json::Value& value = JsonRead::Member(body, "request_id");
    return JsonRead::String(value.isArray() ? JsonRead::At(value, 0) : value);
}

std::string VarietyOf(const std::string& instrument) {
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    return market != nullptr ? market->GetVariety(instrument) : std::string();
}

}  // namespace

bool CheckRequiredKeys(const Json::Value& body, std::string* reason) {
    uint32_t initiator = 0;
    int status = 0;
    if (!body.isObject()) {
        *reason = "回报不是对象";
        return false;
    }
    const Json::Value& initiatorValue = JsonRead::Member(body, "initiator");
    if (!IsJsonInteger(initiatorValue) || (initiator = JsonRead::UInt(initiatorValue, 0)) == 0 ||
        initiator > static_cast<uint32_t>(INT32_MAX)) {
        *reason = "缺少发起用户";
        return false;
    }
    if (!IsJsonInteger(JsonRead::Member(body, "order_status")) ||
        !JsonRead::TryInt(JsonRead::Member(body, "order_status"), &status)) {
        *reason = "缺少报单状态";
        return false;
    }
    // The lots ("vol_traded", "vol_total_original") and the time are read as the return gives
    // them, 0 when missing: account actions carry neither, and a fill without lots is refused by
    // the return check.
    return true;
}

void ReadReturn(int code, const Json::Value& body, SReturn& out) {
    out.Code = code;
    out.CondType = JsonRead::Int(body, "cond_type", 0);
    out.CondOrderType = JsonRead::Int(body, "cond_order_type", 0);
    out.Operation = JsonRead::Int(body, "offset_flag", -1);
    out.Rtn = new RtnSubmit;
    RtnSubmit& rtn = *out.Rtn;
    rtn.Initiator = static_cast<int>(JsonRead::UInt(body, "initiator", 0));
    rtn.InitiatorId = JsonRead::Int(body, "initiator_id", -1);
    rtn.OrderSource = JsonRead::Int(body, "order_source", -1);
    rtn.OrderSourceInitiator = static_cast<int>(JsonRead::UInt(body, "order_source_initiator", 0));
    rtn.RequestId = RequestIdOf(body);
    rtn.Id = IntegerText(JsonRead::Member(body, code == PUSH_ORDER_RETURN ? "id" : "order_id"));
    rtn.ContractNo = JsonRead::String(body, "contract_no", "");
    rtn.EntryOrderRef = IntegerText(JsonRead::Member(body, "entry_order_ref"));
    rtn.EntryTradeRef = JsonRead::String(body, "entry_trade_ref", "");
    for (const Json::Value& entry : Records(JsonRead::Member(body, "entry_contracts"))) {
        qvEngine::CContract contract;
        contract.ContractNo = JsonRead::String(JsonRead::At(entry, 0));
        contract.Volume = JsonRead::UInt(JsonRead::At(entry, 1), 0);
        rtn.EntryContracts.push_back(contract);
    }

    out.Presence = 0;
    const Json::Value& instrument = JsonRead::Member(body, "instrument_id");
    if (instrument.isString()) {
        rtn.Pos.InstrumentId = JsonRead::String(instrument);
        out.Presence |= PRESENT_INSTRUMENT;
    }
    const Json::Value& direction = JsonRead::Member(body, "direction");
    if (IsJsonInteger(direction)) {
        rtn.Pos.Direction =
            JsonRead::Int64(direction, 0) != 0 ? qvEngine::TD_BUY : qvEngine::TD_SELL;
        out.Presence |= PRESENT_DIRECTION;
    }
    const Json::Value& hedge = JsonRead::Member(body, "hedge_flag");
    if (IsJsonInteger(hedge)) {
        rtn.Pos.Aim =
            JsonRead::Int64(hedge, 0) == 1 ? qvEngine::AIM_SPECULATION : qvEngine::AIM_HEDGE;
        out.Presence |= PRESENT_HEDGE;
    }
    const Json::Value& posType = JsonRead::Member(body, "pos_type");
    if (IsJsonInteger(posType)) {
        rtn.Pos.Yesterday = JsonRead::Int64(posType, 0) == qvEngine::POS_TODAY ? 0 : 1;
        out.Presence |= PRESENT_POS_TYPE;
    }

    const Json::Value& product = JsonRead::Has(body, "product_id")
                                     ? JsonRead::Member(body, "product_id")
                                     : JsonRead::Member(body, "product_code");
    if (product.isString()) {
        rtn.ProductId = JsonRead::String(product);
    } else if (!JsonRead::Has(body, "product_id") && !JsonRead::Has(body, "product_code") &&
               !rtn.Pos.InstrumentId.empty()) {
        rtn.ProductId = VarietyOf(rtn.Pos.InstrumentId);
    }
    JsonRead::TryInt(JsonRead::Member(body, "dec_in_price"), &rtn.DecInPrice);
    rtn.OrderType = JsonRead::Int(body, "order_type", 0);
    rtn.Price = JsonRead::Int64(body, "price", 0);
    const Json::Value& currency = JsonRead::Member(body, "currency");
    if (currency.isString()) {
        rtn.Currency = g_CurrencyServer2Local(JsonRead::String(currency));
    }
    rtn.Commission = JsonToInt64(body, "commission", 0);
    rtn.Margin = JsonToInt64(body, "margin", 0);
    rtn.OrderStatus = JsonRead::Int(body, "order_status", -2);
    rtn.VolTraded = JsonRead::Int(body, "vol_traded", 0);
    rtn.VolTotalOriginal = JsonRead::Int(body, "vol_total_original", 0);
    rtn.Timestamp = JsonRead::UInt(body, "timestamp", 0);
    rtn.Text = JsonRead::String(body, "reason", "");
    out.ScheduledTime = JsonRead::Int(body, "scheduled_time", 0);
    out.CondOrderStop = JsonRead::String(body, "cond_order_stop", "");
    out.CondOrderPrice = JsonToInt64(body, "cond_order_price", 0);
    ReadStopLegs(body, out.TakeProfit, out.StopLoss);
}

}  // namespace qvtrader
