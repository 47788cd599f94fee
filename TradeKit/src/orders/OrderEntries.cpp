// Open, Close, Buy and Sell: an order described by the user interface's order object.
#include <string>

#include "TradeKit/OrderEntry.h"
#include "orders/EntryFrame.h"
#include "orders/OrderDesk.h"
#include "orders/OrderObject.h"
#include "qvEngine/json/JsonRead.h"

namespace tradeKit {

namespace {

using qvEngine::SSubmitInfo;

// The value when it is the integer 0 or 1, else -1.
int ZeroOrOne(const Json::Value& order, const char* key) {
    const std::optional<int64_t> value = IntegralMember(order, key);
    return value == std::optional<int64_t>(0) ? 0 : value == std::optional<int64_t>(1) ? 1 : -1;
}

// The volume when it is an integer above 0 that fits an int, else 0.
int Volume(const Json::Value& order) {
    const std::optional<int64_t> value = IntegralMember(order, "volume");
    return value && *value > 0 && *value <= INT32_MAX ? static_cast<int>(*value) : 0;
}

// A stop level beyond what a 64-bit price can hold.
constexpr const char* kLevelOutOfRange = "止盈止损价位超出范围";

void Refuse(const std::string& text) {
    PushErrorPrompt(text.c_str());
}

void SetEntryRefs(const Json::Value& order, SSubmitInfo& info) {
    const std::optional<int64_t> subject = IntegralMember(order, "subject");
    const std::string id = qvEngine::JsonRead::String(order, "subject_id", "");
    if (subject == std::optional<int64_t>(1)) {
        info.EntryOrderRef = id;
    } else if (subject == std::optional<int64_t>(2)) {
        info.EntryTradeRef = id;
    }
}

void FillOrder(SSubmitInfo& info, const OrderPrice& price, int volume) {
    info.Price = price.Price;
    info.IsLimit = price.IsMarket ? 0 : 1;
    info.VolTotalOriginal = volume;
    info.VolRemain = volume;
}

void FillConfirm(CConfirmContent& content,
                 const std::string& code,
                 int isSell,
                 int hedge,
                 const OrderPrice& price,
                 int volume) {
    content.InstrumentId = code;
    content.IsSell = isSell;
    content.HedgeFlag = hedge;
    content.OrderType = price.IsMarket ? ORDER_TYPE_MARKET : ORDER_TYPE_LIMIT;
    content.Price = price.Price;
    content.Volume = volume;
}

// Submits and reports as the entries return: 1 sent, 0 otherwise.
int Send(SSubmitInfo& info, const char* notSentText, Submit_Output* out) {
    if (!Submit(info, notSentText)) {
        return 0;
    }
    if (out != nullptr) {
        out->RequestId = info.RequestId;
    }
    return 1;
}

// "下单: 买入 RB2410 开仓 投机 ": side, instrument, the offset for a domestic exchange and the
// aim when the order named a valid one.
std::string OpenRefusalHead(bool sell, const std::string& code, bool domestic, int hedge) {
    std::string text = sell ? "下单: 卖出 " : "下单: 买入 ";
    text += Upper(code);
    if (domestic) {
        text += " 开仓";
    }
    if (hedge == 0) {
        text += " 投机 ";
    } else if (hedge == 1) {
        text += " 套保 ";
    }
    return text;
}

// Buy and Sell differ only in side and texts.
int Trade(const Json::Value& order, Submit_Output* out, bool sell) {
    const char* side = sell ? "卖出" : "买入";
    const Json::Value& codeValue = qvEngine::JsonRead::Member(order, "instrument_id");
    if (!codeValue.isString()) {
        Refuse(std::string("下单:\"") + side + "\" 失败， 请输入合约");
        return 0;
    }
    const std::string code = qvEngine::JsonRead::String(codeValue);
    OrderDesk& desk = TheOrderDesk();
    if (desk.IsDomesticExchange(code) != 0) {
        return 0;
    }
    const std::string message =
        std::string("下单:\"") + side + "\" " + Upper(code) + " \r\n\r\n失败, 原因:";
    const int volume = Volume(order);
    if (volume <= 0) {
        Refuse(message + "手数不可为0");
        return 0;
    }
    const OrderPrice price = ReadPrice(order);
    if (!price.Valid()) {
        Refuse(message + "报价不可小于0");
        return 0;
    }
    const StopLegs legs = ReadStopLegs(order);
    if (legs.LevelOutOfRange) {
        Refuse(message + kLevelOutOfRange);
        return 0;
    }
    CConfirmContent content;
    content.Kind = CONFIRM_OPEN;
    FillConfirm(content, code, sell ? 1 : 0, 0, price, volume);
    if (!Confirm(content)) {
        return 0;
    }
    qvEngine::RefPtr<SSubmitInfo> info = NewSubmit(desk.InvestorId());
    info->Pos = qvEngine::SPos(code, sell ? qvEngine::TD_SELL : qvEngine::TD_BUY, 0,
                               qvEngine::AIM_SPECULATION);
    info->OffsetFlag = qvEngine::OP_OPEN;
    FillOrder(*info, price, volume);
    info->TakeProfit = legs.TakeProfit;
    info->StopLoss = legs.StopLoss;
    SetEntryRefs(order, *info);
    return Send(*info,
                sell ? "卖出失败\n失败原因: 与交易网关的连接可能已断开"
                     : "买入失败\n失败原因: 与交易网关的连接可能已断开",
                out);
}

}  // namespace

int Open(Json::Value& order, Submit_Output* out) {
    const int direction = ZeroOrOne(order, "direction");
    if (direction < 0) {
        Refuse("下单: 失败， 请选择买入或卖出");
        return 0;
    }
    const bool sell = direction == 1;
    const Json::Value& codeValue = qvEngine::JsonRead::Member(order, "instrument_id");
    if (!codeValue.isString()) {
        Refuse(std::string(sell ? "下单: 卖出 " : "下单: 买入 ") + "失败， 请输入合约");
        return 0;
    }
    const std::string code = qvEngine::JsonRead::String(codeValue);
    OrderDesk& desk = TheOrderDesk();
    const bool domestic = desk.IsDomesticExchange(code) != 0;
    const int hedge = ZeroOrOne(order, "hedge_flag");
    // The refusals' texts are only made when an order is refused.
    const auto refuse = [&](const char* why) {
        Refuse(OpenRefusalHead(sell, code, domestic, hedge) + why);
        return 0;
    };
    int aim = hedge == 1 ? qvEngine::AIM_HEDGE : qvEngine::AIM_SPECULATION;
    if (!domestic) {
        aim = qvEngine::AIM_SPECULATION;
    } else if (hedge < 0) {
        return refuse(" 失败， 请选择投机或套保");
    }
    const int volume = Volume(order);
    if (volume <= 0) {
        return refuse(" 失败, 手数不可为0");
    }
    const OrderPrice price = ReadPrice(order);
    if (!price.Valid()) {
        return refuse(" 失败, 报价不可小于0");
    }
    const StopLegs legs = ReadStopLegs(order);
    if (legs.LevelOutOfRange) {
        return refuse((std::string(" 失败, ") + kLevelOutOfRange).c_str());
    }
    CConfirmContent content;
    content.Kind = CONFIRM_OPEN;
    FillConfirm(content, code, sell ? 1 : 0, hedge, price, volume);
    if (!Confirm(content)) {
        return 0;
    }
    qvEngine::RefPtr<SSubmitInfo> info = NewSubmit(desk.InvestorId());
    info->Pos = qvEngine::SPos(code, sell ? qvEngine::TD_SELL : qvEngine::TD_BUY, 0, aim);
    info->OffsetFlag = qvEngine::OP_OPEN;
    FillOrder(*info, price, volume);
    info->TakeProfit = legs.TakeProfit;
    info->StopLoss = legs.StopLoss;
    return Send(*info, "开仓失败\n失败原因: 与交易网关的连接可能已断开", out);
}

int Close(Json::Value& order) {
    const int direction = ZeroOrOne(order, "direction");
    if (direction < 0) {
        Refuse("下单: 失败， 请选择买入或卖出");
        return 0;
    }
    // 0 closes the long position: the closing order sells.
    const bool closesLong = direction == 0;
    std::string message = closesLong ? "下单: 卖出 " : "下单: 买入 ";
    const Json::Value& codeValue = qvEngine::JsonRead::Member(order, "instrument_id");
    if (!codeValue.isString()) {
        Refuse(message + " 失败， 请输入合约");
        return 0;
    }
    const std::string code = qvEngine::JsonRead::String(codeValue);
    message += Upper(code) + " 平仓";
    OrderDesk& desk = TheOrderDesk();
    if (desk.IsDomesticExchange(code) == 0) {
        return Trade(order, nullptr, closesLong);
    }
    const int hedge = ZeroOrOne(order, "hedge_flag");
    if (hedge < 0) {
        Refuse(message + " 失败， 请选择投机或套保");
        return 0;
    }
    message += hedge == 1 ? " 套保 " : " 投机 ";
    const int volume = Volume(order);
    if (volume <= 0) {
        Refuse(message + " 失败, 手数不可为0,请检查是否有可平仓位");
        return 0;
    }
    const OrderPrice price = ReadPrice(order);
    if (!price.Valid()) {
        Refuse(message + " 失败, 报价不可小于0");
        return 0;
    }
    const int posType = ZeroOrOne(order, "pos_type");
    if (posType < 0) {
        Refuse(message + " 失败, 请选择今仓或昨仓");
        return 0;
    }
    CConfirmContent content;
    content.Kind = posType == 1 ? CONFIRM_CLOSE_YESTERDAY : CONFIRM_CLOSE_TODAY;
    FillConfirm(content, code, closesLong ? 1 : 0, hedge, price, volume);
    if (!Confirm(content)) {
        return 0;
    }
    qvEngine::RefPtr<SSubmitInfo> info = NewSubmit(desk.InvestorId());
    info->Pos = qvEngine::SPos(code, closesLong ? qvEngine::TD_BUY : qvEngine::TD_SELL,
                               posType == 1 ? 1 : 0,
                               hedge == 1 ? qvEngine::AIM_HEDGE : qvEngine::AIM_SPECULATION);
    info->OffsetFlag = qvEngine::OP_CLOSE;
    FillOrder(*info, price, volume);
    SetEntryRefs(order, *info);
    return Send(*info, "平仓失败\n失败原因: 与交易网关的连接可能已断开", nullptr);
}

int Buy(Json::Value& order, Submit_Output* out) {
    return Trade(order, out, false);
}

int Sell(Json::Value& order, Submit_Output* out) {
    return Trade(order, out, true);
}

}  // namespace tradeKit
