#include "qvEngine/json/JsonRead.h"

#include <limits>

namespace qvEngine::JsonRead {

namespace {

const Json::Value& Null() {
    static const Json::Value null;
    return null;
}

// Reads an integer (or boolean) value into T when it fits; the as*() calls below are the ones
// jsoncpp defines for the value's own type, so none of them can throw.
template <typename T>
bool ReadInteger(const Json::Value& value, T* out) {
    switch (value.type()) {
        case Json::booleanValue:
            *out = value.asBool() ? 1 : 0;
            return true;
        case Json::intValue: {
            const Json::LargestInt v = value.asLargestInt();
            if (v < 0 && !std::numeric_limits<T>::is_signed) {
                return false;
            }
            if (v < static_cast<Json::LargestInt>(std::numeric_limits<T>::min()) ||
                (v > 0 && static_cast<Json::LargestUInt>(v) >
                              static_cast<Json::LargestUInt>(std::numeric_limits<T>::max()))) {
                return false;
            }
            *out = static_cast<T>(v);
            return true;
        }
        case Json::uintValue: {
            const Json::LargestUInt v = value.asLargestUInt();
            if (v > static_cast<Json::LargestUInt>(std::numeric_limits<T>::max())) {
                return false;
            }
            *out = static_cast<T>(v);
            return true;
        }
        default:
            return false;
    }
}

template <typename T>
T IntegerOr(const Json::Value& value, T def) {
    T out;
    return ReadInteger(value, &out) ? out : def;
}

}  // namespace

const Json::Value& At(const Json::Value& array, Json::ArrayIndex index) {
    if (!array.isArray() || index >= array.size()) {
        return Null();
    }
    return array[index];
}

const Json::Value& Member(const Json::Value& object, std::string_view key) {
    if (!object.isObject()) {
        return Null();
    }
    const Json::Value* member = object.find(key.data(), key.data() + key.size());
    return member ? *member : Null();
}

bool Has(const Json::Value& object, std::string_view key) {
    return object.isObject() && object.find(key.data(), key.data() + key.size()) != nullptr;
}

bool IsInteger(const Json::Value& value) {
    const Json::ValueType type = value.type();
    return type == Json::intValue || type == Json::uintValue || type == Json::booleanValue;
}

bool IsReal(const Json::Value& value) {
    return value.type() == Json::realValue;
}

int Int(const Json::Value& value, int def) {
    return IntegerOr(value, def);
}

int64_t Int64(const Json::Value& value, int64_t def) {
    return IntegerOr(value, def);
}

uint32_t UInt(const Json::Value& value, uint32_t def) {
    return IntegerOr(value, def);
}

uint64_t UInt64(const Json::Value& value, uint64_t def) {
    return IntegerOr(value, def);
}

bool TryInt(const Json::Value& value, int* out) {
    return ReadInteger(value, out);
}

bool TryInt64(const Json::Value& value, int64_t* out) {
    return ReadInteger(value, out);
}

double Real(const Json::Value& value, double def) {
    return IsReal(value) ? value.asDouble() : def;
}

double Double(const Json::Value& value, double def) {
    return IsReal(value) || IsInteger(value) ? value.asDouble() : def;
}

std::string String(const Json::Value& value, const std::string& def) {
    return value.isString() ? value.asString() : def;
}

bool Bool(const Json::Value& value, bool def) {
    return value.isBool() ? value.asBool() : def;
}

int Int(const Json::Value& object, std::string_view key, int def) {
    return Int(Member(object, key), def);
}

int64_t Int64(const Json::Value& object, std::string_view key, int64_t def) {
    return Int64(Member(object, key), def);
}

uint32_t UInt(const Json::Value& object, std::string_view key, uint32_t def) {
    return UInt(Member(object, key), def);
}

uint64_t UInt64(const Json::Value& object, std::string_view key, uint64_t def) {
    return UInt64(Member(object, key), def);
}

double Real(const Json::Value& object, std::string_view key, double def) {
    return Real(Member(object, key), def);
}

double Double(const Json::Value& object, std::string_view key, double def) {
    return Double(Member(object, key), def);
}

std::string String(const Json::Value& object, std::string_view key, const std::string& def) {
    return String(Member(object, key), def);
}

bool Bool(const Json::Value& object, std::string_view key, bool def) {
    return Bool(Member(object, key), def);
}

}  // namespace qvEngine::JsonRead
