#include "HttpCommand.h"

#include <string>

#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"

namespace JsonRead = qvEngine::JsonRead;

IHttpCommand::~IHttpCommand() = default;

int IHttpCommand::RequestCode() const {
    return JsonRead::Int(request_, "requestCode", 0);
}

HubRequest::EBuild IHttpCommand::BuildRequest(const std::string& host, std::string* text) {
    return HubRequest::Build(request_, host, text);
}

IHttpCommand::EParse IHttpCommand::ParseResponse(const char* text, int length) {
    Json::Value answer;
    const HubRequest::EAnswer read =
        length < 0 ? HubRequest::EAnswer::kNotJson
                   : HubRequest::Read(std::string_view(text, static_cast<size_t>(length)), &answer);
    if (read != HubRequest::EAnswer::kOk) {
        qvEngine::CLog::instance()->Report(
            "[HTTP] [应答无法读取 %d: %s, %d 字节]", RequestCode(),
            read == HubRequest::EAnswer::kNotArray ? "不是 JSON 数组" : "不是完整的 JSON", length);
        return EParse::kUnread;
    }
    // The hub echoes the request's code first: an answer to another request must not be taken
    // for this one's.
    const Json::Value& echoed = JsonRead::At(answer, 0);
    int64_t echoedCode = 0;
    const bool number = !echoed.isBool() && JsonRead::TryInt64(echoed, &echoedCode);
    if (!number || echoedCode != RequestCode()) {
        qvEngine::CLog::instance()->Report("[HTTP] [应答不属于该请求 %d: 应答的请求代码为 %s]",
                                           RequestCode(),
                                           number ? std::to_string(echoedCode).c_str() : "非整数");
        return EParse::kOtherRequest;
    }
    ProcessFeedback(answer);
    return EParse::kOk;
}

void IHttpCommand::NotifyFeedback(FeedbackParam* result) {
    Notify<qvEngine::IFeedbackObserver>(
        [result](qvEngine::IFeedbackObserver& observer) { observer.Update(result); });
}

CStandardHttpCommand::CStandardHttpCommand(int requestCode, FeedbackParam* result)
    : result_(result) {
    Request()["requestCode"] = requestCode;
    result_->Code = requestCode;
}

CStandardHttpCommand::~CStandardHttpCommand() = default;

bool CStandardHttpCommand::FillResult(const Json::Value&) {
    return true;
}

void CStandardHttpCommand::ProcessFeedback(Json::Value& answer) {
    const Json::Value& code = JsonRead::At(answer, 1);
    const Json::Value& payload = JsonRead::At(answer, 2);
    if (JsonRead::IsInteger(code) && JsonRead::Int(code, 0) == kFailure && payload.isString()) {
        result_->Error = 1;
        result_->Text = payload.asString();
    } else if (JsonRead::IsInteger(code) && JsonRead::Int(code, 0) == kSuccess) {
        result_->Error = 0;
        if (!FillResult(answer)) {
            return;
        }
    } else {
        return;
    }
    NotifyFeedback(result_.get());
}
