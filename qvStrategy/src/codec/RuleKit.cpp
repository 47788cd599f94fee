#include "codec/RuleKit.h"

#include <cmath>
#include <limits>

#include "codec/ObjectShapes.h"

#include "qvEngine/json/JsonRead.h"

namespace qvstrategy {

namespace JsonRead = qvEngine::JsonRead;

namespace {

using RuleShapes = ObjectShapes<9>;
using DescriptorShapes = ObjectShapes<7>;

const RuleShapes& Rules() {
    static const RuleShapes shapes({"action", "comp_a", "comp_b", "comp_params", "enable",
                                    "log_point", "params", "trigger", "trigger_seq_no"});
    return shapes;
}

const DescriptorShapes& Descriptors() {
    static const DescriptorShapes shapes(
        {"editable", "enable", "sid", "sname", "uid", "usr_def", "visible"});
    return shapes;
}

}  // namespace

Json::Value MakeRule(RuleFields&& fields) {
    return Rules().Make({&fields.action, &fields.compA, &fields.compB, &fields.compParams,
                         &fields.enable, &fields.logPoint, &fields.params, &fields.trigger,
                         &fields.seqNo});
}

Json::Value MakeDescriptor(const qvEngine::SStrategyInfo& info,
                           int usrDef,
                           const char* sname,
                           Json::Value&& sid,
                           bool editable) {
    const auto flag = [](int value) { return Json::Value(Json::UInt(value != 0 ? 1 : 0)); };
    Json::Value editableFlag = flag(editable ? info.Editable : 0);
    Json::Value enable = flag(info.Enable);
    Json::Value name = sname != nullptr ? Name(sname) : Json::Value();
    Json::Value uid = info.Uid;
    Json::Value visible = flag(info.Visible);
    Json::Value kind = usrDef;
    return Descriptors().Make({&editableFlag, &enable, &sid, &name, &uid, &kind, &visible});
}

Json::Value ActionParams(const qvEngine::SStrategyInfo& info) {
    return info.ActionParam != -1 ? ArrayOf(info.ActionParam) : Json::Value(Json::arrayValue);
}

int ResolvedAction(const qvEngine::SStrategyInfo& info, int def) {
    return info.Action != -1 ? info.Action : def;
}

int ActionOf(const Json::Value& rule) {
    return static_cast<int>(NumberAs<uint32_t>(Get(rule, "action")));
}

int ActionParamOf(const Json::Value& rule) {
    const Json::Value& params = Get(rule, "params");
    int param = -1;
    if (params.isArray()) {
        JsonRead::TryInt(JsonRead::At(params, 0), &param);
    }
    return param;
}

bool IsNumber(const Json::Value& value) {
    return JsonRead::IsInteger(value) || JsonRead::IsReal(value);
}

template <typename T>
T NumberAs(const Json::Value& value, T def) {
    if (JsonRead::IsReal(value)) {
        const double whole = std::trunc(value.asDouble());
        // Both bounds are exact doubles: the lowest value, and 2 to the power of the value bits.
        const double lowest = static_cast<double>(std::numeric_limits<T>::min());
        const double beyond = std::ldexp(1.0, std::numeric_limits<T>::digits);
        return whole >= lowest && whole < beyond ? static_cast<T>(whole) : def;
    }
    int64_t integer = 0;
    if (!JsonRead::TryInt64(value, &integer) ||
        integer < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        (integer > 0 &&
         static_cast<uint64_t>(integer) > static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
        return def;
    }
    return static_cast<T>(integer);
}

template int NumberAs<int>(const Json::Value&, int);
template int64_t NumberAs<int64_t>(const Json::Value&, int64_t);
template uint32_t NumberAs<uint32_t>(const Json::Value&, uint32_t);

bool IsText(const Json::Value& value, std::string_view text) {
    return value.isString() && JsonRead::String(value) == text;
}

bool IsArrayOf(const Json::Value& value, Json::ArrayIndex count) {
    return value.isArray() && value.size() == count;
}

int64_t AbsSaturated(int64_t v) {
    if (v == std::numeric_limits<int64_t>::min()) {
        return std::numeric_limits<int64_t>::max();
    }
    return v < 0 ? -v : v;
}

int64_t NegSaturated(int64_t v) {
    return v == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -v;
}

const Json::Value& Get(const Json::Value& object, std::string_view key) {
    return JsonRead::Member(object, key);
}

const Json::Value& RuleAt(const Json::Value& rules, Json::ArrayIndex index) {
    return JsonRead::At(rules, index);
}

}  // namespace qvstrategy
