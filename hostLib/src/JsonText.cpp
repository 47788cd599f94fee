#include "hostLib/JsonText.h"

#include <limits>
#include <memory>
#include <sstream>

namespace hostLib {

namespace {

const Json::Value& NullValue() {
    static const Json::Value null;
    return null;
}

std::unique_ptr<Json::CharReader> MakeReader() {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["strictRoot"] = false;  // a payload may be any value; callers check its type
    builder["rejectDupKeys"] = false;
    builder["stackLimit"] = kJsonDepthLimit;
    builder["failIfExtra"] = true;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
}

}  // namespace

bool ParseJson(std::string_view text, Json::Value& out, std::string* error) {
    while (!text.empty() && text.back() == '\0') {
        text.remove_suffix(1);
    }
    out = Json::Value();
    std::string why;
    bool ok = false;
    try {
        // A reader per call: readers keep state, and parsing runs on any thread.
        std::unique_ptr<Json::CharReader> reader = MakeReader();
        ok = reader->parse(text.data(), text.data() + text.size(), &out, &why);
    } catch (const std::exception& e) {  // the depth limit is reported by an exception
        why = e.what();
        ok = false;
    }
    if (!ok) {
        out = Json::Value();
        if (error) {
            *error = why.empty() ? "invalid JSON" : why;
        }
    }
    return ok;
}

std::string WriteJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    builder["commentStyle"] = "None";
    std::ostringstream os;
    try {
        std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
        writer->write(value, &os);
    } catch (const std::exception&) {
        return "null";
    }
    return os.str();
}

const Json::Value& JsonAt(const Json::Value& value, Json::ArrayIndex i) {
    if (!value.isArray() || i >= value.size()) {
        return NullValue();
    }
    return value[i];
}

const Json::Value& JsonMember(const Json::Value& value, const char* key) {
    if (!value.isObject()) {
        return NullValue();
    }
    const Json::Value* found = value.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : NullValue();
}

bool JsonToInt64(const Json::Value& value, int64_t& out) {
    switch (value.type()) {
        case Json::intValue:
            out = value.asInt64();
            return true;
        case Json::uintValue:
            if (value.asUInt64() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                return false;
            }
            out = static_cast<int64_t>(value.asUInt64());
            return true;
        case Json::booleanValue:
            out = value.asBool() ? 1 : 0;
            return true;
        default:
            return false;  // reals, texts and containers are no integers
    }
}

bool JsonToInt(const Json::Value& value, int& out) {
    int64_t v = 0;
    if (!JsonToInt64(value, v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

int JsonInt(const Json::Value& value, int fallback) {
    int v = fallback;
    return JsonToInt(value, v) ? v : fallback;
}

int64_t JsonInt64(const Json::Value& value, int64_t fallback) {
    int64_t v = fallback;
    return JsonToInt64(value, v) ? v : fallback;
}

bool JsonToReal(const Json::Value& value, double& out) {
    if (value.type() != Json::realValue) {
        return false;
    }
    out = value.asDouble();
    return true;
}

bool JsonToString(const Json::Value& value, std::string& out) {
    if (!value.isString()) {
        return false;
    }
    out = value.asString();
    return true;
}

std::string JsonString(const Json::Value& value, const std::string& fallback) {
    return value.isString() ? value.asString() : fallback;
}

}  // namespace hostLib
