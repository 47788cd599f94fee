#include "queries/QueryAnswer.h"

#include "JsonMoney.h"
#include "qvEngine/NoDestructor.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

int AnswerStatus(const Json::Value& answer) {
    return JsonRead::Int(JsonRead::At(JsonRead::At(answer, 2), 0), -1);
}

const Json::Value& AnswerData(const Json::Value& answer) {
    return JsonRead::At(JsonRead::At(answer, 2), 1);
}

const Json::Value& Records(const Json::Value& data) {
    static qvEngine::NoDestructor<Json::Value> empty(Json::arrayValue);
    return data.isArray() ? data : *empty.get();
}

std::string AnswerText(const Json::Value& data) {
    if (data.isString()) {
        return JsonRead::String(data);
    }
    return data.isNull() ? std::string() : qvEngine::JsonText::Write(data);
}

std::string IntegerText(const Json::Value& value) {
    if (!IsJsonInteger(value)) {
        return std::string();
    }
    if (value.isUInt64() && !value.isInt64()) {
        return std::to_string(JsonRead::UInt64(value, 0));
    }
    return std::to_string(JsonRead::Int64(value, 0));
}

QueryLinkUser::QueryLinkUser() {
    if (qvNetwork* network = qvGetNode<qvNetwork>(NODE_NETWORK)) {
        network->AddQueryUser(this);
    }
}

QueryLinkUser::~QueryLinkUser() {
    if (qvNetwork* network = qvGetNode<qvNetwork>(NODE_NETWORK)) {
        network->RemoveQueryUser(this);
    }
}

}  // namespace qvtrader
