// The client's stored log-in settings: proxy, servers by kind, trade heartbeat, update server and
// the saved account. The client-base node keeps one; hostLib's local store loads and stores it.
//
// The session host and the log-in dialog know several fields under other names than the nodes do
// (ProxyHost for Proxy.Host, ServerHeartbeat for HeartbeatFlag, UpdateServer for Server ...).
// Those names are references to the one stored field, so both kinds of caller read and write the
// same value; copies bind them to their own fields.
//
// No trading password is kept here: the account remembers user names per mode only. The proxy
// password is held in memory and stored by the local store in a file of its own (mode 0600).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qvEngine/RefObj.h"

namespace qvEngine {

// The stored fields of a saved account, without the alias names.
struct LoginAccountFields {
    std::string UserName;           // saved account name
    std::string SimulatedUserName;  // user name last used in the simulated mode
    std::string LiveUserName;       // user name last used in the live mode
    int ProtectAccount = 0;         // 1: the log-in dialog masks the account name
    int Remember = 0;               // 1: the log-in dialog fills in the saved account
    std::string UiName;             // key of the UI module to load; empty means "NormalUI"
    std::string ClientVersion;
    std::string ClientKind;  // "普通客户端" for the ordinary client
    int Reserved1 = 0;       // carried and stored; nothing reads them
    int Reserved2 = 0;
    int Mode = 0;  // MODE_SIMULATED 1 or MODE_LIVE 0

    bool operator==(const LoginAccountFields&) const = default;
};

// The stored fields of the log-in settings, without the alias names.
struct ClientLoginFields {
    struct ProxySettings {
        int Enabled = 0;  // 1 once the user's proxy passed a test connection
        std::string Host;
        int Port = 0;
        std::string User;
        std::string Password;

        bool operator==(const ProxySettings&) const = default;
    };
    // A server's address on each network line.
    struct ServerEntry {
        std::string Name;
        std::string CncHost;
        int CncPort = 0;
        std::string CtcHost;
        int CtcPort = 0;

        bool operator==(const ServerEntry&) const = default;
    };
    // Values carried for the UI module; nothing in the system gives them a meaning.
    struct ExtraItem {
        std::string Text;
        int Value = 0;
        std::vector<std::string> List;

        bool operator==(const ExtraItem&) const = default;
    };

    int LoginOk = 1;  // set to 1 (and stored) after an authentication passed
    ProxySettings Proxy;
    std::string ExtraText;
    int Line = 1;                                // nonzero: the "ctc" line, 0: the "cnc" line
    std::map<std::string, ServerEntry> Servers;  // by kind; "Trade" is the authentication server
    int HeartbeatInterval = 20000;  // ms; the trading library clamps it to 5000..600000
    int HeartbeatFlag = 0;  // nonzero: the gateway drives the heartbeat, the library runs no timer
    std::string Server;     // update server shown to the user and passed to the updater
    int Port = 0;
    int AutoUpdate = 0;  // stored apart by the local store
    std::map<std::string, ExtraItem> ExtraMap;
    std::vector<std::pair<std::string, std::string>> ExtraPairs;
    int ExtraValue = 10;

    bool operator==(const ClientLoginFields&) const = default;
};

struct ClientLoginInfo : public RefObj, public ClientLoginFields {
    // The saved account.
    struct Account : public RefObj, public LoginAccountFields {
        Account() = default;
        Account(const Account& o) : RefObj(o), LoginAccountFields(o) {}
        Account& operator=(const Account& o) {
            LoginAccountFields::operator=(o);
            return *this;
        }
        ~Account() override;

        int& HideUserName{ProtectAccount};
        int& RememberUser{Remember};
    };
    using AccountRecord = struct Account;

    ClientLoginInfo() = default;
    ClientLoginInfo(const ClientLoginInfo& o)
        : RefObj(o), ClientLoginFields(o), Account(o.Account) {}
    ClientLoginInfo& operator=(const ClientLoginInfo& o) {
        ClientLoginFields::operator=(o);
        Account = o.Account;
        return *this;
    }
    ~ClientLoginInfo() override;

    struct Account Account;

    int& ProxyEnabled{Proxy.Enabled};
    std::string& ProxyHost{Proxy.Host};
    int& ProxyPort{Proxy.Port};
    std::string& ProxyUser{Proxy.User};
    std::string& ProxyPassword{Proxy.Password};
    int& ServerHeartbeat{HeartbeatFlag};
    std::string& UpdateServer{Server};
    int& UpdatePort{Port};
};

// The UI-module key used when the account names none.
inline constexpr const char kDefaultUiName[] = "NormalUI";

}  // namespace qvEngine
