#include "hostLib/XJson.h"

#include "hostLib/AtomicFile.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"

namespace JsonRead = qvEngine::JsonRead;
namespace JsonText = qvEngine::JsonText;

namespace XJson {

bool Value::has(const std::string& key) const {
    return value_.isObject() && value_.find(key.data(), key.data() + key.size()) != nullptr;
}

Value Value::operator[](const std::string& key) const {
    if (!value_.isObject()) {
        return Value();
    }
    const Json::Value* found = value_.find(key.data(), key.data() + key.size());
    return found ? Value(*found) : Value();
}

std::string Value::asString(const std::string& fallback) const {
    return JsonRead::String(value_, fallback);
}

}  // namespace XJson

bool open2xjson(const std::string& path, XJson::Value& value) {
    std::string text;
    Json::Value parsed;
    if (!hostLib::ReadWholeFile(path, text) || !JsonText::Parse(text, &parsed)) {
        return false;
    }
    value = XJson::Value(parsed);
    return true;
}
