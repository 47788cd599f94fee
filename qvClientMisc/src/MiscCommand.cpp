#include "MiscCommand.h"

#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/qvCore.h"

namespace clientmisc {

namespace JsonRead = qvEngine::JsonRead;

CMiscCommand::CMiscCommand(int code) : ICommand(1), code_(code) {}

CMiscCommand::~CMiscCommand() = default;

qvClientMisc* CMiscCommand::Node() {
    return qvGetNode<qvClientMisc>(NODE_CLIENT_MISC);
}

void CMiscCommand::BuildRequest() {
    Json::Value header;
    Serialize(header);
    Json::Value request(Json::arrayValue);
    request.append(code_);
    request.append(hostLib::GuidValue(GetGUID()));
    request.append(header);
    request.append(Body(JsonRead::At(header, 0)));
    SetRequest(request);
}

qvEngine::RefPtr<FeedbackParam> CMiscCommand::NewResult() {
    return new FeedbackParam(code_, 0, std::string());
}

int CMiscCommand::ProcessFeedback(Json::Value& answer) {
    const Json::Value& r = JsonRead::At(answer, 2);
    qvEngine::RefPtr<FeedbackParam> result = NewResult();
    if (JsonRead::Int(JsonRead::At(r, 0), 0) != CMD_RESULT_SUCCESS) {
        result->Error = 1;
        result->Text = JsonRead::String(JsonRead::At(r, 1));
    } else if (!Apply(JsonRead::At(r, 1), result.get())) {
        qvEngine::CLog::instance()->Error("[Misc   ] [应答无法读取 %s]", GetDescription().c_str());
        result->Error = 1;
        result->Text = kUnreadableText;
    }
    Tell(result.get());
    return 2;
}

void CMiscCommand::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    qvEngine::RefPtr<FeedbackParam> result = NewResult();
    result->Error = 1;
    result->Text = text;
    Tell(result.get());
}

void CMiscCommand::Tell(FeedbackParam* result) {
    Notify<qvEngine::IFeedbackObserver>([&](qvEngine::IFeedbackObserver& o) { o.Update(result); });
}

}  // namespace clientmisc
