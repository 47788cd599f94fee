#include "../MarketResults.h"
#include "MarketCommands.h"
#include "answers/UntrustedText.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"

namespace market {

namespace {

const char* Description(int code) {
    switch (code) {
        case CMD_VARIETIES:
            return "获取品种列表...";
        case CMD_EXCHANGE_ZONES:
            return "获取交易所时区列表...";
        case CMD_TRADING_DAYS:
            return "获取合约交易日...";
        case CMD_TRADING_SIGNALS:
            return "获取当前信号发送列表...";
        default:
            return "";
    }
}

// The code's result record, filled from a successful answer's data; false when the data cannot be
// read (the record then carries no content).
qvEngine::RefPtr<FeedbackParam> MakeResult(int code, const Json::Value& data, bool& readable) {
    switch (code) {
        case CMD_VARIETIES: {
            qvEngine::RefPtr<QryVarietyParam> p = new QryVarietyParam;
            readable = ReadVarieties(data, p->Varieties);
            return p;
        }
        case CMD_EXCHANGE_ZONES: {
            qvEngine::RefPtr<ETimeZoneParam> p = new ETimeZoneParam;
            readable = ReadZones(data, p->Zones);
            return p;
        }
        case CMD_TRADING_DAYS: {
            qvEngine::RefPtr<TradingdayParam> p = new TradingdayParam;
            std::vector<std::string> rejected;
            readable = ReadTradingDays(data, p->Days, &rejected);
            LogRejectedCodes(Description(code), rejected);
            return p;
        }
        case CMD_TRADING_SIGNALS: {
            qvEngine::RefPtr<TradingSigParam> p = new TradingSigParam;
            readable = ReadTradingSignals(data, p->Signals);
            return p;
        }
        default:
            readable = false;
            return new FeedbackParam;
    }
}

}  // namespace

CReferenceCmd::CReferenceCmd(int code) : ICommand(1), code_(code) {}
CReferenceCmd::~CReferenceCmd() = default;

int CReferenceCmd::ProcessFeedback(Json::Value& answer) {
    const SAnswerStatus status = ReadStatus(answer);
    bool readable = false;
    qvEngine::RefPtr<FeedbackParam> result = MakeResult(code_, AnswerData(answer), readable);
    result->Code = code_;
    if (!status.Ok()) {
        result->Error = 1;
        result->Text = status.Reason;
    } else if (!readable) {
        result->Error = 1;
        result->Text = "应答数据无效";
    }
    Notify<qvEngine::IFeedbackObserver>(
        [&](qvEngine::IFeedbackObserver& o) { o.Update(result.get()); });
    return 2;
}

void CReferenceCmd::BuildRequest() {
    SetRequest(StandardRequest(code_, Json::Value(Json::objectValue)));
}

std::string CReferenceCmd::GetDescription() {
    return Description(code_);
}

// --- Server notices -----------------------------------------------------------------------------

CNotifyCmd::CNotifyCmd() : ICommand(1) {}
CNotifyCmd::~CNotifyCmd() = default;

int CNotifyCmd::ProcessFeedback(Json::Value& push) {
    qvEngine::RefPtr<TradeDateParam> param = new TradeDateParam;
    std::vector<std::string> rejected;
    const bool tradeDate = ReadTradeDatePush(push, param->Codes, param->Time, &rejected);
    LogRejectedCodes("交易日变更通知", rejected);
    if (tradeDate) {
        param->Code = CMD_TRADE_DATE_PUSH;
        Notify<qvEngine::IFeedbackObserver>(
            [&](qvEngine::IFeedbackObserver& o) { o.Update(param.get()); });
    }
    return 1;
}

void CNotifyCmd::BuildRequest() {}

std::string CNotifyCmd::GetDescription() {
    return "服务器端的通知消息...";
}

}  // namespace market
