#include "HubRequest.h"

#include "hostLib/CodingConv.h"
#include "qvEngine/json/JsonText.h"

namespace HubRequest {

namespace {

using hostLib::CCodingConv;

bool IsHostText(const std::string& host) {
    if (host.empty()) {
        return false;
    }
    for (unsigned char c : host) {
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// The value as the query string writes it; false for a type it cannot hold.
bool ValueText(const Json::Value& value, std::string* out) {
    switch (value.type()) {
        case Json::stringValue:
            *out = CCodingConv::UrlEncode(value.asString());
            return true;
        case Json::intValue:
            *out = std::to_string(value.asInt64());
            return true;
        case Json::uintValue:
            *out = std::to_string(value.asUInt64());
            return true;
        case Json::booleanValue:
            *out = value.asBool() ? "1" : "0";
            return true;
        default:
            return false;
    }
}

bool IsJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

EBuild Build(const Json::Value& request, const std::string& host, std::string* text) {
    if (!request.isObject()) {
        return EBuild::kBadValue;
    }
    if (!IsHostText(host)) {
        return EBuild::kBadHost;
    }
    std::string out = "GET ";
    out += kPath;
    out += '?';
    bool first = true;
    // getMemberNames lists the names in ascending byte order.
    for (const std::string& key : request.getMemberNames()) {
        std::string value;
        if (!ValueText(request[key], &value)) {
            return EBuild::kBadValue;
        }
        if (!first) {
            out += '&';
        }
        first = false;
        out += CCodingConv::UrlEncode(key);
        out += '=';
        out += value;
        if (out.size() > kMaxRequestBytes) {
            return EBuild::kTooLong;
        }
    }
    out += " HTTP/1.1\r\nHost: ";
    out += host;
    out += "\r\nConnection: Close\r\n\r\n";
    if (out.size() > kMaxRequestBytes) {
        return EBuild::kTooLong;
    }
    *text = std::move(out);
    return EBuild::kOk;
}

EAnswer Read(std::string_view body, Json::Value* answer) {
    while (!body.empty() && IsJsonSpace(body.front())) {
        body.remove_prefix(1);
    }
    while (!body.empty() && IsJsonSpace(body.back())) {
        body.remove_suffix(1);
    }
    const std::string decoded = CCodingConv::UrlDecode(std::string(body));
    Json::Value parsed;
    if (!qvEngine::JsonText::Parse(decoded, &parsed)) {
        return EAnswer::kNotJson;
    }
    if (!parsed.isArray()) {
        return EAnswer::kNotArray;
    }
    *answer = std::move(parsed);
    return EAnswer::kOk;
}

}  // namespace HubRequest
