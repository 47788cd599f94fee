// JSON files read whole: open2xjson and a value that never throws on access.
#pragma once

#include <json/json.h>

#include <string>

namespace XJson {

class Value {
public:
    Value() = default;
    explicit Value(const Json::Value& value) : value_(value) {}

    // true when the value is an object holding key.
    bool has(const std::string& key) const;
    // The member key, or a null value when absent or when this is no object.
    Value operator[](const std::string& key) const;
    // A copy of the whole value.
    Json::Value content() const { return value_; }

    bool isObject() const { return value_.isObject(); }
    bool isString() const { return value_.isString(); }
    // The text, or fallback when the value is no text.
    std::string asString(const std::string& fallback = std::string()) const;

private:
    Json::Value value_;
};

}  // namespace XJson

// Reads the file at path as JSON into value: true when it was read and parsed whole.
bool open2xjson(const std::string& path, XJson::Value& value);
