#include "qvEngine/json/ObjectText.h"

#include <algorithm>

#include "qvEngine/json/JsonText.h"

namespace qvEngine::JsonText {

namespace {

// Room for the members and value text of a request without growing.
constexpr size_t kTypicalMembers = 32;
constexpr size_t kTypicalValueBytes = 384;

}  // namespace

ObjectText::ObjectText() {
    members_.reserve(kTypicalMembers);
    values_.reserve(kTypicalValueBytes);
}

ObjectText::Member& ObjectText::Member::operator=(bool value) {
    const size_t begin = object_.values_.size();
    object_.values_ += value ? "true" : "false";
    object_.Set(name_, begin);
    return *this;
}

ObjectText::Member& ObjectText::Member::operator=(const Json::Value& value) {
    const size_t begin = object_.values_.size();
    // A member nested too deep is written null, as Write writes it.
    if (Append(value, &object_.values_) != EWrite::kOk) {
        object_.values_ += "null";
    }
    object_.Set(name_, begin);
    return *this;
}

ObjectText::Member& ObjectText::Member::Integer(long long value) {
    const size_t begin = object_.values_.size();
    AppendInteger(static_cast<int64_t>(value), &object_.values_);
    object_.Set(name_, begin);
    return *this;
}

ObjectText::Member& ObjectText::Member::Unsigned(unsigned long long value) {
    const size_t begin = object_.values_.size();
    AppendInteger(static_cast<uint64_t>(value), &object_.values_);
    object_.Set(name_, begin);
    return *this;
}

ObjectText::Member& ObjectText::Member::String(std::string_view text) {
    const size_t begin = object_.values_.size();
    AppendString(text, &object_.values_);
    object_.Set(name_, begin);
    return *this;
}

void ObjectText::Set(std::string_view name, size_t begin) {
    const SMember member{name, begin, values_.size() - begin};
    const auto at = std::lower_bound(
        members_.begin(), members_.end(), name,
        [](const SMember& held, std::string_view sought) { return held.Name < sought; });
    if (at != members_.end() && at->Name == name) {
        *at = member;  // the earlier value's text stays unused in values_
    } else {
        members_.insert(at, member);
    }
}

void ObjectText::AppendTo(std::string* out) const {
    size_t size = 2;
    for (const SMember& member : members_) {
        size += member.Name.size() + member.Length + 4;
    }
    out->reserve(out->size() + size);
    *out += '{';
    for (const SMember& member : members_) {
        if (&member != &members_.front()) {
            *out += ',';
        }
        AppendString(member.Name, out);
        *out += ':';
        out->append(values_, member.Begin, member.Length);
    }
    *out += '}';
}

}  // namespace qvEngine::JsonText
