#include "InstanceCommands.h"

#include "ProgramFields.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonRead.h"

namespace script {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::PTraderInstanceParam;
using qvEngine::RefPtr;
using qvEngine::SPTraderTestInfo;

// --- 4504, 4508, 4518 ----------------------------------------------------------------------------

CNewInstanceCmd::CNewInstanceCmd(int code, const char* description, int traderId, int value)
    : COneAnswerCommand(code, description, EFailure::kAnyOther),
      trader_id_(traderId),
      value_(value) {}

RefPtr<FeedbackParam> CNewInstanceCmd::NewRecord() {
    RefPtr<PTraderInstanceParam> record = new PTraderInstanceParam(Code());
    record->TraderId = trader_id_;
    return record;
}

void CNewInstanceCmd::Fill(const Json::Value& data, FeedbackParam* record) {
    record->As<PTraderInstanceParam>()->InstanceId = JsonRead::String(data);
}

CStagePTraderCmd::CStagePTraderCmd(int traderId, int value)
    : CNewInstanceCmd(kCode, "新建实战实例...", traderId, value) {}

Json::Value CStagePTraderCmd::Body() {
    return Array({trader_id_, value_});
}

CSandboxPTraderCmd::CSandboxPTraderCmd(int traderId, int value, const SPTraderTestInfo& info)
    : CNewInstanceCmd(kCode, "新建交易模型测试实例...", traderId, value), info_(info) {}

Json::Value CSandboxPTraderCmd::Body() {
    Json::Value start(Json::objectValue);
    start["init_cash"] = Json::Int64(info_.init_cash);
    return Array({trader_id_, value_, start});
}

CBackTestPTraderCmd::CBackTestPTraderCmd(int traderId, int value, const SPTraderTestInfo& info)
    : CNewInstanceCmd(kCode, "新建交易模型回测实例...", traderId, value), info_(info) {}

Json::Value CBackTestPTraderCmd::Body() {
    Json::Value start(Json::objectValue);
    start["init_cash"] = Json::Int64(info_.init_cash);
    start["start_date"] = info_.start_date;
    start["end_date"] = info_.end_date;
    if (!info_.init_instrument.empty()) {
        start["init_instrument"] = info_.init_instrument;
    }
    return Array({trader_id_, value_, start});
}

// --- 4505, 4509, 4510 ----------------------------------------------------------------------------

CInstanceControlCmd::CInstanceControlCmd(int code,
                                         const char* description,
                                         const std::string& instanceId)
    : COneAnswerCommand(code, description, EFailure::kAnyOther), instance_id_(instanceId) {}

Json::Value CInstanceControlCmd::Body() {
    return Array({instance_id_});
}

RefPtr<FeedbackParam> CInstanceControlCmd::NewRecord() {
    RefPtr<PTraderInstanceParam> record = new PTraderInstanceParam(Code());
    record->InstanceId = instance_id_;
    return record;
}

void CInstanceControlCmd::Fill(const Json::Value&, FeedbackParam*) {}

CHaltPTraderCmd::CHaltPTraderCmd(const std::string& instanceId)
    : CInstanceControlCmd(kCode, "停止实例...", instanceId) {}

CPausePTraderCmd::CPausePTraderCmd(const std::string& instanceId)
    : CInstanceControlCmd(kCode, "暂停运行实例...", instanceId) {}

CResumePTraderCmd::CResumePTraderCmd(const std::string& instanceId)
    : CInstanceControlCmd(kCode, "继续运行实例...", instanceId) {}

// --- 4507 ----------------------------------------------------------------------------------------

CQryPTraderInstancesCmd::CQryPTraderInstancesCmd(int userId)
    : CScriptCommand(kCode, "列表自动交易模型实例..."),
      user_id_(userId),
      list_(new PTraderInstanceParam(kCode)) {}

void CQryPTraderInstancesCmd::BuildRequest() {
    list_->Instances.clear();
    CScriptCommand::BuildRequest();
}

Json::Value CQryPTraderInstancesCmd::Body() {
    Json::Value filter(Json::objectValue);
    filter["uid"] = user_id_;
    return Array({filter});
}

RefPtr<FeedbackParam> CQryPTraderInstancesCmd::NewRecord() {
    return new PTraderInstanceParam(kCode);
}

int CQryPTraderInstancesCmd::OnAnswer(int status, const Json::Value& data) {
    if (status == STATUS_MORE || status == STATUS_SUCCESS) {
        if (!TakePiece(ItemCount(data))) {
            return Fail(NewRecord().get(), kTooManyPiecesText);
        }
        for (const Json::Value& item : Items(data)) {
            if (!item.isObject()) {
                qvEngine::CLog::instance()->Error("[Script ] [实例列表: 忽略无效的项]");
                continue;
            }
            RefPtr<qvEngine::SPTraderInstance> instance = new qvEngine::SPTraderInstance;
            ReadInstance(item, instance.get());
            list_->Instances[instance->id] = instance;
        }
        if (status == STATUS_MORE) {
            return 1;
        }
    }
    if (status == STATUS_FAILURE) {
        return Fail(list_.get(), JsonRead::String(data));
    }
    Tell(list_.get());
    return 2;
}

}  // namespace script
