#include "ProfileFields.h"

#include <string>

#include "qvEngine/json/JsonRead.h"

namespace clientmisc {

namespace {

using qvEngine::SUeser;

// One filled field: a text or a number.
struct SProfileField {
    const char* Key;
    std::string SUeser::*Text;
    int SUeser::*Number;
};

// clang-format off
constexpr SProfileField kProfileFields[] = {
    {"username",    &SUeser::username,    nullptr},
    {"id_card",     &SUeser::id_card,     nullptr},
    {"name",        &SUeser::name,        nullptr},
    {"gender",      &SUeser::gender,      nullptr},
    {"address",     &SUeser::address,     nullptr},
    {"province",    &SUeser::province,    nullptr},
    {"city",        &SUeser::city,        nullptr},
    {"qq",          &SUeser::qq,          nullptr},
    {"phone",       &SUeser::phone,       nullptr},
    {"mobile",      &SUeser::mobile,      nullptr},
    {"email",       &SUeser::email,       nullptr},
    {"description", &SUeser::description, nullptr},
    {"status",      nullptr,              &SUeser::status},
    {"tag_1",       nullptr,              &SUeser::tag_1},
    {"tag_2",       nullptr,              &SUeser::tag_2},
    {"contest",     &SUeser::contest,     nullptr},
};
// clang-format on

}  // namespace

void ApplyProfile(const Json::Value& data, SUeser* profile) {
    namespace JsonRead = qvEngine::JsonRead;
    for (const SProfileField& field : kProfileFields) {
        if (field.Text != nullptr) {
            profile->*field.Text = JsonRead::String(data, field.Key, std::string());
        } else {
            profile->*field.Number = JsonRead::Int(data, field.Key, 0);
        }
    }
}

}  // namespace clientmisc
