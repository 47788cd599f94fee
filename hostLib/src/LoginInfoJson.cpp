#include "LoginInfoJson.h"

#include <tuple>

#include "qvEngine/json/JsonFields.h"

namespace JsonFields = qvEngine::JsonFields;
using qvEngine::ClientLoginFields;
using qvEngine::ClientLoginInfo;
using qvEngine::LoginAccountFields;

// The stored form of each part of the log-in settings. AutoUpdate is stored apart by the local
// store, and the proxy password in a file of its own.

// clang-format off
template <>
struct qvEngine::JsonFields::Table<ClientLoginFields::ProxySettings> {
    using R = ClientLoginFields::ProxySettings;
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("Enabled", &R::Enabled),
        JsonFields::Field("Host",    &R::Host),
        JsonFields::Field("Port",    &R::Port),
        JsonFields::Field("User",    &R::User));
};

template <>
struct qvEngine::JsonFields::Table<ClientLoginFields::ServerEntry> {
    using R = ClientLoginFields::ServerEntry;
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("Name",    &R::Name),
        JsonFields::Field("CncHost", &R::CncHost),
        JsonFields::Field("CncPort", &R::CncPort),
        JsonFields::Field("CtcHost", &R::CtcHost),
        JsonFields::Field("CtcPort", &R::CtcPort));
};

template <>
struct qvEngine::JsonFields::Table<ClientLoginFields::ExtraItem> {
    using R = ClientLoginFields::ExtraItem;
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("Text",  &R::Text),
        JsonFields::Field("Value", &R::Value),
        JsonFields::Field("List",  &R::List));
};

template <>
struct qvEngine::JsonFields::Table<ClientLoginInfo::AccountRecord> {
    using R = LoginAccountFields;
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("UserName",          &R::UserName),
        JsonFields::Field("SimulatedUserName", &R::SimulatedUserName),
        JsonFields::Field("LiveUserName",      &R::LiveUserName),
        JsonFields::Field("ProtectAccount",    &R::ProtectAccount),
        JsonFields::Field("Remember",          &R::Remember),
        JsonFields::Field("UiName",            &R::UiName),
        JsonFields::Field("ClientVersion",     &R::ClientVersion),
        JsonFields::Field("ClientKind",        &R::ClientKind),
        JsonFields::Field("Reserved1",         &R::Reserved1),
        JsonFields::Field("Reserved2",         &R::Reserved2),
        JsonFields::Field("Mode",              &R::Mode));
};

template <>
struct qvEngine::JsonFields::Table<ClientLoginInfo> {
    using R = ClientLoginFields;
    static constexpr auto kFields = std::make_tuple(
        JsonFields::Field("LoginOk",           &R::LoginOk),
        JsonFields::Field("Proxy",             &R::Proxy),
        JsonFields::Field("ExtraText",         &R::ExtraText),
        JsonFields::Field("Line",              &R::Line),
        JsonFields::Field("Servers",           &R::Servers),
        JsonFields::Field("HeartbeatInterval", &R::HeartbeatInterval),
        JsonFields::Field("HeartbeatFlag",     &R::HeartbeatFlag),
        JsonFields::Field("Server",            &R::Server),
        JsonFields::Field("Port",              &R::Port),
        JsonFields::Field("ExtraMap",          &R::ExtraMap),
        JsonFields::Field("ExtraPairs",        &R::ExtraPairs),
        JsonFields::Field("Account",           &ClientLoginInfo::Account),
        JsonFields::Field("ExtraValue",        &R::ExtraValue));
};
// clang-format on

namespace hostLib {

Json::Value LoginInfoToJson(const ClientLoginInfo& info) {
    return JsonFields::Write(info);
}

void LoginInfoFromJson(const Json::Value& object, ClientLoginInfo& info) {
    JsonFields::Read(object, info);
}

}  // namespace hostLib
