// The pieces every kind's writer and reader share: rule objects, descriptors, the action and its
// argument, and saturating arithmetic on 64-bit amounts.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "qvStrategy/StrategyCodec.h"

namespace qvstrategy {

// The "usr_def" a kind writes: strategies the user sets, and those the broker's staff set.
constexpr int kUserDefined = 1;
constexpr int kAdminDefined = 2;

// One rule. A null member is not written; the two arrays default to [].
struct RuleFields {
    Json::Value enable = Json::Value();
    Json::Value compA = Json::Value();
    Json::Value compB = Json::Value();
    Json::Value compParams = Json::Value(Json::arrayValue);
    Json::Value params = Json::Value(Json::arrayValue);
    Json::Value action = Json::Value();
    Json::Value logPoint = Json::Value();
    Json::Value trigger = Json::Value();
    Json::Value seqNo = Json::Value();
};

// Moves the fields into the rule.
Json::Value MakeRule(RuleFields&& fields);

// A keyword of the rule format: the value points at the literal instead of copying it. Only for
// the codec's output, which is written out as text before the module could be unloaded.
inline Json::Value Name(const char* literal) {
    return Json::Value(Json::StaticString(literal));
}

// An array item: literals as names, numbers and values as they are, texts copied.
inline Json::Value Item(const char* literal) {
    return Name(literal);
}
inline Json::Value Item(const std::string& text) {
    return Json::Value(text);
}
inline Json::Value&& Item(Json::Value&& value) {
    return std::move(value);
}
inline const Json::Value& Item(const Json::Value& value) {
    return value;
}
template <typename Number>
requires std::is_arithmetic_v<Number> Json::Value Item(Number number) {
    return Json::Value(number);
}

// [items...]
template <typename... Items>
Json::Value ArrayOf(Items&&... items) {
    Json::Value array(Json::arrayValue);
    (array.append(Item(std::forward<Items>(items))), ...);
    return array;
}

// The descriptor: "uid", "usr_def" (the kind's constant), "enable", "visible", "editable" (0
// when editable is false, else the record's flag), "sname" (not written when null) and "sid".
Json::Value MakeDescriptor(const qvEngine::SStrategyInfo& info,
                           int usrDef,
                           const char* sname,
                           Json::Value&& sid,
                           bool editable = true);

// [ActionParam], or [] when it is -1.
Json::Value ActionParams(const qvEngine::SStrategyInfo& info);
// Action, or def when it is -1.
int ResolvedAction(const qvEngine::SStrategyInfo& info, int def);

// The rule's "action" read as unsigned (0 when it is none) and kept in an int.
int ActionOf(const Json::Value& rule);
// Item 0 of the rule's "params" when that is an integer of int range, else -1.
int ActionParamOf(const Json::Value& rule);
// An integer or a real.
bool IsNumber(const Json::Value& value);
// A number as the JSON library converts it to an integer: an integer as it is, a real cut toward
// zero (3500.7 gives 3500, -20.9 gives -20); def for anything else and for a value beyond T.
template <typename T>
T NumberAs(const Json::Value& value, T def = 0);
extern template int NumberAs<int>(const Json::Value&, int);
extern template int64_t NumberAs<int64_t>(const Json::Value&, int64_t);
extern template uint32_t NumberAs<uint32_t>(const Json::Value&, uint32_t);
// Whether value is the JSON string text.
bool IsText(const Json::Value& value, std::string_view text);
// A JSON array of exactly count items.
bool IsArrayOf(const Json::Value& value, Json::ArrayIndex count);

// |v| and -v, the most negative value giving the largest.
int64_t AbsSaturated(int64_t v);
int64_t NegSaturated(int64_t v);

// The member of an object, a rule of the rules array.
const Json::Value& Get(const Json::Value& object, std::string_view key);
const Json::Value& RuleAt(const Json::Value& rules, Json::ArrayIndex index);

}  // namespace qvstrategy
