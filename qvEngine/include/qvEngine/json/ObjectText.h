// An object written straight to text, without a Json::Value: for a document written often and in
// a hurry (an order's request), where building the value key by key costs more than the rest.
//
//   JsonText::ObjectText body;
//   body["price"] = Json::Int64(3500);
//   body["instrument_id"] = instrument;
//   body.AppendTo(&text);  // {"instrument_id":"rb2410","price":3500}
//
// The text is the one JsonText::Write gives for a Json::Value given the same members in the same
// way: names in ascending byte order, a name set again keeps only its last value, and each value
// written as that Json::Value member would be. Names are not copied: they must outlive the object
// (literals do).
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>
#include <vector>

namespace qvEngine::JsonText {

class ObjectText {
public:
    // One member being set.
    class Member {
    public:
        Member& operator=(bool value);
        Member& operator=(int value) { return Integer(value); }
        Member& operator=(unsigned value) { return Unsigned(value); }
        Member& operator=(long value) { return Integer(value); }
        Member& operator=(unsigned long value) { return Unsigned(value); }
        Member& operator=(long long value) { return Integer(value); }
        Member& operator=(unsigned long long value) { return Unsigned(value); }
        Member& operator=(double value) { return *this = Json::Value(value); }
        Member& operator=(const char* text) { return String(text); }
        Member& operator=(const std::string& text) { return String(text); }
        Member& operator=(const Json::Value& value);

    private:
        friend class ObjectText;
        Member(ObjectText& object, std::string_view name) : object_(object), name_(name) {}
        Member& Integer(long long value);
        Member& Unsigned(unsigned long long value);
        Member& String(std::string_view text);

        ObjectText& object_;
        const std::string_view name_;
    };

    ObjectText();

    Member operator[](std::string_view name) { return Member(*this, name); }

    bool Empty() const { return members_.empty(); }
    // Appends the object's text.
    void AppendTo(std::string* out) const;

private:
    struct SMember {
        std::string_view Name;
        size_t Begin;  // the value's text in values_
        size_t Length;
    };

    // Takes the text appended to values_ since begin as the value of name.
    void Set(std::string_view name, size_t begin);

    std::vector<SMember> members_;  // in ascending order of their names
    std::string values_;
};

}  // namespace qvEngine::JsonText
