#include "notify/NotifyCmd.h"

#include <json/writer.h>

#include <memory>
#include <sstream>

#include "JsonMoney.h"
#include "MarketFacts.h"
#include "hostLib/Currency.h"
#include "queries/QueryAnswer.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/records/MoneySum.h"
#include "qvTraderImpl.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::MessageMgr;
using qvEngine::RefPtr;

// The whole 64-bit amount travels in a message parameter.
static_assert(sizeof(intptr_t) >= sizeof(int64_t));

namespace {

int BaseCurrency() {
    return g_CurrencyServer2Local("BASE");
}

// "[1011, text]" or "[1011, value, text]": the text is sent with the value (0 without one).
void OnServerText(const Json::Value& body) {
    const bool withValue = body.size() == 3;
    const std::string text = JsonRead::String(JsonRead::At(body, withValue ? 2 : 1));
    const uintptr_t value = withValue ? JsonRead::UInt(JsonRead::At(body, 1)) : 0;
    MessageMgr::Instance()->Send(MSG_SERVER_TEXT, reinterpret_cast<uintptr_t>(text.c_str()),
                                 static_cast<intptr_t>(value));
}

// A change id whole: the decimal text of an integer (64 bits), a text as it is; empty for
// anything else.
std::string ChangeIdText(const Json::Value& value) {
    return value.isString() ? JsonRead::String(value) : IntegerText(value);
}

// [2011, change id, user, currency, amount]: applied once per change id. A movement without a
// usable id is applied and not remembered: it is never taken for another one.
void OnCapitalChange(qvTraderImpl& node, const Json::Value& body) {
    const Json::Value& idValue = JsonRead::At(body, 1);
    const std::string changeId = ChangeIdText(idValue);
    const int user = JsonRead::Int(JsonRead::At(body, 2));
    const int currency = g_CurrencyServer2Local(JsonRead::String(JsonRead::At(body, 3)));
    const int64_t amount = JsonToInt64(JsonRead::At(body, 4));

    RefPtr<SCapChanges> change = new SCapChanges;
    // The record's number holds an id that fits it (else 0); the key keeps every id whole.
    change->ChangeId = JsonRead::UInt(idValue, 0);
    change->UserId = user;
    change->Currency = currency;
    change->Amount = amount;
    if (changeId.empty()) {
        qvEngine::CLog::instance()->Error("[Trader ] [出入金推送无可用编号, 照常入账: 用户%d]",
                                          user);
    } else {
        auto& applied = node.GetCapitalChangeStore()[user];
        if (applied.count(changeId) != 0) {
            return;
        }
        applied[changeId] = change;
    }

    SCapitalParam* capital = node.FindCapital(user, currency);
    if (capital == nullptr) {
        return;
    }
    capital->InitCapital = qvEngine::AddMoney(capital->InitCapital, amount, "出入金 初始资金");
    capital->ExpendableFund =
        qvEngine::AddMoney(capital->ExpendableFund, amount, "出入金 可用资金");
    capital->TotalCapital = qvEngine::AddMoney(capital->TotalCapital, amount, "出入金 总资金");
    node.CalcUserCapital(user);
    node.NotifyTradeSync(user, TRADE_SYNC_CAPITAL);
    MessageMgr::Instance()->Post(MSG_CAPITAL_CHANGE, static_cast<uintptr_t>(currency),
                                 static_cast<intptr_t>(amount));
}

// The value's indented JSON text without its line end.
std::string StyledText(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    builder["emitUTF8"] = true;
    std::string text = Json::writeString(builder, value);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Keys of a snapshot that replace fields of the base-currency record, in this order; a labelled
// key is also written to the log line.
struct SSnapshotKey {
    const char* Key;
    int64_t SCapitalParam::*Field;
    const char* Label;  // null: not logged
};
// clang-format off
constexpr SSnapshotKey kBaseKeys[] = {
    {"total_capital",    &SCapitalParam::TotalCapital,    nullptr},
    {"init_capital",     &SCapitalParam::InitCapital,     nullptr},
    {"mntn_mrgn",        &SCapitalParam::MaintainMargin,  "维持保证金:"},
    {"expendable_fund",  &SCapitalParam::ExpendableFund,  "可用资金:"},
    {"bc_margin",        &SCapitalParam::Margin,          "保证金:"},
    {"bc_commission",    &SCapitalParam::Commission,      "手续费:"},
    {"bc_frozen",        &SCapitalParam::FrozenCapital,   "冻结资金:"},
    {"bc_win_by_exit",   &SCapitalParam::CloseProfit,     "平仓盈亏:"},
    {"settled_pl",       &SCapitalParam::SettledProfit,   "已结算盈亏:"},
    {"credit_limit",     &SCapitalParam::CreditLimit,     "授信额度:"},
    {"available_credit", &SCapitalParam::AvailableCredit, nullptr},
};
// Keys that replace fields of the record of the pushed currency; not logged.
constexpr SSnapshotKey kCurrencyKeys[] = {
    {"margin",      &SCapitalParam::Margin,        nullptr},
    {"commission",  &SCapitalParam::Commission,    nullptr},
    {"frozen",      &SCapitalParam::FrozenCapital, nullptr},
    {"win_by_exit", &SCapitalParam::CloseProfit,   nullptr},
};
// clang-format on

template <size_t N>
void ApplySnapshot(const Json::Value& object,
                   const SSnapshotKey (&keys)[N],
                   SCapitalParam& capital,
                   std::string* line) {
    for (const SSnapshotKey& key : keys) {
        const Json::Value& value = JsonRead::Member(object, key.Key);
        if (IsJsonNumber(value)) {
            capital.*key.Field = JsonToInt64(value);
        }
        if (line != nullptr && key.Label != nullptr && JsonRead::Has(object, key.Key)) {
            *line += key.Label + StyledText(value) + " ";
        }
    }
}

// [2202, {"initiator", "currency", money keys ...}].
void OnCapitalSnapshot(qvTraderImpl& node, const Json::Value& body) {
    const Json::Value& object = JsonRead::At(body, 1);
    const int user = static_cast<int>(JsonRead::UInt(object, "initiator", 0));
    std::string line = "[帐号:" + std::to_string(user) + "(ID)] [";
    if (SCapitalParam* base = node.FindCapital(user, BaseCurrency())) {
        ApplySnapshot(object, kBaseKeys, *base, &line);
    }
    line += "]";
    const int currency = g_CurrencyServer2Local(JsonRead::String(object, "currency", ""));
    if (SCapitalParam* capital = node.FindCapital(user, currency)) {
        ApplySnapshot(object, kCurrencyKeys, *capital, nullptr);
    }
    qvEngine::CSubmitLog::instance()->Report(line);
    node.CalcUserCapital(user);
    node.NotifyTradeSync(user, TRADE_SYNC_CAPITAL);
}

// The key of a position's legs from [instrument, direction, hedge flag, yesterday flag(, order
// id)] starting at item `first`.
PositionLegsKey LegsKeyOf(const Json::Value& items, Json::ArrayIndex first) {
    PositionLegsKey key;
    key.Pos.InstrumentId = JsonRead::String(items[first]);
    key.Pos.Direction = JsonRead::Int(items[first + 1]) == 1 ? qvEngine::TD_BUY : qvEngine::TD_SELL;
    if (market::IsDomesticExchange(key.Pos.InstrumentId)) {
        key.Pos.Aim =
            JsonRead::Int(items[first + 2]) == 1 ? qvEngine::AIM_SPECULATION : qvEngine::AIM_HEDGE;
        key.Pos.Yesterday = JsonRead::Int(items[first + 3]) == 1 ? 1 : 0;
    } else {
        key.Pos.Aim = qvEngine::AIM_SPECULATION;
        key.Pos.Yesterday = 0;
    }
    if (items.size() > first + 4) {
        key.OrderId = std::to_string(JsonRead::Int(items[first + 4]));
    }
    return key;
}

// [4008, [leg flag, user, instrument, direction, hedge, yesterday(, order id)]]: the leg was
// executed and leaves the position's entry.
void OnStrategyExecuted(qvTraderImpl& node, const Json::Value& body) {
    const Json::Value& items = JsonRead::At(body, 1);
    if (!items.isArray() || items.size() <= 5) {
        return;
    }
    const bool takeProfit = JsonRead::Int(items[0]) == 1;
    const int user = static_cast<int>(JsonRead::UInt(items[1]));
    const PositionLegsKey key = LegsKeyOf(items, 2);

    auto list = node.GetWinlossStrategyMap().find(user);
    if (list == node.GetWinlossStrategyMap().end()) {
        return;
    }
    for (auto legs = list->second.begin(); legs != list->second.end(); ++legs) {
        if (!legs->Key.Matches(key)) {
            continue;
        }
        (takeProfit ? legs->TakeProfit : legs->StopLoss).reset();
        if (!legs->TakeProfit && !legs->StopLoss) {
            list->second.erase(legs);
        }
        node.NotifyTradeSync(user, TRADE_SYNC_STRATEGY);
        return;
    }
}

// [4009, [user, instrument, direction, hedge, yesterday(, order id)]]: the trailing legs of the
// position have been triggered.
void OnStrategyTriggered(qvTraderImpl& node, const Json::Value& body) {
    const Json::Value& items = JsonRead::At(body, 1);
    if (!items.isArray() || items.size() < 5) {
        return;
    }
    const int user = static_cast<int>(JsonRead::UInt(items[0]));
    const PositionLegsKey key = LegsKeyOf(items, 1);
    RefPtr<WinlossStrategy> takeProfit;
    RefPtr<WinlossStrategy> stopLoss;
    node.FindWinlossStrategies(user, key, takeProfit, stopLoss);
    for (WinlossStrategy* leg : {takeProfit.get(), stopLoss.get()}) {
        if (leg != nullptr && leg->Type == 1) {
            leg->Triggered = 1;
        }
    }
    node.NotifyTradeSync(user, TRADE_SYNC_STRATEGY);
}

}  // namespace

int CNotifyCmd::ProcessFeedback(Json::Value& push) {
    const Json::Value& body = JsonRead::At(push, 1);
    const Json::Value& type = JsonRead::At(body, 0);
    if (!JsonRead::IsInteger(type)) {
        return 2;
    }
    qvTraderImpl* node = qvTraderImpl::Registered();
    switch (JsonRead::Int(type)) {
        case NOTIFY_SERVER_TEXT:
            OnServerText(body);
            break;
        case NOTIFY_TRADE_EVENT:
            MessageMgr::Instance()->Post(MSG_TRADE_NOTIFY, NOTIFY_TRADE_EVENT,
                                         JsonRead::Int(JsonRead::At(body, 1)));
            break;
        case NOTIFY_CAPITAL_CHANGE:
            if (node != nullptr) {
                OnCapitalChange(*node, body);
            }
            break;
        case NOTIFY_CAPITAL_SNAPSHOT:
            if (node != nullptr) {
                OnCapitalSnapshot(*node, body);
            }
            break;
        case NOTIFY_STRATEGY_EXECUTED:
            if (node != nullptr) {
                OnStrategyExecuted(*node, body);
            }
            break;
        case NOTIFY_STRATEGY_TRIGGERED:
            if (node != nullptr) {
                OnStrategyTriggered(*node, body);
            }
            break;
        default:
            break;
    }
    return 2;
}

}  // namespace qvtrader
