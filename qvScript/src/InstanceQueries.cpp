#include "InstanceQueries.h"

#include "ProgramFields.h"
#include "ProgramHeader.h"
#include "qvEngine/json/JsonRead.h"

namespace script {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

namespace {

Json::Value InstanceObject(const std::string& instanceId) {
    Json::Value object(Json::objectValue);
    object["ptrader_instance_id"] = instanceId;
    return object;
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

}  // namespace

// --- 4511 ----------------------------------------------------------------------------------------

CQryPTraderInstanceCodeCmd::CQryPTraderInstanceCodeCmd(const std::string& instanceId)
    : COneAnswerCommand(kCode, "列表交易模型实例的代码...", EFailure::kFailureOnly),
      instance_id_(instanceId) {}

Json::Value CQryPTraderInstanceCodeCmd::Body() {
    return Array({instance_id_});
}

RefPtr<FeedbackParam> CQryPTraderInstanceCodeCmd::NewRecord() {
    return new qvEngine::PTraderInstanceCodeParam(kCode);
}

void CQryPTraderInstanceCodeCmd::Fill(const Json::Value& data, FeedbackParam* record) {
    record->As<qvEngine::PTraderInstanceCodeParam>()->CodeText = ShowHeader(JsonRead::String(data));
}

// --- 4512 ----------------------------------------------------------------------------------------

CQryPTraderInstanceTradesCmd::CQryPTraderInstanceTradesCmd(const std::string& instanceId)
    : CScriptCommand(kCode, "列表交易模型实例的成交明细..."), instance_id_(instanceId) {}

Json::Value CQryPTraderInstanceTradesCmd::Body() {
    return InstanceObject(instance_id_);
}

RefPtr<FeedbackParam> CQryPTraderInstanceTradesCmd::NewRecord() {
    return new qvEngine::PTraderInstanceTradesParam(kCode);
}

int CQryPTraderInstanceTradesCmd::OnAnswer(int status, const Json::Value& data) {
    RefPtr<FeedbackParam> record = NewRecord();
    if (status == STATUS_MORE || status == STATUS_SUCCESS) {
        if (!TakePiece(ItemCount(data))) {
            return Fail(record.get(), kTooManyPiecesText);
        }
        auto& trades = record->As<qvEngine::PTraderInstanceTradesParam>()->Trades;
        for (const Json::Value& item : Items(data)) {
            trades.emplace_back();
            ReadTrade(item, &trades.back());
        }
    } else if (status == STATUS_FAILURE) {
        return Fail(record.get(), JsonRead::String(data));
    } else if (status == STATUS_NO_DATA) {
        record->Error = 2;
    }
    Tell(record.get());
    return status == STATUS_MORE ? 1 : 2;
}

// --- 4513 ----------------------------------------------------------------------------------------

CQryPTraderInstanceReportCmd::CQryPTraderInstanceReportCmd(const std::string& instanceId)
    : COneAnswerCommand(kCode, "列表交易模型实例的评估报告...", EFailure::kFailureOnly),
      instance_id_(instanceId) {}

Json::Value CQryPTraderInstanceReportCmd::Body() {
    return InstanceObject(instance_id_);
}

RefPtr<FeedbackParam> CQryPTraderInstanceReportCmd::NewRecord() {
    return new qvEngine::PTraderInstanceReportParam(kCode);
}

void CQryPTraderInstanceReportCmd::Fill(const Json::Value& data, FeedbackParam* record) {
    ReadReport(data, record->As<qvEngine::PTraderInstanceReportParam>());
}

// --- 4516 ----------------------------------------------------------------------------------------

CQryPTraderInstanceLogCmd::CQryPTraderInstanceLogCmd(const std::string& instanceId,
                                                     const std::string& text)
    : CScriptCommand(kCode, "查询自动交易运行日志..."), instance_id_(instanceId), text_(text) {}

Json::Value CQryPTraderInstanceLogCmd::Body() {
    return Array({instance_id_, text_});
}

RefPtr<FeedbackParam> CQryPTraderInstanceLogCmd::NewRecord() {
    return new FeedbackParam(kCode, 0, std::string());
}

int CQryPTraderInstanceLogCmd::OnAnswer(int status, const Json::Value& data) {
    RefPtr<FeedbackParam> record = NewRecord();
    if (status == STATUS_MORE || status == STATUS_SUCCESS) {
        if (!TakePiece(1)) {
            return Fail(record.get(), kTooManyPiecesText);
        }
        record->Text = WithCrLf(JsonRead::String(data));
    } else if (status == STATUS_FAILURE) {
        return Fail(record.get(), JsonRead::String(data));
    }
    Tell(record.get());
    return status == STATUS_MORE ? 1 : 2;
}

// --- 4519, 4520 ----------------------------------------------------------------------------------

CTimeSpanCmd::CTimeSpanCmd(int code, const char* description, const Json::Value& id, int value)
    : COneAnswerCommand(code, description, EFailure::kAnyOther), id_(id), value_(value) {}

Json::Value CTimeSpanCmd::Body() {
    return Array({id_, value_});
}

RefPtr<FeedbackParam> CTimeSpanCmd::NewRecord() {
    return new qvEngine::TradeTimeSpanParam(Code());
}

void CTimeSpanCmd::Fill(const Json::Value& data, FeedbackParam* record) {
    auto& spans = record->As<qvEngine::TradeTimeSpanParam>()->Spans;
    for (const Json::Value& item : Items(data)) {
        spans.emplace_back();
        ReadTimeSpan(item, &spans.back());
    }
}

CTradeTimeSpanCmd::CTradeTimeSpanCmd(int traderId, int value)
    : CTimeSpanCmd(kCode, "查询交易模型换月逻辑...", Json::Value(traderId), value) {}

CInstanceTradeTimeSpanCmd::CInstanceTradeTimeSpanCmd(const std::string& instanceId, int value)
    : CTimeSpanCmd(kCode, "查询交易模型实例换月逻辑...", Json::Value(instanceId), value) {}

}  // namespace script
