// The result records of the market node's reference queries, told apart by dynamic type and code.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "answers/ReferenceAnswers.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/session/FeedbackParam.h"
#include "qvEngine/session/TradingTimes.h"

namespace market {

// Command codes of the reference queries and pushes.
enum : int {
    CMD_MARKET_AUTHEN = 5014,
    CMD_INSTRUMENTS = 1005,
    CMD_SUBSCRIBED_INSTRUMENTS = 500,  // the code its feedback carries; the request has none
    CMD_MARKET_NODES = 1010,
    CMD_VARIETIES = 7008,
    CMD_TRADING_SIGNALS = 7032,
    CMD_EXCHANGE_ZONES = 7033,
    CMD_TRADE_DATE_PUSH = 7036,
    CMD_TRADING_DAYS = 7311,
    CMD_SERVER_NOTICE = 10002,
};

inline constexpr const char kMarketAuthenRefused[] = "登录行情认证失败:";
// A query for the market-server link that could not be sent.
inline constexpr const char kMarketLinkDown[] = "行情服务器连接失败";
// The loading notice of a failed subscribed-instrument query during the market log-in.
inline constexpr const char kSubscribedListFailed[] = "获取已订阅合约列表失败:";

struct QryVarietyParam : public FeedbackParam {
    ~QryVarietyParam() override;
    VarietyMap Varieties;
};

struct ETimeZoneParam : public FeedbackParam {
    ~ETimeZoneParam() override;
    std::vector<SZoneItem> Zones;
};

struct TradingdayParam : public FeedbackParam {
    ~TradingdayParam() override;
    std::map<std::string, int64_t> Days;  // instrument -> seconds since 1970
};

struct TradingSigParam : public FeedbackParam {
    ~TradingSigParam() override;
    std::map<std::string, std::vector<qvEngine::SSigTime>> Signals;
};

struct TradeDateParam : public FeedbackParam {
    ~TradeDateParam() override;
    std::set<std::string> Codes;
    uint32_t Time = 0;
};

}  // namespace market
