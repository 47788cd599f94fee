// The records of the trading-program service (node type 8): programs, instances, their trades,
// report, templates and roll-over rules, the minute marks and day values its pushes carry, and the
// answer records its commands hand to IFeedbackObserver::Update.
//
// An observer tells the records apart by type (FeedbackParam::As<T>()) and code: a command that
// ends without its answer (time-out, closed link) still hands over its own record type, with
// Error 1 and the reason in Text.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/session/FeedbackParam.h"

namespace qvEngine {

// One trading program: a Lua text whose header carries the fields below.
struct SPTrader : public RefObj {
    SPTrader() = default;
    SPTrader(const SPTrader&) = default;  // a copy starts its own count (RefObj)
    SPTrader& operator=(const SPTrader&) = default;
    ~SPTrader() override;

    unsigned id = 0;
    std::string file;  // file name of the program
    std::string code;  // the program's code without its header
    std::string name;
    std::string author;
    std::string desc;
    std::string invokedAt;  // run-time setting text
    int runInterval = -1;   // -1: not set
    int logLevel = -1;      // -1: not set
    // Header lines in front of the code: 10 when the client composed the text, else the number of
    // the marker line; 0 without a header.
    int HeaderLines = 0;
    unsigned created_at = 0;  // seconds
    unsigned updated_at = 0;
    unsigned author_id = 0;
    int Reserved = 2;  // copied with the record; not used by the service module
};

// One instance of a program running on the server.
struct SPTraderInstance : public RefObj {
    ~SPTraderInstance() override;

    std::string id;
    int trader_id = 0;
    std::string name;
    std::string desc;
    unsigned applied_to = 0;
    unsigned applied_by = 0;
    std::string revision;
    int status = 0;
    bool sandbox = false;
    int ReservedNumber = -1;   // not filled by the instance list
    std::string ReservedText;  // not filled by the instance list
    unsigned created_at = 0;
    unsigned updated_at = 0;
    unsigned launched_at = 0;
};

// The starting facts of a sandbox or backtest instance.
struct SPTraderTestInfo {
    int64_t init_cash = 0;
    std::string init_instrument;  // backtest only; not sent when empty
    std::string start_date;       // backtest only
    std::string end_date;         // backtest only
};

struct SPTraderTrade {
    std::string trade_no;
    std::string instrument_id;
    int offset_flag = 0;
    int direction = 0;
    int volume = 0;
    int64_t price = 0;
    unsigned trade_time = 0;
};

struct SPTraderTemplate {
    std::string file;
    std::string note;
};

// One contract roll-over rule of a program or instance.
struct STradeTimeSpan {
    std::string start_day;
    std::string end_day;
    std::string expired_at;
    std::string instrument_code;
    std::string product_code;
};

// One minute mark of push 60004, kept by the node per key and minute.
struct SMinuteMark {
    int Time = 0;  // seconds since 1970
    int Value = 0;
    int Flags = 0;  // bit 0: the push's last number is not 1; bit 1: its number before is not 0
    std::string Key;
};

// The day value of push 4521, handed with MSG_SCRIPT_NOTICE / SCRIPT_DAY_VALUE; valid only during
// that call.
struct SPTraderDayValue {
    std::string Text;
    int Value = 0;     // the pushed number times 100, truncated
    std::string Date;  // "%Y-%m-%d" of the pushed seconds (UTC)
};

using PTraderMap = std::map<unsigned, RefPtr<SPTrader>>;                     // by program id
using PTraderInstanceMap = std::map<std::string, RefPtr<SPTraderInstance>>;  // by instance id
// key -> minute (seconds of its start) -> mark.
using MinuteMarkMap = std::map<std::string, std::map<int64_t, SMinuteMark>>;

// --- Answer records ------------------------------------------------------------------------------

// Add (4501), delete (4502), modify (4503), program code (4517), template code (4515).
struct PTraderParam : public FeedbackParam {
    explicit PTraderParam(int code = 0);
    ~PTraderParam() override;
    SPTrader Trader;
};

// Program list (4506).
struct PTradersParam : public FeedbackParam {
    explicit PTradersParam(int code = 0);
    ~PTradersParam() override;
    PTraderMap Traders;
};

// Instance creation and control (4504, 4505, 4508, 4509, 4510, 4518) and the instance list (4507).
struct PTraderInstanceParam : public FeedbackParam {
    explicit PTraderInstanceParam(int code = 0);
    ~PTraderInstanceParam() override;
    int TraderId = 0;
    std::string InstanceId;
    PTraderInstanceMap Instances;
};

// Instance code (4511): the code with the banner line in place of the marker line.
struct PTraderInstanceCodeParam : public FeedbackParam {
    explicit PTraderInstanceCodeParam(int code = 0);
    ~PTraderInstanceCodeParam() override;
    std::string CodeText;
};

// Instance trades (4512), one record per answer piece.
struct PTraderInstanceTradesParam : public FeedbackParam {
    explicit PTraderInstanceTradesParam(int code = 0);
    ~PTraderInstanceTradesParam() override;
    std::vector<SPTraderTrade> Trades;
};

// Instance evaluation report (4513).
struct PTraderInstanceReportParam : public FeedbackParam {
    explicit PTraderInstanceReportParam(int code = 0);
    ~PTraderInstanceReportParam() override;
    double init_cash = 0;
    int profit_count = 0;
    int loss_count = 0;
    double profit_sum = 0;
    double loss_sum = 0;
    double profit = 0;
    double commission = 0;
    int max_cont_profit_count = 0;
    int max_cont_loss_count = 0;
    double max_drawdown_rate = 0;
    unsigned max_drawdown_at = 0;
};

// Program templates (4514).
struct PTraderTempParam : public FeedbackParam {
    explicit PTraderTempParam(int code = 0);
    ~PTraderTempParam() override;
    std::vector<SPTraderTemplate> Templates;
};

// Roll-over rules of a program (4519) or an instance (4520), in the order received.
struct TradeTimeSpanParam : public FeedbackParam {
    explicit TradeTimeSpanParam(int code = 0);
    ~TradeTimeSpanParam() override;
    std::list<STradeTimeSpan> Spans;
};

}  // namespace qvEngine
