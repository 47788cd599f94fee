#include "queries/HistoryTexts.h"

#include <cstdio>

#include "JsonMoney.h"
#include "queries/QueryAnswer.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/records/PriceMath.h"
#include "qvEngine/records/TradeTexts.h"
#include "qvTime/GmtTime.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

namespace {

std::string Styled(const Json::Value& value) {
    return value.toStyledString();
}

std::string Percent(const Json::Value& value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.2f%%", JsonRead::Double(value, 0.0) * 100);
    return buffer;
}

// "多"/"空", "投机"/"套保", "今"/"昨" for the known integers, else the styled value.
std::string Named(const Json::Value& value,
                  int64_t a,
                  const char* aText,
                  int64_t b,
                  const char* bText) {
    if (IsJsonInteger(value)) {
        const int64_t v = JsonRead::Int64(value, 0);
        if (v == a) {
            return aText;
        }
        if (v == b) {
            return bText;
        }
    }
    return value.isNull() ? std::string() : Styled(value);
}

std::string PriceSourceText(const Json::Value& value, int decimals, const char* key) {
    if (value.isString() && JsonRead::String(value) == "last_price") {
        return " 执行价:市价";
    }
    if (IsJsonInteger(value)) {
        return " 执行价:" + qvEngine::FormatPrice(decimals, JsonRead::Int64(value, 0));
    }
    if (value.isArray() && value.size() > 1 && value[0].isString()) {
        return std::string(JsonRead::String(value[0]) == "ask_bid_price" ? " 执行价:追价"
                                                                         : " 执行价:同向追价") +
               Styled(value[1]) + "档";
    }
    return value.isNull() ? std::string() : std::string(" ") + key + ":" + Styled(value);
}

int Decimals(const qvEngine::SSubmitInfo& order) {
    int d = order.DecInPrice;
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    if (d < 0 && market != nullptr) {
        d = market->GetPriceDotCount(order.Pos.InstrumentId);
    }
    if (d < 0 && market != nullptr) {
        d = market->GetPriceDotCount(order.ProductId);
    }
    return d;
}

}  // namespace

void FillHistoryTexts(const Json::Value& object, qvEngine::SSubmitInfo& order) {
    auto& texts = order.HistoryTexts;
    auto member = [&](const char* key) -> const Json::Value& {
        return JsonRead::Member(object, key);
    };
    const char* first[] = {"hdsn",
                           "mac_address",
                           "public_ip",
                           "base_currency",
                           "currency",
                           "order_source",
                           "order_source_initiator",
                           "order_source_id",
                           "id",
                           "request_id"};
    for (size_t i = 0; i < std::size(first); ++i) {
        if (!member(first[i]).isNull()) {
            texts[i] = Styled(member(first[i]));
        }
    }
    const Json::Value& offset = member("offset_flag");
    if (!offset.isNull()) {
        texts[10] = Styled(offset) + "(" + qvEngine::OperationName(JsonRead::Int(offset, 0)) + ")";
    }
    const Json::Value& instrument = member("instrument_id");
    texts[11] = " 合约:" + (instrument.isString() ? JsonRead::String(instrument)
                            : instrument.isNull() ? std::string()
                                                  : Styled(instrument));
    texts[11] += " 方向:" + Named(member("direction"), 1, "多", 0, "空");
    texts[11] += " 投机/套保:" + Named(member("hedge_flag"), 1, "投机", 3, "套保");
    texts[11] += " 今/昨:" + Named(member("pos_type"), 2, "今", 1, "昨");
    texts[12] =
        " 手数:" + (member("vol_total_original").isNull() ? std::string()
                                                          : Styled(member("vol_total_original")));
    texts[12] += " 成交手数:" +
                 (member("vol_traded").isNull() ? std::string() : Styled(member("vol_traded")));
    texts[12] += " 报价:" + (order.IsLimit == 0         ? std::string("市价")
                             : member("price").isNull() ? std::string()
                                                        : Styled(member("price")));

    const int d = Decimals(order);
    const Json::Value& stop = member("stop_type");
    const int st = IsJsonInteger(stop) ? JsonRead::Int(stop, -1) : -1;
    std::string& tp = texts[13];
    std::string& sl = texts[14];
    const Json::Value& cond = member("cond_type");
    if (!cond.isNull() &&
        !(IsJsonInteger(cond) && (JsonRead::Int(cond, 0) == 7 || JsonRead::Int(cond, 0) == 8))) {
        tp += "cond_type:" + Styled(cond);
        sl += "cond_type:" + Styled(cond);
    }
    if (!stop.isNull()) {
        switch (st) {
            case 1:
                tp += " 价差:";
                sl += " 价差:";
                break;
            case 2:
                tp += " 价格:";
                sl += " 价格:";
                break;
            case 3:
                tp += " 百分比:";
                sl += " 百分比:";
                break;
            case 4:
                tp += " 跟踪止盈:";
                sl += " 价差:";
                break;
            case 5:
                sl += " 跟踪止损:";
                break;
            default:
                tp += " stop_type:" + Styled(stop);
                sl += " stop_type:" + Styled(stop);
                break;
        }
    }
    const Json::Value& down = member("down_level");
    if (IsJsonNumber(down) && (st == 1 || st == 2 || st == 4 || st == 5)) {
        sl += qvEngine::FormatPrice(d, JsonToInt64(down));
    } else if (IsJsonNumber(down) && st == 3) {
        sl += Percent(down);
    } else if (!down.isNull()) {
        sl += " down_level:" + Styled(down);
    }
    const Json::Value& up = member("up_level");
    if (IsJsonNumber(up) && (st == 1 || st == 2)) {
        tp += qvEngine::FormatPrice(d, JsonToInt64(up));
    } else if (IsJsonNumber(up) && st == 3) {
        tp += Percent(up);
    } else if (up.isArray() && up.size() == 2 && IsJsonInteger(up[0]) && IsJsonInteger(up[1]) &&
               (st == 4 || st == 5)) {
        tp += "[" + qvEngine::FormatPrice(d, JsonRead::Int64(up[0], 0)) + "," +
              qvEngine::FormatPrice(d, JsonRead::Int64(up[1], 0)) + "]";
    } else if (!up.isNull()) {
        tp += " up_level:" + Styled(up);
    }
    sl += PriceSourceText(member("down_price"), d, "down_price");
    tp += PriceSourceText(member("up_price"), d, "up_price");

    std::string& condition = texts[15];
    const Json::Value& condOrder = member("cond_order_type");
    const int kind = IsJsonInteger(condOrder) ? JsonRead::Int(condOrder, 0) : 0;
    if (!condOrder.isNull() && kind != 1 && kind != 2) {
        condition += "cond_order_type:" + Styled(condOrder);
    }
    const Json::Value& scheduled = member("scheduled_time");
    const std::string stopSide = JsonRead::String(member("cond_order_stop"));
    const Json::Value& condPrice = member("cond_order_price");
    if (kind == 1 && IsJsonInteger(scheduled)) {
        condition +=
            "当时间到达:" + GmtTime(JsonRead::Int64(scheduled, 0)).Format("%H:%M:%S") + "时执行";
    } else if (kind == 2 && (stopSide == "U" || stopSide == "L") && IsJsonInteger(condPrice)) {
        condition += std::string(stopSide == "U" ? "当行情>" : "当行情<") +
                     qvEngine::FormatPrice(d, JsonRead::Int64(condPrice, 0)) + "时执行";
    } else {
        for (const char* key : {"scheduled_time", "cond_order_stop", "cond_order_price"}) {
            if (!member(key).isNull()) {
                condition += std::string(" ") + key + ":" + Styled(member(key));
            }
        }
    }
}

}  // namespace qvtrader
