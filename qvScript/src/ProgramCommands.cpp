#include "ProgramCommands.h"

#include "ProgramFields.h"
#include "ProgramHeader.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvScript.h"

namespace script {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::PTraderParam;
using qvEngine::RefPtr;
using qvEngine::SPTrader;

// --- 4501, 4503 ----------------------------------------------------------------------------------

CPTraderUploadCmd::CPTraderUploadCmd(int code, const char* description, const SPTrader& trader)
    : COneAnswerCommand(code, description, EFailure::kAnyOther),
      request_(trader),
      answer_(trader) {}

void CPTraderUploadCmd::BuildRequest() {
    answer_.HeaderLines = ComposeHeader(request_, &text_);
    COneAnswerCommand::BuildRequest();
}

RefPtr<FeedbackParam> CPTraderUploadCmd::NewRecord() {
    RefPtr<PTraderParam> record = new PTraderParam(Code());
    record->Trader = answer_;
    return record;
}

void CPTraderUploadCmd::Fill(const Json::Value& data, FeedbackParam* record) {
    ReadStoredPTrader(data, &record->As<PTraderParam>()->Trader);
}

CNewPTradersCmd::CNewPTradersCmd(const SPTrader& trader)
    : CPTraderUploadCmd(kCode, "添加交易程序...", trader) {}

Json::Value CNewPTradersCmd::Body() {
    return Array({request_.file, text_});
}

CModPTradersCmd::CModPTradersCmd(const SPTrader& trader)
    : CPTraderUploadCmd(kCode, "添加交易程序...", trader) {}

Json::Value CModPTradersCmd::Body() {
    return Array({request_.id, request_.file, text_});
}

// --- 4502 ----------------------------------------------------------------------------------------

CDelPTradersCmd::CDelPTradersCmd(int traderId)
    : COneAnswerCommand(kCode, "删除交易程序...", EFailure::kAnyOther), trader_id_(traderId) {}

Json::Value CDelPTradersCmd::Body() {
    return Array({trader_id_});
}

RefPtr<FeedbackParam> CDelPTradersCmd::NewRecord() {
    RefPtr<PTraderParam> record = new PTraderParam(kCode);
    record->Trader.id = static_cast<unsigned>(trader_id_);
    return record;
}

void CDelPTradersCmd::Fill(const Json::Value&, FeedbackParam*) {
    if (qvScript* node = Node()) {
        node->GetPTraders()->erase(static_cast<unsigned>(trader_id_));
    }
}

// --- 4506 ----------------------------------------------------------------------------------------

CQryPTradersCmd::CQryPTradersCmd()
    : CScriptCommand(kCode, "列表交易程序..."), all_(true), filter_(0) {}

CQryPTradersCmd::CQryPTradersCmd(int filter)
    : CScriptCommand(kCode, "列表交易程序..."), all_(false), filter_(filter) {}

void CQryPTradersCmd::BuildRequest() {
    traders_.clear();
    CScriptCommand::BuildRequest();
}

Json::Value CQryPTradersCmd::Body() {
    return all_ ? Array({"all"}) : Array({filter_});
}

RefPtr<FeedbackParam> CQryPTradersCmd::NewRecord() {
    return new qvEngine::PTradersParam(kCode);
}

int CQryPTradersCmd::OnAnswer(int status, const Json::Value& data) {
    RefPtr<FeedbackParam> record = NewRecord();
    if (status == STATUS_MORE || status == STATUS_SUCCESS) {
        if (!TakePiece(ItemCount(data))) {
            return Fail(record.get(), kTooManyPiecesText);
        }
        for (const Json::Value& item : Items(data)) {
            if (!item.isObject()) {
                qvEngine::CLog::instance()->Error("[Script ] [交易程序列表: 忽略无效的项]");
                continue;
            }
            RefPtr<SPTrader> trader = new SPTrader;
            ReadListedPTrader(item, trader.get());
            traders_[trader->id] = trader;
        }
        if (status == STATUS_MORE) {
            return 1;
        }
    }
    if (status == STATUS_FAILURE) {
        return Fail(record.get(), JsonRead::String(data));
    }
    if (!all_) {
        record->As<qvEngine::PTradersParam>()->Traders = traders_;
    } else if (qvScript* node = Node(); node != nullptr && status == STATUS_SUCCESS) {
        *node->GetPTraders() = traders_;
    }
    Tell(record.get());
    return 2;
}

// --- 4514 ----------------------------------------------------------------------------------------

CQryPTraderTempsCmd::CQryPTraderTempsCmd()
    : COneAnswerCommand(kCode, "列表交易模型模版...", EFailure::kFailureOnly) {}

Json::Value CQryPTraderTempsCmd::Body() {
    return Json::Value(Json::objectValue);
}

RefPtr<FeedbackParam> CQryPTraderTempsCmd::NewRecord() {
    return new qvEngine::PTraderTempParam(kCode);
}

void CQryPTraderTempsCmd::Fill(const Json::Value& data, FeedbackParam* record) {
    auto* templates = record->As<qvEngine::PTraderTempParam>();
    for (const Json::Value& item : Items(data)) {
        templates->Templates.push_back({JsonRead::String(JsonRead::Member(item, "file")),
                                        JsonRead::String(JsonRead::Member(item, "note"))});
    }
}

// --- 4515, 4517 ----------------------------------------------------------------------------------

CPTraderCodeCmd::CPTraderCodeCmd(int code, const char* description, unsigned traderId)
    : COneAnswerCommand(code, description, EFailure::kFailureOnly), trader_id_(traderId) {}

RefPtr<FeedbackParam> CPTraderCodeCmd::NewRecord() {
    RefPtr<PTraderParam> record = new PTraderParam(Code());
    record->Trader.id = trader_id_;
    return record;
}

void CPTraderCodeCmd::Fill(const Json::Value& data, FeedbackParam* record) {
    SPTrader& trader = record->As<PTraderParam>()->Trader;
    ReadPTraderHeader(JsonRead::At(data, 0), &trader);
    trader.HeaderLines = SplitHeader(JsonRead::String(JsonRead::At(data, 1)), &trader.code);
}

CQryPTraderCodeCmd::CQryPTraderCodeCmd(int traderId)
    : CPTraderCodeCmd(kCode, "查询自动交易模型代码...", static_cast<unsigned>(traderId)),
      trader_id_(traderId) {}

Json::Value CQryPTraderCodeCmd::Body() {
    return Array({trader_id_});
}

CQryPTraderTempCodeCmd::CQryPTraderTempCodeCmd(const std::string& file)
    : CPTraderCodeCmd(kCode, "查询交易模型模版代码...", 0), file_(file) {}

Json::Value CQryPTraderTempCodeCmd::Body() {
    return Array({file_});
}

}  // namespace script
