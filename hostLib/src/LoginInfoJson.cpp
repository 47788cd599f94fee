#include "LoginInfoJson.h"

#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"

namespace hostLib {

namespace JsonRead = qvEngine::JsonRead;
namespace JsonText = qvEngine::JsonText;

namespace {

void ReadInt(const Json::Value& o, const char* key, int& out) {
    out = JsonRead::Int(JsonRead::Member(o, key), out);
}
void ReadText(const Json::Value& o, const char* key, std::string& out) {
    out = JsonRead::String(JsonRead::Member(o, key), out);
}

Json::Value AccountToJson(const qvEngine::LoginAccountFields& a) {
    Json::Value o(Json::objectValue);
    o["UserName"] = a.UserName;
    o["SimulatedUserName"] = a.SimulatedUserName;
    o["LiveUserName"] = a.LiveUserName;
    o["ProtectAccount"] = a.ProtectAccount;
    o["Remember"] = a.Remember;
    o["UiName"] = a.UiName;
    o["ClientVersion"] = a.ClientVersion;
    o["ClientKind"] = a.ClientKind;
    o["Reserved1"] = a.Reserved1;
    o["Reserved2"] = a.Reserved2;
    o["Mode"] = a.Mode;
    return o;
}

void AccountFromJson(const Json::Value& o, qvEngine::LoginAccountFields& a) {
    ReadText(o, "UserName", a.UserName);
    ReadText(o, "SimulatedUserName", a.SimulatedUserName);
    ReadText(o, "LiveUserName", a.LiveUserName);
    ReadInt(o, "ProtectAccount", a.ProtectAccount);
    ReadInt(o, "Remember", a.Remember);
    ReadText(o, "UiName", a.UiName);
    ReadText(o, "ClientVersion", a.ClientVersion);
    ReadText(o, "ClientKind", a.ClientKind);
    ReadInt(o, "Reserved1", a.Reserved1);
    ReadInt(o, "Reserved2", a.Reserved2);
    ReadInt(o, "Mode", a.Mode);
}

}  // namespace

Json::Value LoginInfoToJson(const qvEngine::ClientLoginInfo& info) {
    Json::Value o(Json::objectValue);
    o["LoginOk"] = info.LoginOk;
    Json::Value proxy(Json::objectValue);
    proxy["Enabled"] = info.Proxy.Enabled;
    proxy["Host"] = info.Proxy.Host;
    proxy["Port"] = info.Proxy.Port;
    proxy["User"] = info.Proxy.User;
    o["Proxy"] = proxy;
    o["ExtraText"] = info.ExtraText;
    o["Line"] = info.Line;
    Json::Value servers(Json::objectValue);
    for (const auto& [kind, s] : info.Servers) {
        Json::Value e(Json::objectValue);
        e["Name"] = s.Name;
        e["CncHost"] = s.CncHost;
        e["CncPort"] = s.CncPort;
        e["CtcHost"] = s.CtcHost;
        e["CtcPort"] = s.CtcPort;
        servers[kind] = e;
    }
    o["Servers"] = servers;
    o["HeartbeatInterval"] = info.HeartbeatInterval;
    o["HeartbeatFlag"] = info.HeartbeatFlag;
    o["Server"] = info.Server;
    o["Port"] = info.Port;
    Json::Value extraMap(Json::objectValue);
    for (const auto& [key, item] : info.ExtraMap) {
        Json::Value e(Json::objectValue);
        e["Text"] = item.Text;
        e["Value"] = item.Value;
        Json::Value list(Json::arrayValue);
        for (const std::string& t : item.List) {
            list.append(t);
        }
        e["List"] = list;
        extraMap[key] = e;
    }
    o["ExtraMap"] = extraMap;
    Json::Value pairs(Json::arrayValue);
    for (const auto& [first, second] : info.ExtraPairs) {
        Json::Value p(Json::arrayValue);
        p.append(first);
        p.append(second);
        pairs.append(p);
    }
    o["ExtraPairs"] = pairs;
    o["Account"] = AccountToJson(info.Account);
    o["ExtraValue"] = info.ExtraValue;
    return o;
}

void LoginInfoFromJson(const Json::Value& o, qvEngine::ClientLoginInfo& info) {
    ReadInt(o, "LoginOk", info.LoginOk);
    const Json::Value& proxy = JsonRead::Member(o, "Proxy");
    ReadInt(proxy, "Enabled", info.Proxy.Enabled);
    ReadText(proxy, "Host", info.Proxy.Host);
    ReadInt(proxy, "Port", info.Proxy.Port);
    ReadText(proxy, "User", info.Proxy.User);
    ReadText(o, "ExtraText", info.ExtraText);
    ReadInt(o, "Line", info.Line);
    const Json::Value& servers = JsonRead::Member(o, "Servers");
    if (servers.isObject()) {
        info.Servers.clear();
        for (const std::string& kind : servers.getMemberNames()) {
            const Json::Value& e = JsonRead::Member(servers, kind.c_str());
            qvEngine::ClientLoginInfo::ServerEntry entry;
            ReadText(e, "Name", entry.Name);
            ReadText(e, "CncHost", entry.CncHost);
            ReadInt(e, "CncPort", entry.CncPort);
            ReadText(e, "CtcHost", entry.CtcHost);
            ReadInt(e, "CtcPort", entry.CtcPort);
            info.Servers[kind] = entry;
        }
    }
    ReadInt(o, "HeartbeatInterval", info.HeartbeatInterval);
    ReadInt(o, "HeartbeatFlag", info.HeartbeatFlag);
    ReadText(o, "Server", info.Server);
    ReadInt(o, "Port", info.Port);
    const Json::Value& extraMap = JsonRead::Member(o, "ExtraMap");
    if (extraMap.isObject()) {
        info.ExtraMap.clear();
        for (const std::string& key : extraMap.getMemberNames()) {
            const Json::Value& e = JsonRead::Member(extraMap, key.c_str());
            qvEngine::ClientLoginInfo::ExtraItem item;
            ReadText(e, "Text", item.Text);
            ReadInt(e, "Value", item.Value);
            const Json::Value& list = JsonRead::Member(e, "List");
            for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
                item.List.push_back(JsonRead::String(list[i]));
            }
            info.ExtraMap[key] = item;
        }
    }
    const Json::Value& pairs = JsonRead::Member(o, "ExtraPairs");
    if (pairs.isArray()) {
        info.ExtraPairs.clear();
        for (Json::ArrayIndex i = 0; i < pairs.size(); ++i) {
            info.ExtraPairs.emplace_back(JsonRead::String(JsonRead::At(pairs[i], 0)),
                                         JsonRead::String(JsonRead::At(pairs[i], 1)));
        }
    }
    AccountFromJson(JsonRead::Member(o, "Account"), info.Account);
    ReadInt(o, "ExtraValue", info.ExtraValue);
}

}  // namespace hostLib
