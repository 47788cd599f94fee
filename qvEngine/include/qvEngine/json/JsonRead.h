// Tolerant readers of JSON values from servers and files.
//
// jsoncpp's as*() and operator[] throw on a value of the wrong type, and nothing may throw across a
// module boundary: every module reads JSON through these functions instead. None of them throws.
// A missing, mistyped or out-of-range value gives the caller's default.
//
// The types, as the servers' documents use them:
// - integer: a number written without fraction or exponent, or a boolean (true 1, false 0);
// - real: a number written with a fraction or an exponent ("1.0", "1e2"), never "1";
// - string: a JSON string only.
//
//   Json::Value doc;
//   if (!JsonText::Parse(payload, &doc)) { ...log and drop... }
//   int code = JsonRead::Int(JsonRead::At(doc, 0), -1);
//   std::string id = JsonRead::String(JsonRead::At(doc, 3), "instrument_id", "");
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qvEngine::JsonRead {

// Element `index` of an array, or a null value (also for a value that is no array).
const Json::Value& At(const Json::Value& array, Json::ArrayIndex index);
// Member `key` of an object, or a null value (also for a value that is no object).
const Json::Value& Member(const Json::Value& object, std::string_view key);
// True when `object` is an object that has `key`, whatever its value.
bool Has(const Json::Value& object, std::string_view key);

bool IsInteger(const Json::Value& value);
bool IsReal(const Json::Value& value);

// The value itself, when it has the type and fits the result; else def.
int Int(const Json::Value& value, int def = 0);
int64_t Int64(const Json::Value& value, int64_t def = 0);
uint32_t UInt(const Json::Value& value, uint32_t def = 0);
uint64_t UInt64(const Json::Value& value, uint64_t def = 0);
// A real only; integers give def.
double Real(const Json::Value& value, double def = 0.0);
// Any number: an integer (a boolean included) converted, or a real.
double Double(const Json::Value& value, double def = 0.0);
std::string String(const Json::Value& value, const std::string& def = {});
// A JSON boolean only.
bool Bool(const Json::Value& value, bool def = false);

// The integer readers as results: true and *out set when the value has the type and fits, else
// false with *out untouched.
bool TryInt(const Json::Value& value, int* out);
bool TryInt64(const Json::Value& value, int64_t* out);

// The same readers on member `key` of an object. The default is always spelled out, so that a
// member read never passes for a value read with a default.
int Int(const Json::Value& object, std::string_view key, int def);
int64_t Int64(const Json::Value& object, std::string_view key, int64_t def);
uint32_t UInt(const Json::Value& object, std::string_view key, uint32_t def);
uint64_t UInt64(const Json::Value& object, std::string_view key, uint64_t def);
double Real(const Json::Value& object, std::string_view key, double def);
double Double(const Json::Value& object, std::string_view key, double def);
std::string String(const Json::Value& object, std::string_view key, const std::string& def);
bool Bool(const Json::Value& object, std::string_view key, bool def);

}  // namespace qvEngine::JsonRead
