// Encoding a record and comparing JSON by its canonical text.
#pragma once

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

#include "qvEngine/json/JsonText.h"
#include "qvStrategy/StrategyCodec.h"

namespace strategy_test {

inline std::string Canonical(const Json::Value& value) {
    return qvEngine::JsonText::Write(value);
}

inline Json::Value Parsed(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(qvEngine::JsonText::Parse(text, &value)) << text;
    return value;
}

inline std::string Canonical(const char* text) {
    return Canonical(Parsed(text));
}

struct Encoded {
    qvEngine::EEncodeStrategy result = qvEngine::EEncodeStrategy::kOk;
    Json::Value descriptor;
    Json::Value rules;
    std::string why;
};

inline Encoded Encode(qvEngine::SStrategyInfo& info,
                      qvEngine::EStrategyRequest request = qvEngine::EStrategyRequest::kCreate) {
    Encoded out;
    out.result = qvEngine::EncodeStrategy(request, info, out.descriptor, out.rules, out.why);
    return out;
}

// The query answer's item [sid, descriptor, rules] of an encoded record, read back.
inline qvEngine::RefPtr<qvEngine::SStrategyInfo> Decode(int sid, const Encoded& encoded) {
    Json::Value item(Json::arrayValue);
    item.append(sid);
    item.append(encoded.descriptor);
    item.append(encoded.rules);
    // Through the text, as an answer arrives.
    qvEngine::RefPtr<qvEngine::SStrategyInfo> info = new qvEngine::SStrategyInfo;
    qvEngine::DecodeStrategyItem(Parsed(Canonical(item)), *info);
    return info;
}

}  // namespace strategy_test
