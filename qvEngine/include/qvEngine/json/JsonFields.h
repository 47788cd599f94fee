// A record's JSON form, declared once: one table of its fields drives both writing and reading, so
// that the two cannot drift apart.
//
//   struct SServer { std::string Host; int Port = 0; };
//
//   template <>
//   struct qvEngine::JsonFields::Table<SServer> {
//       static constexpr auto kFields = std::make_tuple(
//           JsonFields::Field("host", &SServer::Host),
//           JsonFields::Field("port", &SServer::Port, +[](const int& p) { return p <= 65535; }));
//   };
//
//   Json::Value json = JsonFields::Write(server);   // {"host":"...","port":7000}
//   JsonFields::Read(json, server);                 // tolerant
//   JsonFields::ReadStrict(json, server, &error);   // refuses what does not fit
//
// The table must be visible wherever the record is written or read. A table with
// `static constexpr bool kAsArray = true` writes the record as a list of its fields in table order
// (a pair of stops as [12,-7]); the keys then only name the positions in errors.
//
// Member types and their JSON form:
//   bool                       true or false
//   int, int64_t               an integer (tolerant reading also takes a boolean, as JsonRead does)
//   double                     a number (one that JSON cannot hold is written null, see JsonText)
//   std::string                a text
//   a record with a Table      an object of its fields, or a list of them (kAsArray)
//   std::vector<T>             a list
//   std::map<std::string, T>   an object
//   std::pair<A, B>            a list of two
// A field may carry a check; a value that fails it does not fit, like one of the wrong type (a
// strict reading then gives the field's problem text, "is out of range" unless it names another).
//
// Reading. A member that is missing or null keeps the value it had, so a record read into a fresh
// object keeps its defaults. A member that is an object record is read member by member into the
// value it had; a list or a map read replaces the old one whole. Read, the tolerant form, also
// keeps the value of a member that does not fit, and drops from a list or map each element that
// does not fit (an element that is a list record fits only when all its positions do). ReadStrict
// stops at the first member or element that does not fit and names it in *error (`"mail.port" is
// not an integer`); the record may then be half read, so strict callers read into a fresh one.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "qvEngine/json/JsonRead.h"

namespace qvEngine::JsonFields {

// Specialised once per record type; see above.
template <typename Record>
struct Table {};

template <typename Owner, typename Member>
struct SField {
    const char* Key;
    Member Owner::*Pointer;
    bool (*Check)(const Member&);  // null: every value of the type fits
    const char* Problem;           // what a strict reading says of a value the check refuses
};

template <typename Owner, typename Member>
constexpr SField<Owner, Member> Field(const char* key,
                                      Member Owner::*pointer,
                                      std::type_identity_t<bool (*)(const Member&)> check = nullptr,
                                      const char* problem = "is out of range") {
    return {key, pointer, check, problem};
}

namespace detail {

template <typename T>
concept HasTable = requires {
    Table<T>::kFields;
};

template <typename T>
constexpr bool AsArray() {
    if constexpr (requires { Table<T>::kAsArray; }) {
        return Table<T>::kAsArray;
    } else {
        return false;
    }
}

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsTextMap : std::false_type {};
template <typename T, typename C, typename A>
struct IsTextMap<std::map<std::string, T, C, A>> : std::true_type {};

template <typename T>
struct IsPair : std::false_type {};
template <typename A, typename B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <typename T>
constexpr bool kUnsupported = false;

// Where a reading is, and what it does with values that do not fit.
class Reading {
public:
    Reading(bool strict, std::string* error) : strict_(strict), error_(error) {}

    bool Strict() const { return strict_; }

    // Notes what is wrong with the value here ("is not an integer"); always false.
    bool Fail(std::string_view problem) {
        if (strict_ && error_ != nullptr && error_->empty()) {
            *error_ = "\"" + Path() + "\" " + std::string(problem);
        }
        return false;
    }

    // Keeps a key or position on the path while it lives.
    class Step {
    public:
        Step(Reading& reading, std::string key) : reading_(reading) {
            reading_.path_.push_back(std::move(key));
        }
        ~Step() { reading_.path_.pop_back(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        Reading& reading_;
    };

private:
    std::string Path() const {
        std::string path;
        for (const std::string& key : path_) {
            path += (path.empty() ? "" : ".") + key;
        }
        return path.empty() ? "(document)" : path;
    }

    bool strict_;
    std::string* error_;
    std::vector<std::string> path_;
};

inline bool TryInteger(const Json::Value& json, int* out) {
    return JsonRead::TryInt(json, out);
}
inline bool TryInteger(const Json::Value& json, int64_t* out) {
    return JsonRead::TryInt64(json, out);
}

template <typename T>
Json::Value Encode(const T& value);
template <typename T>
bool Decode(const Json::Value& json, T& value, Reading& reading);

template <typename Record, typename Field>
bool DecodeField(const Json::Value& json, Record& record, const Field& field, Reading& reading) {
    Reading::Step step(reading, field.Key);
    auto& member = record.*field.Pointer;
    if (field.Check == nullptr) {
        return Decode(json, member, reading);
    }
    std::remove_reference_t<decltype(member)> candidate = member;
    if (!Decode(json, candidate, reading)) {
        return false;
    }
    if (!field.Check(candidate)) {
        return reading.Fail(field.Problem);
    }
    member = std::move(candidate);
    return true;
}

template <typename Record>
bool DecodeObjectRecord(const Json::Value& json, Record& record, Reading& reading) {
    if (!json.isObject()) {
        return reading.Fail("is not an object");
    }
    return std::apply(
        [&](const auto&... fields) {
            bool ok = true;
            auto one = [&](const auto& field) {
                const Json::Value& member = JsonRead::Member(json, field.Key);
                if (ok && !member.isNull() && !DecodeField(member, record, field, reading) &&
                    reading.Strict()) {
                    ok = false;
                }
            };
            (one(fields), ...);
            return ok;
        },
        Table<Record>::kFields);
}

template <typename Record>
bool DecodeListRecord(const Json::Value& json, Record& record, Reading& reading) {
    constexpr size_t kCount = std::tuple_size_v<std::decay_t<decltype(Table<Record>::kFields)>>;
    if (!json.isArray() || json.size() < kCount) {
        return reading.Fail("is not a list of " + std::to_string(kCount));
    }
    Record candidate = record;
    const bool ok = std::apply(
        [&](const auto&... fields) {
            Json::ArrayIndex index = 0;
            auto one = [&](const auto& field) {
                return DecodeField(json[index++], candidate, field, reading);
            };
            return (one(fields) && ...);
        },
        Table<Record>::kFields);
    if (ok) {
        record = std::move(candidate);
    }
    return ok;
}

template <typename T>
Json::Value Encode(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, double> ||
                  std::is_same_v<T, std::string>) {
        return Json::Value(value);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return Json::Value(static_cast<Json::Int64>(value));
    } else if constexpr (IsVector<T>::value) {
        Json::Value out(Json::arrayValue);
        for (const auto& element : value) {
            out.append(Encode(element));
        }
        return out;
    } else if constexpr (IsTextMap<T>::value) {
        Json::Value out(Json::objectValue);
        for (const auto& [key, element] : value) {
            out[key] = Encode(element);
        }
        return out;
    } else if constexpr (IsPair<T>::value) {
        Json::Value out(Json::arrayValue);
        out.append(Encode(value.first));
        out.append(Encode(value.second));
        return out;
    } else if constexpr (HasTable<T>) {
        Json::Value out(AsArray<T>() ? Json::arrayValue : Json::objectValue);
        std::apply(
            [&](const auto&... fields) {
                if constexpr (AsArray<T>()) {
                    (out.append(Encode(value.*fields.Pointer)), ...);
                } else {
                    ((out[fields.Key] = Encode(value.*fields.Pointer)), ...);
                }
            },
            Table<T>::kFields);
        return out;
    } else {
        static_assert(kUnsupported<T>, "no JSON form for this type: give it a JsonFields::Table");
    }
}

// Replaces value with what json holds when that fits T; false otherwise (value then unchanged,
// but for an object record, which is read member by member).
template <typename T>
bool Decode(const Json::Value& json, T& value, Reading& reading) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!json.isBool()) {
            return reading.Fail("is not true or false");
        }
        value = JsonRead::Bool(json, value);
        return true;
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int64_t>) {
        T read{};
        if (!TryInteger(json, &read) || (reading.Strict() && json.isBool())) {
            return reading.Fail("is not an integer");
        }
        value = read;
        return true;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!(JsonRead::IsReal(json) || JsonRead::IsInteger(json)) ||
            (reading.Strict() && json.isBool())) {
            return reading.Fail("is not a number");
        }
        value = JsonRead::Double(json, value);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.isString()) {
            return reading.Fail("is not a text");
        }
        value = JsonRead::String(json);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!json.isArray()) {
            return reading.Fail("is not a list");
        }
        T out;
        for (Json::ArrayIndex i = 0; i < json.size(); ++i) {
            Reading::Step step(reading, std::to_string(i));
            typename T::value_type element{};
            if (Decode(json[i], element, reading)) {
                out.push_back(std::move(element));
            } else if (reading.Strict()) {
                return false;
            }
        }
        value = std::move(out);
        return true;
    } else if constexpr (IsTextMap<T>::value) {
        if (!json.isObject()) {
            return reading.Fail("is not an object");
        }
        T out;
        for (auto it = json.begin(); it != json.end(); ++it) {
            const std::string key = it.name();
            Reading::Step step(reading, key);
            typename T::mapped_type element{};
            if (Decode(*it, element, reading)) {
                out[key] = std::move(element);
            } else if (reading.Strict()) {
                return false;
            }
        }
        value = std::move(out);
        return true;
    } else if constexpr (IsPair<T>::value) {
        T candidate;
        if (!json.isArray() || json.size() < 2) {
            return reading.Fail("is not a list of 2");
        }
        {
            Reading::Step step(reading, "0");
            if (!Decode(json[0], candidate.first, reading)) {
                return false;
            }
        }
        {
            Reading::Step step(reading, "1");
            if (!Decode(json[1], candidate.second, reading)) {
                return false;
            }
        }
        value = std::move(candidate);
        return true;
    } else if constexpr (HasTable<T>) {
        if constexpr (AsArray<T>()) {
            return DecodeListRecord(json, value, reading);
        } else {
            return DecodeObjectRecord(json, value, reading);
        }
    } else {
        static_assert(kUnsupported<T>, "no JSON form for this type: give it a JsonFields::Table");
    }
}

}  // namespace detail

// The JSON form of value.
template <typename T>
Json::Value Write(const T& value) {
    return detail::Encode(value);
}

// Sets the record's members in object, keeping the members its table does not name (keys of a
// newer program's file survive a store). object becomes an object when it is none.
template <typename Record>
void WriteInto(const Record& record, Json::Value& object) {
    static_assert(detail::HasTable<Record> && !detail::AsArray<Record>());
    if (!object.isObject()) {
        object = Json::Value(Json::objectValue);
    }
    const Json::Value written = detail::Encode(record);
    for (auto it = written.begin(); it != written.end(); ++it) {
        object[it.name()] = *it;
    }
}

// Tolerant reading (see above). False when json as a whole does not fit T (not an object for an
// object record, say): value then keeps what it had.
template <typename T>
bool Read(const Json::Value& json, T& value) {
    detail::Reading reading(false, nullptr);
    return detail::Decode(json, value, reading);
}

// Strict reading (see above). False, with *error naming the place, at the first value that does
// not fit.
template <typename T>
bool ReadStrict(const Json::Value& json, T& value, std::string* error) {
    std::string why;
    detail::Reading reading(true, &why);
    if (detail::Decode(json, value, reading)) {
        return true;
    }
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

}  // namespace qvEngine::JsonFields
