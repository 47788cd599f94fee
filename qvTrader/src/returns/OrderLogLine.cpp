#include "returns/OrderLogLine.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "JsonMoney.h"
#include "queries/QueryAnswer.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/records/TradeTexts.h"
#include "qvTime/GmtTime.h"
#include "qvTraderImpl.h"
#include "returns/ReturnRead.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

namespace {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(n, sizeof buffer - 1));
}

// A line is written for every return: its numbers are appended without a format.
void AppendInt(std::string& line, int64_t value) {
    char digits[24];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// label, then the level as an integer, then "]".
void AppendLevel(std::string& line, const char* label, const Json::Value& level) {
    if (IsJsonNumber(level)) {
        line += label;
        AppendInt(line, JsonToInt64(level));
        line += ']';
    }
}

using K = EReturnKey;

void AppendLegs(std::string& line, const CReturnFields& fields) {
    const Json::Value& stop = fields[K::kStopType];
    const Json::Value& up = fields[K::kUpLevel];
    const Json::Value& down = fields[K::kDownLevel];
    switch (JsonRead::Int(stop, 0)) {
        case 1:
            AppendLevel(line, " 止盈:[价差:", up);
            AppendLevel(line, " 止损:[价差:", down);
            break;
        case 2:
            AppendLevel(line, " 止盈:[价格:", up);
            AppendLevel(line, " 止损:[价格:", down);
            break;
        case 3:
            if (IsJsonNumber(up)) {
                line += Printf(" 止盈:[百分比:%0.2f%%]", JsonRead::Double(up, 0.0));
            }
            if (IsJsonNumber(down)) {
                line += Printf(" 止损:[百分比:%0.2f%%]", JsonRead::Double(down, 0.0));
            }
            break;
        case 4:
            if (up.isArray() && up.size() >= 2 && IsJsonInteger(up[0]) && IsJsonInteger(up[1])) {
                line += Printf(" 跟盈:[%" PRId64 ",%" PRId64 "]", JsonRead::Int64(up[0], 0),
                               JsonRead::Int64(up[1], 0));
                if (up.size() >= 3 && IsJsonInteger(up[2])) {
                    line += JsonRead::Int64(up[2], 0) != 0 ? "(已触发)" : "(未触发)";
                }
            }
            AppendLevel(line, " 止损:[价格:", down);
            break;
        case 5:
            AppendLevel(line, " 跟损:[", down);
            break;
        default:
            break;
    }
}

void AppendCondition(std::string& line, const CReturnFields& fields) {
    const Json::Value& type = fields[K::kCondOrderType];
    if (!IsJsonInteger(type)) {
        return;
    }
    const int64_t kind = JsonRead::Int64(type, 0);
    if (kind == 2) {
        line += " 条件单:[当价格";
        const std::string stop = JsonRead::String(fields[K::kCondOrderStop], "");
        line += stop == "U" ? "高于" : stop == "L" ? "低于" : "";
        const Json::Value& price = fields[K::kCondOrderPrice];
        if (IsJsonInteger(price)) {
            line += Printf(":%" PRId64, JsonRead::Int64(price, 0));
        }
        line += " 时触发]";
    } else if (kind == 1) {
        line += " 条件单:[当时间到达:";
        const Json::Value& scheduled = fields[K::kScheduledTime];
        if (IsJsonInteger(scheduled)) {
            const int64_t value = JsonRead::Int64(scheduled, 0);
            const GmtTime time(value);
            line += Printf("%d:%d(%" PRId64 ")", time.GetHour(), time.GetMinute(), value);
        }
        line += " 时触发]";
    }
}

}  // namespace

std::string OffsetFlagText(int flag) {
    switch (flag) {
        // clang-format off
        case 1:  return "开仓";
        case 2:
        case 13: return "平仓";
        case 3:  return "平昨仓";
        case 4:  return "清仓";
        case 5:  return "全撤单";
        case 6:  return "全平仓";
        case 7:  return "反手开仓";
        case 8:  return "撤单并平仓";
        case 9:  return "只平并清仓";
        case 10: return "冻结";
        case 14: return "只平";
        case 16: return "限制交易并清仓";
        case 17: return "限制交易并撤单";
        case 21: return "清仓并只平";
        case 22: return "取消限制交易";
        case 23: return "减仓";
        default: return std::string();
            // clang-format on
    }
}

std::string OrderLogLine(int code, const Json::Value& body) {
    return OrderLogLine(code, CReturnFields(body));
}

std::string OrderLogLine(int code, const CReturnFields& fields) {
    std::string line;
    line.reserve(256);
    line += "[单号:";
    const Json::Value& request = fields[K::kRequestId];
    line += JsonRead::String(request.isArray() ? JsonRead::At(request, 0) : request);
    const bool orderReturn = code == PUSH_ORDER_RETURN;
    const char* idKey = orderReturn ? "id" : "order_id";
    const Json::Value& id = fields[orderReturn ? K::kId : K::kOrderId];
    if (IsJsonInteger(id)) {
        line += ", ";
        line += idKey;
        line += ':';
        AppendInt(line, JsonRead::Int64(id, 0));
    }
    line += "] [";
    const Json::Value& offset = fields[K::kOffsetFlag];
    const int flag = JsonRead::Int(offset, -1);
    if (!IsJsonInteger(offset)) {
        line += "  ";
    } else {
        line += OffsetFlagText(flag);
        line += '(';
        AppendInt(line, flag);
        line += ')';
    }
    const int status = JsonRead::Int(fields[K::kOrderStatus], 0);
    line += ' ';
    line += qvEngine::OrderStatusName(status);
    line += '(';
    AppendInt(line, status);
    line += ')';
    const Json::Value& reason = fields[K::kReason];
    if (reason.isString()) {
        line += " 原因:";
        line += JsonRead::String(reason);
    }
    if (IsJsonInteger(offset) && (flag == 1 || flag == 2)) {
        const Json::Value& instrument = fields[K::kInstrumentId];
        if (instrument.isString()) {
            line += ' ';
            line += JsonRead::String(instrument);
        }
        const Json::Value& direction = fields[K::kDirection];
        if (IsJsonInteger(direction)) {
            line += JsonRead::Int64(direction, 0) != 0 ? " 多" : " 空";
        }
        const Json::Value& hedge = fields[K::kHedgeFlag];
        if (IsJsonInteger(hedge)) {
            line += JsonRead::Int64(hedge, 0) == 1 ? " 投机" : " 套保";
        }
        const Json::Value& posType = fields[K::kPosType];
        if (IsJsonInteger(posType)) {
            line += JsonRead::Int64(posType, 0) == 2 ? " 今" : " 昨";
        }
        const Json::Value& price = fields[K::kPrice];
        if (IsJsonInteger(price)) {
            line += " 手数:";
            AppendInt(line, JsonRead::Int(fields[K::kVolTotalOriginal], 0));
            line += '-';
            AppendInt(line, JsonRead::Int(fields[K::kVolTraded], 0));
            line += " 价格:";
            AppendInt(line, JsonRead::Int64(price, 0));
            line += ']';
        }
        const Json::Value& condType = fields[K::kCondType];
        const int64_t cond = JsonRead::Int64(condType, 0);
        if (IsJsonInteger(condType) && (cond == 7 || cond == 8) &&
            IsJsonInteger(fields[K::kStopType])) {
            AppendLegs(line, fields);
        }
        AppendCondition(line, fields);
        line += " [Public_ip:";
        line += JsonRead::String(fields[K::kPublicIp], "");
        line += ", MAC:";
        line += JsonRead::String(fields[K::kMac], "");
        line += ", HDSN:";
        line += JsonRead::String(fields[K::kHdsn], "");
    }
    line += ']';
    return line;
}

void WriteOrderLog(int code, const CReturnFields& fields) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (node == nullptr) {
        return;
    }
    qvEngine::SOrderLog log;
    log.account = static_cast<int>(JsonRead::UInt(fields[K::kInitiator], 0));
    log.kind = 1;
    log.text = OrderLogLine(code, fields);
    if (!node->NotifyOrderLog(log)) {
        // As a printf "%s" would take it: the text ends at a NUL byte a string in the return held.
        std::string entry = "[帐号:";
        AppendInt(entry, log.account);
        entry += "(ID)] ";
        entry.append(log.text.c_str());
        qvEngine::CSubmitLog::instance()->Report(entry);
    }
}

}  // namespace qvtrader
