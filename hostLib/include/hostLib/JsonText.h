// JSON text in and out, and tolerant reads of parsed values.
//
// jsoncpp throws on a wrongly typed access, and nothing may throw across a module boundary, so
// every read of a value that came from outside goes through the functions here: a missing,
// mistyped or out-of-range value gives the caller's default.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace hostLib {

// Nesting deeper than this fails a parse.
inline constexpr int kJsonDepthLimit = 64;

// Parses the whole text as one JSON value. Trailing NUL bytes are ignored; anything else after the
// value, a nesting beyond kJsonDepthLimit or any syntax error fails. On failure out is null and
// error (when given) says why.
bool ParseJson(std::string_view text, Json::Value& out, std::string* error = nullptr);

// Compact text, object members in sorted order, non-ASCII bytes written as they are.
std::string WriteJson(const Json::Value& value);

// Element i of an array, or a null value.
const Json::Value& JsonAt(const Json::Value& value, Json::ArrayIndex i);
// Member key of an object, or a null value.
const Json::Value& JsonMember(const Json::Value& value, const char* key);

// Integers: integral numbers within range, and booleans as 1 and 0.
bool JsonToInt64(const Json::Value& value, int64_t& out);
bool JsonToInt(const Json::Value& value, int& out);
int JsonInt(const Json::Value& value, int fallback);
int64_t JsonInt64(const Json::Value& value, int64_t fallback);
// Real numbers: only numbers written with a fraction or an exponent.
bool JsonToReal(const Json::Value& value, double& out);
bool JsonToString(const Json::Value& value, std::string& out);
std::string JsonString(const Json::Value& value, const std::string& fallback = std::string());

}  // namespace hostLib
