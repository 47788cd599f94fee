// What the log-in and proxy dialogs ask of the rest of the system: the stored log-in settings, the
// client-base and network nodes, the trading library's log-in and the local store. The program uses
// the nodes (MakeNodeBackend); tests put a recording one in their place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hostLib/LocalDB.h"
#include "qvEngine/session/ClientLoginInfo.h"

namespace tradeKit {
class ILoginListener;
class INetStatusListener;
}  // namespace tradeKit

namespace clientRegister {
class IRegisterBackend;
}  // namespace clientRegister

namespace clientLogin {

class ILoginBackend {
public:
    virtual ~ILoginBackend();

    // The kept log-in settings; never null (a record of the backend's own without a node).
    virtual qvEngine::ClientLoginInfo& LoginInfo() = 0;
    // The program's file version "a.b.c.d"; empty when it cannot be read.
    virtual std::string ExeVersion() = 0;
    // The client-base node's log-in state (1: idle).
    virtual int LoginState() = 0;
    virtual void QueryPublicIP() = 0;
    virtual bool IsPublicIPDone() = 0;
    virtual void SetProxy(const std::string& host, int port, int enabled) = 0;
    virtual void SetProxyUser(const std::string& user, const std::string& password) = 0;
    // Blocks: 1 when a direct TCP connection to host:port opened.
    virtual int TestConnect(const std::string& host, int port) = 0;
    virtual void LoginServer(const std::string& user,
                             const std::string& password,
                             int mode,
                             int force,
                             tradeKit::ILoginListener* listener) = 0;
    virtual void CancelLoginServer(tradeKit::ILoginListener* listener) = 0;
    // The trading library's net-status listeners: the dialog joins at its set-up and leaves
    // before its members go.
    virtual void SubscribeNetStatus(tradeKit::INetStatusListener* listener) = 0;
    virtual void UnsubscribeNetStatus(tradeKit::INetStatusListener* listener) = 0;
    virtual std::vector<hostLib::UIDescription> UIInfo() = 0;
    // StoreAutoUpdate, then StoreClientLoginInfo.
    virtual void Store(qvEngine::ClientLoginInfo& info) = 0;
    // The event through which the upgrader reports a replaced script exists (the client's socket).
    virtual bool ScriptEventExists() = 0;
    // The program's folder, ending in '/': the upgrader is looked for there.
    virtual std::string AppPath() = 0;
    // The trading script's version (its default when it cannot be read).
    virtual std::string ScriptVersion() = 0;
    // What the account-opening wizard (1022) asks of the HTTP node.
    virtual clientRegister::IRegisterBackend& Register() = 0;
};

std::unique_ptr<ILoginBackend> MakeNodeBackend();

}  // namespace clientLogin
