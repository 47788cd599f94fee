#include "ScriptCommand.h"

#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvScript.h"
#include "qvEngine/qvCore.h"

namespace script {

namespace JsonRead = qvEngine::JsonRead;

Json::Value Array(std::initializer_list<Json::Value> items) {
    Json::Value array(Json::arrayValue);
    for (const Json::Value& item : items) {
        array.append(item);
    }
    return array;
}

const Json::Value& Items(const Json::Value& data) {
    static const Json::Value kNone(Json::arrayValue);
    return data.isArray() ? data : kNone;
}

size_t ItemCount(const Json::Value& data) {
    return data.isArray() ? data.size() : 0;
}

CScriptCommand::CScriptCommand(int code, const char* description)
    : ICommand(1), code_(code), description_(description) {}

CScriptCommand::~CScriptCommand() = default;

qvScript* CScriptCommand::Node() {
    return qvGetNode<qvScript>(NODE_SCRIPT);
}

std::string CScriptCommand::GetDescription() {
    return description_;
}

void CScriptCommand::BuildRequest() {
    SetRequest(StandardRequest(code_, Body()));
}

int CScriptCommand::ProcessFeedback(Json::Value& answer) {
    const Json::Value& r = JsonRead::At(answer, 2);
    return OnAnswer(JsonRead::Int(JsonRead::At(r, 0), 0), JsonRead::At(r, 1));
}

void CScriptCommand::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    qvEngine::RefPtr<FeedbackParam> record = NewRecord();
    record->Error = 1;
    record->Text = text;
    Tell(record.get());
}

void CScriptCommand::Tell(FeedbackParam* record) {
    Notify<qvEngine::IFeedbackObserver>([&](qvEngine::IFeedbackObserver& o) { o.Update(record); });
}

bool CScriptCommand::TakePiece(size_t items) {
    ++pieces_;
    items_ += items;
    if (pieces_ <= kMaxPieces && items_ <= kMaxItems) {
        return true;
    }
    qvEngine::CLog::instance()->Error("[Script ] [%s 应答超过 %zu 段或 %zu 项, 放弃]", description_,
                                      kMaxPieces, kMaxItems);
    return false;
}

int CScriptCommand::Fail(FeedbackParam* record, const std::string& text) {
    record->Error = 1;
    record->Text = text;
    Tell(record);
    return 2;
}

COneAnswerCommand::COneAnswerCommand(int code, const char* description, EFailure failure)
    : CScriptCommand(code, description), failure_(failure) {}

int COneAnswerCommand::OnAnswer(int status, const Json::Value& data) {
    qvEngine::RefPtr<FeedbackParam> record = NewRecord();
    if (status == STATUS_SUCCESS) {
        Fill(data, record.get());
    } else if (status == STATUS_FAILURE || failure_ == EFailure::kAnyOther) {
        return Fail(record.get(), JsonRead::String(data));
    }
    Tell(record.get());
    return 2;
}

}  // namespace script
