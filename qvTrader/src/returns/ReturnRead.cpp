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

using K = EReturnKey;

// "request_id": a string, or an array whose element 0 is one.
std::string RequestIdOf(const CReturnFields& fields) {
    const Json::Value& value = fields[K::kRequestId];
    return JsonRead::String(value.isArray() ? JsonRead::At(value, 0) : value);
}

std::string VarietyOf(const std::string& instrument) {
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    return market != nullptr ? market->GetVariety(instrument) : std::string();
}

}  // namespace

bool CheckRequiredKeys(const CReturnFields& fields, std::string* reason) {
    uint32_t initiator = 0;
    int status = 0;
    if (!fields.Body().isObject()) {
        *reason = "回报不是对象";
        return false;
    }
    const Json::Value& initiatorValue = fields[K::kInitiator];
    if (!IsJsonInteger(initiatorValue) || (initiator = JsonRead::UInt(initiatorValue, 0)) == 0 ||
        initiator > static_cast<uint32_t>(INT32_MAX)) {
        *reason = "缺少发起用户";
        return false;
    }
    const Json::Value& statusValue = fields[K::kOrderStatus];
    if (!IsJsonInteger(statusValue) || !JsonRead::TryInt(statusValue, &status)) {
        *reason = "缺少报单状态";
        return false;
    }
    // The lots ("vol_traded", "vol_total_original") and the time are read as the return gives
    // them, 0 when missing: account actions carry neither, and a fill without lots is refused by
    // the return check.
    return true;
}

void ReadReturn(int code, const CReturnFields& fields, SReturn& out) {
    out.Code = code;
    out.CondType = JsonRead::Int(fields[K::kCondType], 0);
    out.CondOrderType = JsonRead::Int(fields[K::kCondOrderType], 0);
    out.Operation = JsonRead::Int(fields[K::kOffsetFlag], -1);
    out.Rtn = new RtnSubmit;
    RtnSubmit& rtn = *out.Rtn;
    rtn.Initiator = static_cast<int>(JsonRead::UInt(fields[K::kInitiator], 0));
    rtn.InitiatorId = JsonRead::Int(fields[K::kInitiatorId], -1);
    rtn.OrderSource = JsonRead::Int(fields[K::kOrderSource], -1);
    rtn.OrderSourceInitiator =
        static_cast<int>(JsonRead::UInt(fields[K::kOrderSourceInitiator], 0));
    rtn.RequestId = RequestIdOf(fields);
    rtn.Id = IntegerText(fields[code == PUSH_ORDER_RETURN ? K::kId : K::kOrderId]);
    rtn.ContractNo = JsonRead::String(fields[K::kContractNo], "");
    rtn.EntryOrderRef = IntegerText(fields[K::kEntryOrderRef]);
    rtn.EntryTradeRef = JsonRead::String(fields[K::kEntryTradeRef], "");
    for (const Json::Value& entry : Records(fields[K::kEntryContracts])) {
        qvEngine::CContract contract;
        contract.ContractNo = JsonRead::String(JsonRead::At(entry, 0));
        contract.Volume = JsonRead::UInt(JsonRead::At(entry, 1), 0);
        rtn.EntryContracts.push_back(contract);
    }

    out.Presence = 0;
    const Json::Value& instrument = fields[K::kInstrumentId];
    if (instrument.isString()) {
        rtn.Pos.InstrumentId = JsonRead::String(instrument);
        out.Presence |= PRESENT_INSTRUMENT;
    }
    const Json::Value& direction = fields[K::kDirection];
    if (IsJsonInteger(direction)) {
        rtn.Pos.Direction =
            JsonRead::Int64(direction, 0) != 0 ? qvEngine::TD_BUY : qvEngine::TD_SELL;
        out.Presence |= PRESENT_DIRECTION;
    }
    const Json::Value& hedge = fields[K::kHedgeFlag];
    if (IsJsonInteger(hedge)) {
        rtn.Pos.Aim =
            JsonRead::Int64(hedge, 0) == 1 ? qvEngine::AIM_SPECULATION : qvEngine::AIM_HEDGE;
        out.Presence |= PRESENT_HEDGE;
    }
    const Json::Value& posType = fields[K::kPosType];
    if (IsJsonInteger(posType)) {
        rtn.Pos.Yesterday = JsonRead::Int64(posType, 0) == qvEngine::POS_TODAY ? 0 : 1;
        out.Presence |= PRESENT_POS_TYPE;
    }

    const bool hasProductId = fields.Has(K::kProductId);
    const Json::Value& product = hasProductId ? fields[K::kProductId] : fields[K::kProductCode];
    if (product.isString()) {
        rtn.ProductId = JsonRead::String(product);
    } else if (!hasProductId && !fields.Has(K::kProductCode) && !rtn.Pos.InstrumentId.empty()) {
        rtn.ProductId = VarietyOf(rtn.Pos.InstrumentId);
    }
    JsonRead::TryInt(fields[K::kDecInPrice], &rtn.DecInPrice);
    rtn.OrderType = JsonRead::Int(fields[K::kOrderType], 0);
    rtn.Price = JsonRead::Int64(fields[K::kPrice], 0);
    const Json::Value& currency = fields[K::kCurrency];
    if (currency.isString()) {
        rtn.Currency = g_CurrencyServer2Local(JsonRead::String(currency));
    }
    rtn.Commission = JsonToInt64(fields[K::kCommission], 0);
    rtn.Margin = JsonToInt64(fields[K::kMargin], 0);
    rtn.OrderStatus = JsonRead::Int(fields[K::kOrderStatus], -2);
    rtn.VolTraded = JsonRead::Int(fields[K::kVolTraded], 0);
    rtn.VolTotalOriginal = JsonRead::Int(fields[K::kVolTotalOriginal], 0);
    rtn.Timestamp = JsonRead::UInt(fields[K::kTimestamp], 0);
    rtn.Text = JsonRead::String(fields[K::kReason], "");
    out.ScheduledTime = JsonRead::Int(fields[K::kScheduledTime], 0);
    out.CondOrderStop = JsonRead::String(fields[K::kCondOrderStop], "");
    out.CondOrderPrice = JsonToInt64(fields[K::kCondOrderPrice], 0);
    SStopLegValues legs;
    legs.condType = out.CondType;
    legs.stopType = &fields[K::kStopType];
    legs.up = &fields[K::kUpLevel];
    legs.down = &fields[K::kDownLevel];
    legs.upPrice = &fields[K::kUpPrice];
    legs.downPrice = &fields[K::kDownPrice];
    ReadStopLegs(legs, out.TakeProfit, out.StopLoss);
}

}  // namespace qvtrader
