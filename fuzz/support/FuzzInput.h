// What the fuzz targets of commands share: the JSON value after the input's first byte (which
// picks the receiver), and a command answered with R elements in turn.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostLib/Command.h"
#include "qvEngine/json/JsonText.h"

namespace qvfuzz {

inline void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// The JSON text after the first byte; false when there is no first byte or the rest is no JSON.
inline bool ValueAfterFirstByte(const uint8_t* data, size_t size, Json::Value* value) {
    return size != 0 && qvEngine::JsonText::Parse(
                            std::string(reinterpret_cast<const char*>(data) + 1, size - 1), value);
}

// Answers [code, the command's id, R] for each R of value (a list of lists is a list of Rs, any
// other value one R) until the command finishes; one still waiting at the end ends without its
// answer. Every result must be 1 or 2. The Rs the command was given.
inline std::vector<Json::Value> AnswerInTurn(hostLib::ICommand& command,
                                             int code,
                                             const Json::Value& value) {
    std::vector<Json::Value> rs;
    if (value.isArray() && !value.empty() && value[0].isArray()) {
        for (const Json::Value& r : value) {
            rs.push_back(r);
        }
    } else {
        rs.push_back(value);
    }
    std::vector<Json::Value> given;
    for (const Json::Value& r : rs) {
        Json::Value answer(Json::arrayValue);
        answer.append(code);
        answer.append(command.GetIdText());
        answer.append(r);
        given.push_back(r);
        const int result = command.ProcessFeedback(answer);
        Check(result == 1 || result == 2);
        if (result == 2) {
            return given;
        }
    }
    command.OnNoAnswer(hostLib::CMD_END_TIMED_OUT, hostLib::kCommandTimeoutText);
    return given;
}

}  // namespace qvfuzz
