#include "queries/OrderQueryCmds.h"

#include "JsonMoney.h"
#include "MarketFacts.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/Currency.h"
#include "queries/HistoryTexts.h"
#include "queries/StopLegs.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;
using qvEngine::SSubmitInfo;

namespace {

// What current and past orders read alike.
RefPtr<SSubmitInfo> ReadOrder(const Json::Value& object, bool current) {
    RefPtr<SSubmitInfo> order = new SSubmitInfo;
    order->OffsetFlag = JsonRead::Int(object, "offset_flag", 0);
    order->RequestId = JsonRead::String(object, "request_id", "");
    order->EntryOrderRef = IntegerText(JsonRead::Member(object, "entry_order_ref"));
    order->EntryTradeRef = JsonRead::String(object, "entry_trade_ref", "");
    order->Id = IntegerText(JsonRead::Member(object, "id"));
    qvEngine::SPos& pos = order->Pos;
    pos.Direction = qvEngine::TD_NONE;
    pos.Yesterday = 0;
    pos.Aim = 0;
    const Json::Value& instrument = JsonRead::Member(object, "instrument_id");
    if (instrument.isString()) {
        pos.InstrumentId = JsonRead::String(instrument);
        if (current && market::IsDomestic(pos.InstrumentId) == 0) {
            pos.Aim = qvEngine::AIM_SPECULATION;
        }
    }
    if (IsJsonInteger(JsonRead::Member(object, "direction"))) {
        pos.Direction = JsonRead::Int(object, "direction", 0) == 1 ? 1 : 0;
    }
    if (IsJsonInteger(JsonRead::Member(object, "hedge_flag"))) {
        pos.Aim = JsonRead::Int(object, "hedge_flag", 0) == 1 ? 1 : 3;
    }
    if (IsJsonInteger(JsonRead::Member(object, "pos_type"))) {
        pos.Yesterday = JsonRead::Int(object, "pos_type", 0) == 1 ? 1 : 0;
    }
    order->VolTotalOriginal = JsonRead::Int(object, "vol_total_original", 0);
    order->VolRemain = order->VolTotalOriginal - JsonRead::Int(object, "vol_traded", 0);
    order->OrderStatus = JsonRead::Int(object, "order_status", qvEngine::OS_INVALID);
    order->CreatedAt = static_cast<uint32_t>(JsonRead::Int64(object, "created_at", 0));
    order->UpdatedAt = static_cast<uint32_t>(JsonRead::Int64(object, "updated_at", 0));
    JsonRead::TryInt(JsonRead::Member(object, "order_source"), &order->OrderSource);
    if (IsJsonInteger(JsonRead::Member(object, "order_source_initiator"))) {
        order->OrderSourceInitiator =
            static_cast<int>(JsonRead::UInt(object, "order_source_initiator", 0));
    }
    JsonRead::TryInt(JsonRead::Member(object, "dec_in_price"), &order->DecInPrice);
    const Json::Value& product = JsonRead::Member(object, "product_id");
    if (product.isString()) {
        order->ProductId = JsonRead::String(product);
    }
    const Json::Value& type = JsonRead::Member(object, "order_type");
    order->IsLimit = IsJsonInteger(type) && JsonRead::Int(type, 0) == 6 ? 0 : 1;
    order->Price = g_PriceServer2Local(JsonToInt64(object, "price", 0), pos.InstrumentId);
    order->TradeAvgPrice =
        g_PriceServer2Local(JsonToInt64(object, "trade_avg_price", 0), pos.InstrumentId);
    for (const Json::Value& entry : Records(JsonRead::Member(object, "entry_contracts"))) {
        qvEngine::CContract contract;
        contract.ContractNo = JsonRead::String(JsonRead::At(entry, 0));
        contract.Volume = JsonRead::UInt(JsonRead::At(entry, 1), 0);
        order->EntryContracts.push_back(contract);
    }
    return order;
}

qvEngine::Prefill ReadPrefill(const Json::Value& object,
                              int condOrderType,
                              const RefPtr<WinlossStrategy>& tp,
                              const RefPtr<WinlossStrategy>& sl) {
    qvEngine::Prefill prefill;
    prefill.RequestId = JsonRead::String(object, "request_id", "");
    prefill.Id = IntegerText(JsonRead::Member(object, "id"));
    if (condOrderType == 1) {
        prefill.CondOrderType = qvEngine::PF_BY_TIME;
        prefill.ScheduledTime = JsonRead::Int(object, "scheduled_time", 0);
    } else {
        prefill.CondOrderType = qvEngine::PF_BY_PRICE;
        prefill.StopBelow = JsonRead::String(object, "cond_order_stop", "") == "U" ? 0 : 1;
        prefill.CondOrderPrice = JsonToInt64(object, "cond_order_price", 0);
    }
    prefill.InstrumentId = JsonRead::String(object, "instrument_id", "");
    const int offset = JsonRead::Int(object, "offset_flag", 0);
    const bool buy = JsonRead::Int(object, "direction", 0) == 1;
    if (market::IsDomestic(prefill.InstrumentId) == 1) {
        prefill.OffsetFlag = offset == 1 ? 1 : 2;
        prefill.IsSell = offset == 1 ? !buy : buy;
    } else {
        prefill.OffsetFlag = 1;
        prefill.IsSell = !buy;
    }
    prefill.HedgeFlag = JsonRead::Int(object, "hedge_flag", 0);
    prefill.PosType = JsonRead::Int(object, "pos_type", 0);
    prefill.Volume = JsonRead::Int(object, "vol_total_original", 0);
    const Json::Value& type = JsonRead::Member(object, "order_type");
    if (IsJsonInteger(type) && JsonRead::Int(type, 0) == 6) {
        prefill.Price = qvEngine::SExePrice();
    } else {
        prefill.Price = qvEngine::SExePrice(qvEngine::PK_LIMIT, JsonToInt64(object, "price", 0));
    }
    SetPrefillLegs(prefill, tp.get(), sl.get());
    return prefill;
}

}  // namespace

void ReadCurrentOrders(const Json::Value& records, SubmitParam& result) {
    for (const Json::Value& object : Records(records)) {
        RefPtr<WinlossStrategy> tp;
        RefPtr<WinlossStrategy> sl;
        ReadStopLegs(object, tp, sl);
        const Json::Value& condOrder = JsonRead::Member(object, "cond_order_type");
        const int condOrderType = IsJsonInteger(condOrder) ? JsonRead::Int(condOrder, 0) : 0;
        if (condOrderType == 1 || condOrderType == 2) {
            if (JsonRead::Int(object, "order_status", 0) == qvEngine::OS_PENDING) {
                result.Prefills.push_back(ReadPrefill(object, condOrderType, tp, sl));
            }
            continue;
        }
        RefPtr<SSubmitInfo> order = ReadOrder(object, true);
        if (order->OrderStatus == 7 || order->OrderStatus == 8 || order->OrderStatus == 9) {
            order->Kind = qvEngine::SK_ACTION;
        }
        const int condType = JsonRead::Int(object, "cond_type", 0);
        if (tp || sl) {
            result.Strategies.push_back(
                PositionLegs{PositionLegsKey{order->Pos, condType == 8 ? order->Id : ""}, tp, sl});
        }
        if (order->OrderStatus != qvEngine::OS_TRADED &&
            order->OrderStatus != qvEngine::OS_CANCELLED && condType != 7) {
            result.Submits.Add(order.get());
        }
    }
}

void ReadPastOrders(const Json::Value& records, SubmitParam& result) {
    for (const Json::Value& object : Records(records)) {
        RefPtr<SSubmitInfo> order = ReadOrder(object, false);
        const int offset = JsonRead::Int(object, "offset_flag", 0);
        order->Kind = offset == 1 || offset == 2 ? qvEngine::SK_ORDER : qvEngine::SK_ACTION;
        if (order->OrderStatus == 7 || order->OrderStatus == 8 || order->OrderStatus == 9) {
            order->Kind = qvEngine::SK_ACTION;
        }
        const Json::Value& cond = JsonRead::Member(object, "cond_type");
        if (IsJsonInteger(cond) && JsonRead::Int(cond, 0) == 7) {
            order->Kind = qvEngine::SK_STRATEGY;
        }
        const Json::Value& condOrder = JsonRead::Member(object, "cond_order_type");
        if (IsJsonInteger(condOrder) &&
            (JsonRead::Int(condOrder, 0) == 1 || JsonRead::Int(condOrder, 0) == 2)) {
            order->Kind = qvEngine::SK_CONDITION;
        }
        FillHistoryTexts(object, *order);
        result.Submits.Append(order.get());
    }
}

RefPtr<qvEngine::STradedInfo> ReadFill(const Json::Value& object, bool past) {
    RefPtr<qvEngine::STradedInfo> fill = new qvEngine::STradedInfo;
    fill->ContractNo = JsonRead::String(object, "contract_no", "");
    fill->OrderLocalId = JsonRead::String(object, "order_local_id", "");
    for (const Json::Value& entry : Records(JsonRead::Member(object, "entry_contracts"))) {
        qvEngine::CContract contract;
        contract.ContractNo = JsonRead::String(JsonRead::At(entry, 0));
        contract.Volume = JsonRead::UInt(JsonRead::At(entry, 1), 0);
        fill->EntryContracts.push_back(contract);
    }
    fill->Type = JsonRead::Int(object, "type", 0);
    fill->Volume = JsonRead::Int(object, "volume", 0);
    fill->Pos.InstrumentId = JsonRead::String(object, "instrument_id", "");
    fill->Pos.Direction = JsonRead::Int(object, "direction", 0) == 1 ? 1 : 0;
    fill->Pos.Aim = JsonRead::Int(object, "vorh", 0) == 1 ? 1 : 3;
    const int posType = JsonRead::Int(object, "pos_type", 0);
    fill->Pos.Yesterday = past ? (posType == 1 ? 1 : 0) : (posType == 2 ? 0 : 1);
    fill->TradeTime = JsonRead::UInt(object, "trade_time", 0);
    const Json::Value& ms = JsonRead::Member(object, "trade_time_ms");
    fill->TradeTimeMs =
        IsJsonNumber(ms) ? JsonToInt64(ms) : static_cast<int64_t>(fill->TradeTime) * 1000000;
    JsonRead::TryInt(JsonRead::Member(object, "dec_in_price"), &fill->DecInPrice);
    fill->ProductCode = JsonRead::String(object, "product_code", "");
    fill->WinByExit = JsonToInt64(object, "win_by_exit", 0);
    const Json::Value& currency = JsonRead::Member(object, "currency");
    if (currency.isString()) {
        fill->Currency = g_CurrencyServer2Local(JsonRead::String(currency));
    } else if (qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET)) {
        fill->Currency = market->GetCurrency(fill->ProductCode.empty() ? fill->Pos.InstrumentId
                                                                       : fill->ProductCode);
    }
    fill->Price = g_PriceServer2Local(JsonToInt64(object, "price", 0), fill->Pos.InstrumentId);
    fill->Margin = JsonToInt64(object, "margin", 0);
    fill->Commission = JsonToInt64(object, "commission", 0);
    return fill;
}

template <typename Result>
CQueryLinkCmd<Result>::CQueryLinkCmd(int code, int user, Result* summary)
    : code_(code), user_(user), result_(new Result), summary_(summary) {}

template <typename Result>
void CQueryLinkCmd<Result>::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = kQueryMsgType;
    link = hostLib::CMD_LINK_QUERY;
}

template <typename Result>
void CQueryLinkCmd<Result>::BuildBody(bool days, unsigned from, unsigned to) {
    Json::Value filter(Json::objectValue);
    filter["uid"] = user_;
    if (days) {
        Json::Value range(Json::arrayValue);
        range.append(from);
        range.append(to);
        filter["trading_day"] = range;
    }
    Json::Value body(Json::arrayValue);
    body.append(filter);
    body.append(Json::Value(Json::objectValue));
    SetRequest(StandardRequest(code_, body));
}

namespace {

// A failed query carries no records, not even those of the pages before the failure.
void DropRecords(SubmitParam& result) {
    result.Submits.Clear();
    result.Strategies.clear();
    result.Prefills.clear();
}

void DropRecords(TradedParam& result) {
    result.Trades.Clear();
}

}  // namespace

template <typename Result>
int CQueryLinkCmd<Result>::Handle(Json::Value& answer, const char* failureLog) {
    result_->Code = code_;
    result_->UserId = user_;
    const int status = AnswerStatus(answer);
    if (status == ANSWER_SUCCESS || status == ANSWER_PARTIAL) {
        ReadPage(AnswerData(answer));
        if (status == ANSWER_PARTIAL) {
            return 1;
        }
    } else {
        // A refused or unknown answer is an error: no observer takes it for an empty account.
        DropRecords(*result_);
        result_->Error = 1;
        result_->Text =
            status == ANSWER_FAILURE ? AnswerText(AnswerData(answer)) : kUnknownStatusText;
        if (summary_) {
            summary_->UserErrors[user_] = result_->Text;
        }
        if (failureLog != nullptr) {
            qvEngine::CLog::instance()->Error(failureLog, user_, result_->Text.c_str());
        }
    }
    Finished();
    FeedbackParam* told = result_.get();
    Notify<qvEngine::IFeedbackObserver>([&](qvEngine::IFeedbackObserver& o) { o.Update(told); });
    return 2;
}

template class CQueryLinkCmd<SubmitParam>;
template class CQueryLinkCmd<TradedParam>;

CQrySubmitCmd::CQrySubmitCmd(int user)
    : CQueryLinkCmd(2013, user, nullptr), description_("获取用户委托信息...") {}
CQrySubmitCmd::~CQrySubmitCmd() = default;

void CQrySubmitCmd::BuildRequest() {
    BuildBody(false, 0, 0);
    description_ = "获取用户:" + std::to_string(user_) + "委托信息";
}

int CQrySubmitCmd::ProcessFeedback(Json::Value& answer) {
    return Handle(answer, "[Command] [获取用户:%d委托信息出错, 原因:%s]");
}

void CQrySubmitCmd::ReadPage(const Json::Value& records) {
    ReadCurrentOrders(records, *result_);
}

CQryHistroySubmitCmd::CQryHistroySubmitCmd(int user,
                                           unsigned fromDay,
                                           unsigned toDay,
                                           SubmitParam* summary)
    : CQueryLinkCmd(2013, user, summary), from_(fromDay), to_(toDay) {
    result_->Kind = MultiUserParam::KIND_ONE_ACCOUNT;
}
CQryHistroySubmitCmd::~CQryHistroySubmitCmd() = default;

void CQryHistroySubmitCmd::BuildRequest() {
    BuildBody(true, from_, to_);
}

int CQryHistroySubmitCmd::ProcessFeedback(Json::Value& answer) {
    return Handle(answer, nullptr);
}

void CQryHistroySubmitCmd::ReadPage(const Json::Value& records) {
    ReadPastOrders(records, *result_);
}

CQryTradedCmd::CQryTradedCmd(int user) : CQueryLinkCmd(2041, user, nullptr) {}
CQryTradedCmd::~CQryTradedCmd() = default;

void CQryTradedCmd::BuildRequest() {
    BuildBody(false, 0, 0);
}

int CQryTradedCmd::ProcessFeedback(Json::Value& answer) {
    result_->Error = 0;
    return Handle(answer, nullptr);
}

void CQryTradedCmd::ReadPage(const Json::Value& records) {
    for (const Json::Value& object : Records(records)) {
        result_->Trades.Add(ReadFill(object, false).get());
    }
}

// The investor client keeps the fills the query found; a failed query keeps what was there.
void CQryTradedCmd::Finished() {
    qvClientBase* client = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (result_->Error != 0 || node == nullptr || client == nullptr ||
        client->GetClientMode() != 0) {
        return;
    }
    node->GetTradedInfos(user_) = result_->Trades;
    node->NotifyTradeSync(user_, TRADE_SYNC_TRADED);
}

CQryHistroyTradedCmd::CQryHistroyTradedCmd(int user,
                                           unsigned fromDay,
                                           unsigned toDay,
                                           TradedParam* summary)
    : CQueryLinkCmd(2041, user, summary), from_(fromDay), to_(toDay) {}
CQryHistroyTradedCmd::~CQryHistroyTradedCmd() = default;

void CQryHistroyTradedCmd::BuildRequest() {
    BuildBody(true, from_, to_);
}

int CQryHistroyTradedCmd::ProcessFeedback(Json::Value& answer) {
    result_->Kind = MultiUserParam::KIND_ONE_ACCOUNT;
    return Handle(answer, nullptr);
}

void CQryHistroyTradedCmd::ReadPage(const Json::Value& records) {
    for (const Json::Value& object : Records(records)) {
        result_->Trades.Append(ReadFill(object, true).get());
    }
}

}  // namespace qvtrader
