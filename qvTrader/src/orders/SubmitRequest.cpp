#include "orders/SubmitRequest.h"

#include <charconv>

#include "MarketFacts.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/json/ObjectText.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/records/WritePriceSource.h"

namespace qvtrader {

using qvEngine::SSubmitInfo;

namespace {

// Values of the body members.
constexpr int kOrderTypeLimit = 0;
constexpr int kOrderTypeMarket = 6;
constexpr int kCondTypeStrategy = 7;  // the legs of a position
constexpr int kCondTypeLegs = 8;      // an order with attached legs
constexpr int kStopTypePercent = 3;
constexpr int kStopTypeTraceWin = 4;
constexpr int kStopTypeTraceLoss = 5;
constexpr int kCondOrderByTime = 1;
constexpr int kCondOrderByPrice = 2;

// Where the attached legs are written: each writes them slightly differently.
enum class ELegs { kOpen, kStrategy, kCondition };

Json::UInt Unsigned(int value) {
    return static_cast<Json::UInt>(value);
}

unsigned Direction(const SSubmitInfo& info) {
    return info.Pos.Direction == qvEngine::TD_BUY ? 1u : 0u;
}

unsigned HedgeFlag(const SSubmitInfo& info) {
    return info.Pos.Aim == qvEngine::AIM_SPECULATION ? 1u : 3u;
}

unsigned PosType(const SSubmitInfo& info) {
    return info.Pos.Yesterday != 0 ? qvEngine::POS_YESTERDAY : qvEngine::POS_TODAY;
}

// The bodies below are written into a Body: a Json::Value object, or a JsonText::ObjectText that
// writes the same text straight away.

// The position members every body carries.
template <typename Body>
void WritePosition(const SSubmitInfo& info, Body& body) {
    body["initiator"] = Unsigned(info.Initiator);
    body["instrument_id"] = info.Pos.InstrumentId;
    body["direction"] = Json::UInt(Direction(info));
    body["hedge_flag"] = Json::UInt(HedgeFlag(info));
    body["pos_type"] = Json::UInt(PosType(info));
}

template <typename Body>
void WritePrice(const SSubmitInfo& info, Body& body) {
    body["order_type"] = info.IsLimit != 0 ? kOrderTypeLimit : kOrderTypeMarket;
    if (info.IsLimit != 0) {
        body["price"] = Json::Int64(info.Price);
    }
}

// A fixed leg's level: a percent leg carries the bits of a double.
Json::Value FixedLevel(const WinlossStrategy& leg) {
    if (leg.Mode == kStopTypePercent) {
        return Json::Value(RateFromBits(leg.Value));
    }
    return Json::Value(Json::Int64(leg.Value));
}

// A fixed stop-loss by price difference under a trailing take-profit kept for the position is
// sent as part of that pair.
bool UnderStoredTrailingWin(const SSubmitInfo& info) {
    qvTrader* node = qvGetNode<qvTrader>(NODE_TRADER);
    if (node == nullptr) {
        return false;
    }
    qvEngine::RefPtr<WinlossStrategy> takeProfit;
    qvEngine::RefPtr<WinlossStrategy> stopLoss;
    node->FindWinlossStrategies(info.Initiator, PositionLegsKey{info.Pos, info.Id}, takeProfit,
                                stopLoss);
    return takeProfit && takeProfit->Type == 1;
}

// Where the leg's order goes; null for a kind that cannot be written.
Json::Value PriceSource(const WinlossStrategy& leg) {
    Json::Value price;
    WritePriceSource(price, leg.PriceSource);
    return price;
}

template <typename Body>
void WriteStopLoss(const SSubmitInfo& info, ELegs where, Body& body) {
    const WinlossStrategy& leg = *info.StopLoss;
    if (where != ELegs::kStrategy) {
        body["cond_type"] = kCondTypeLegs;
    }
    if (leg.Type == 0) {
        int64_t stopType = leg.Mode;
        if (where == ELegs::kStrategy && leg.Mode == 1 && !info.TakeProfit &&
            UnderStoredTrailingWin(info)) {
            stopType = kStopTypeTraceWin;
        }
        body["stop_type"] = static_cast<int>(stopType);
        body["down_level"] = FixedLevel(leg);
    } else {
        body["stop_type"] = kStopTypeTraceLoss;
        body["down_level"] = Json::Int64(leg.Value);
    }
    body["down_price"] = PriceSource(leg);
}

template <typename Body>
void WriteTakeProfit(const SSubmitInfo& info, ELegs where, Body& body) {
    const WinlossStrategy& leg = *info.TakeProfit;
    if (where != ELegs::kStrategy) {
        body["cond_type"] = kCondTypeLegs;
    }
    if (leg.Type == 0) {
        body["stop_type"] = static_cast<int>(leg.Mode);
        body["up_level"] = FixedLevel(leg);
    } else {
        body["stop_type"] = kStopTypeTraceWin;
        Json::Value level(Json::arrayValue);
        level.append(Json::Int64(leg.Mode));  // the first level
        level.append(Json::Int64(leg.Value));
        if (where == ELegs::kStrategy) {
            level.append(leg.Triggered != 0 ? 1 : 0);
        } else if (where == ELegs::kOpen) {
            level.append(0);
        }
        body["up_level"] = level;
    }
    body["up_price"] = PriceSource(leg);
}

// The stop-loss first: with both legs, "stop_type" ends as the take-profit's.
template <typename Body>
void WriteLegs(const SSubmitInfo& info, ELegs where, Body& body) {
    if (info.StopLoss) {
        WriteStopLoss(info, where, body);
    }
    if (info.TakeProfit) {
        WriteTakeProfit(info, where, body);
    }
}

// "entry_order_ref", else "entry_trade_ref"; false for an order reference that is no id.
template <typename Body>
bool WriteOrderReference(const SSubmitInfo& info, Body& body) {
    if (!info.EntryOrderRef.empty()) {
        int64_t ref = 0;
        if (!ParseOrderId(info.EntryOrderRef, ref)) {
            return false;
        }
        body["entry_order_ref"] = Json::Int64(ref);
    } else if (!info.EntryTradeRef.empty()) {
        body["entry_trade_ref"] = info.EntryTradeRef;
    }
    return true;
}

template <typename Body>
bool WriteId(const std::string& text, Body& body) {
    int64_t id = 0;
    if (!ParseOrderId(text, id)) {
        return false;
    }
    body["id"] = Json::Int64(id);
    return true;
}

template <typename Body, typename Id>
bool OpenOrClose(const SSubmitInfo& info, const Id& requestId, Body& body) {
    const bool open = info.OffsetFlag == qvEngine::OP_OPEN;
    body["offset_flag"] = open ? 1 : 2;
    WritePosition(info, body);
    body["vol_total_original"] = Unsigned(info.VolTotalOriginal);
    body["request_id"] = requestId;
    if ((!open || market::IsDomestic(info.Pos.InstrumentId) == 0) &&
        !WriteOrderReference(info, body)) {
        return false;
    }
    WritePrice(info, body);
    if (open) {
        WriteLegs(info, ELegs::kOpen, body);
        for (const char* member : {"valid_type", "valid_time", "sched_time"}) {
            body[member] = 0;
        }
        return true;
    }
    for (const char* member : {"cond_type", "stop_type", "valid_type", "valid_time", "stop_price",
                               "up_price", "up_level", "down_price", "down_level", "sched_time"}) {
        body[member] = 0;
    }
    return true;
}

template <typename Body>
bool StrategyEdit(const SSubmitInfo& info, Body& body) {
    WritePosition(info, body);
    if (!info.Id.empty()) {
        if (!WriteId(info.Id, body)) {
            return false;
        }
        body["cond_type"] = kCondTypeLegs;
    } else {
        body["cond_type"] = kCondTypeStrategy;
    }
    switch (info.SubKind) {
        case 0:
            body["up_level"] = false;  // drop the take-profit leg
            return true;
        case 1:
            body["down_level"] = false;  // drop the stop-loss leg
            return true;
        case 2:
            body["up_level"] = false;
            body["down_level"] = false;
            return true;
        default:
            if (!info.TakeProfit && !info.StopLoss) {
                return false;
            }
            WriteLegs(info, ELegs::kStrategy, body);
            return true;
    }
}

template <typename Body, typename Id>
bool Conditional(const SSubmitInfo& info, const Id& requestId, Body& body) {
    const bool change = info.SubKind != 0;
    const qvEngine::Prefill::Condition* condition = info.Condition.get();
    if (condition == nullptr || (change && condition->Id.empty())) {
        return false;
    }
    body["offset_flag"] = info.OffsetFlag == qvEngine::OP_OPEN ? 1 : 2;
    WritePosition(info, body);
    body["vol_total_original"] = Unsigned(info.VolTotalOriginal);
    body["request_id"] = requestId;
    WritePrice(info, body);
    if (info.StopLoss) {
        WriteStopLoss(info, ELegs::kCondition, body);
    } else if (change) {
        body["cond_type"] = kCondTypeLegs;
        body["down_level"] = false;
    }
    if (info.TakeProfit) {
        WriteTakeProfit(info, ELegs::kCondition, body);
    } else if (change) {
        body["cond_type"] = kCondTypeLegs;
        body["up_level"] = false;
    }
    if (condition->CondOrderType == qvEngine::PF_BY_TIME) {
        body["cond_order_type"] = kCondOrderByTime;
        body["scheduled_time"] = condition->ScheduledTime;
    } else {
        body["cond_order_type"] = kCondOrderByPrice;
        body["cond_order_stop"] = condition->StopBelow == 0 ? "U" : "L";
        body["cond_order_price"] = Json::Int64(condition->CondOrderPrice);
    }
    return !change || WriteId(condition->Id, body);
}

// [operation, [initiator, instrument, direction, null, null, hedge flag, request id, pos type]],
// the position members only for a reverse.
Json::Value AccountAction(const SSubmitInfo& info, const Json::Value& requestId) {
    const bool reverse = info.OffsetFlag == qvEngine::OP_REVERSE;
    Json::Value fields(Json::arrayValue);
    fields.append(Unsigned(info.Initiator));
    fields.append(reverse ? Json::Value(info.Pos.InstrumentId) : Json::Value());
    fields.append(reverse ? Json::Value(Json::UInt(Direction(info))) : Json::Value());
    fields.append(Json::Value());
    fields.append(Json::Value());
    fields.append(reverse ? Json::Value(Json::UInt(HedgeFlag(info))) : Json::Value());
    fields.append(requestId);
    fields.append(reverse ? Json::Value(Json::UInt(PosType(info))) : Json::Value());
    Json::Value body(Json::arrayValue);
    body.append(info.OffsetFlag);
    body.append(fields);
    return body;
}

// The code and body of info's request: an object body into object, a list body (account
// operations, cancellations) into list. false as BuildSubmitRequest.
template <typename Body, typename Id>
bool WriteBody(const SSubmitInfo& info,
               const Id& requestId,
               int& code,
               Body& object,
               Json::Value& list) {
    if (info.Kind == qvEngine::SK_STRATEGY) {
        code = SUBMIT_EDIT;
        return StrategyEdit(info, object);
    }
    if (info.Kind == qvEngine::SK_CONDITION) {
        code = info.SubKind == 0 ? SUBMIT_ORDER : SUBMIT_EDIT;
        return Conditional(info, requestId, object);
    }
    switch (info.OffsetFlag) {
        case qvEngine::OP_OPEN:
        case qvEngine::OP_CLOSE:
            code = SUBMIT_ORDER;
            return OpenOrClose(info, requestId, object);
        case qvEngine::OP_REVERSE:
        case qvEngine::OP_CLEAR:
        case qvEngine::OP_CANCEL_ALL:
            code = SUBMIT_ACTION;
            list = AccountAction(info, Json::Value(requestId));
            return true;
        case qvEngine::OP_CANCEL: {
            int64_t target = 0;
            if (!ParseOrderId(info.EntryOrderRef, target)) {
                return false;
            }
            code = SUBMIT_CANCEL;
            list = Json::Value(Json::arrayValue);
            list.append(Unsigned(info.Initiator));
            list.append(info.Pos.InstrumentId);
            list.append(info.EntryOrderRef);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

bool BuildSubmitRequest(const SSubmitInfo& info,
                        const Json::Value& requestId,
                        SSubmitRequest& out) {
    Json::Value object(Json::objectValue);
    Json::Value list;
    if (!WriteBody(info, requestId, out.Code, object, list)) {
        return false;
    }
    out.Body = list.isNull() ? std::move(object) : std::move(list);
    return true;
}

bool WriteSubmitRequest(const SSubmitInfo& info,
                        const std::string& requestId,
                        int& code,
                        std::string& body) {
    qvEngine::JsonText::ObjectText object;
    Json::Value list;
    if (!WriteBody(info, requestId, code, object, list)) {
        return false;
    }
    if (list.isNull()) {
        object.AppendTo(&body);
    } else {
        qvEngine::JsonText::Append(list, &body);
    }
    return true;
}

bool ParseOrderId(const std::string& text, int64_t& id) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || next != end) {
        return false;
    }
    id = value;
    return true;
}

void ToUpperAscii(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
}

bool WritesLegs(const SSubmitInfo& info) {
    if (info.Kind == qvEngine::SK_STRATEGY) {
        return info.SubKind < 0 || info.SubKind > 2;
    }
    return info.Kind == qvEngine::SK_CONDITION || info.OffsetFlag == qvEngine::OP_OPEN;
}

}  // namespace qvtrader
