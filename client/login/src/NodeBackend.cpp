// The log-in dialogs' backend of the running program: the nodes, TradeKit and the local store.
#include <unistd.h>

#include <filesystem>

#include "NamedObjects.h"
#include "TradeKit/LoginSession.h"
#include "TradeKit/ModuleHost.h"
#include "TradeKit/NetStatus.h"
#include "clientLogin/LoginBackend.h"
#include "clientLogin/ScriptVersion.h"
#include "clientRegister/RegisterBackend.h"
#include "qvEngine/CoreNodeType.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

namespace clientLogin {

ILoginBackend::~ILoginBackend() = default;

namespace {

class NodeBackend : public ILoginBackend {
public:
    qvEngine::ClientLoginInfo& LoginInfo() override {
        if (auto* base = Base()) {
            if (qvEngine::ClientLoginInfo* info = base->GetClientLoginInfo()) {
                return *info;
            }
        }
        return own_info_;
    }
    std::string ExeVersion() override {
        std::string version;
        auto* base = Base();
        return base != nullptr && base->GetExeVersion(&version) ? version : std::string();
    }
    int LoginState() override {
        auto* base = Base();
        return base != nullptr ? base->GetLoginState() : 0;
    }
    void QueryPublicIP() override {
        if (auto* network = Network()) {
            network->QueryPublicIP();
        }
    }
    bool IsPublicIPDone() override {
        auto* network = Network();
        return network != nullptr && network->IsPublicIPDone() != 0;
    }
    void SetProxy(const std::string& host, int port, int enabled) override {
        if (auto* network = Network()) {
            network->SetProxy(host, port, enabled);
        }
    }
    void SetProxyUser(const std::string& user, const std::string& password) override {
        if (auto* network = Network()) {
            network->SetProxyUser(user, password);
        }
    }
    int TestConnect(const std::string& host, int port) override {
        auto* network = Network();
        return network != nullptr ? network->TestConnect(host, port) : 0;
    }
    void LoginServer(const std::string& user,
                     const std::string& password,
                     int mode,
                     int force,
                     tradeKit::ILoginListener* listener) override {
        tradeKit::LoginServer(user, password, mode, force, listener);
    }
    void CancelLoginServer(tradeKit::ILoginListener* listener) override {
        tradeKit::CancelLoginServer(listener);
    }
    void SubscribeNetStatus(tradeKit::INetStatusListener* listener) override {
        tradeKit::Subscribe4NetStatus(listener);
    }
    void UnsubscribeNetStatus(tradeKit::INetStatusListener* listener) override {
        tradeKit::Unsubscribe4NetStatus(listener);
    }
    std::vector<hostLib::UIDescription> UIInfo() override {
        std::vector<hostLib::UIDescription> list;
        hostLib::CLocalDB::GetUIInfo(list);
        return list;
    }
    void Store(qvEngine::ClientLoginInfo& info) override {
        hostLib::CLocalDB::StoreAutoUpdate(info.AutoUpdate);
        hostLib::CLocalDB::StoreClientLoginInfo(info);
    }
    bool ScriptEventExists() override {
        return std::filesystem::exists(client::ClientSocketPath(getpid()));
    }
    std::string AppPath() override { return tradeKit::GetAppPath(); }
    std::string ScriptVersion() override { return ReadScriptVersion(ScriptVersionPath()); }
    clientRegister::IRegisterBackend& Register() override { return *register_; }

private:
    static qvClientBase* Base() { return qvGetNode<qvClientBase>(NODE_CLIENT_BASE); }
    static qvNetwork* Network() { return qvGetNode<qvNetwork>(NODE_NETWORK); }

    qvEngine::ClientLoginInfo own_info_;
    std::unique_ptr<clientRegister::IRegisterBackend> register_ =
        clientRegister::MakeNodeRegisterBackend();
};

}  // namespace

std::unique_ptr<ILoginBackend> MakeNodeBackend() {
    return std::make_unique<NodeBackend>();
}

}  // namespace clientLogin
