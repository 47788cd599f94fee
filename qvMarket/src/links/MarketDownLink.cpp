#include "links/MarketDownLink.h"

#include "MarketNode.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvNetwork.h"

namespace market {

int MarketDownLink::AddUser(qvNetwork* network, IPnPNetUser* user) {
    if (network == nullptr || user == nullptr || network->GetServerList()->MarketDown.empty()) {
        return 0;
    }
    users_.Add(*user);
    SLinkStatus status;
    if (network->GetMarketDownStatus(&status)->State != LINKSTATE_CLOSED) {
        return 1;
    }
    const SServerAddr server = *network->GetServerList()->MarketDown.begin();
    if (network->ConnectMarketDownServer(server.Host, server.Port) == 0) {
        qvEngine::CLog::instance()->Error("[Market ] [无法连接行情下载服务器 %s:%d]",
                                          server.Host.c_str(), server.Port);
        return 0;
    }
    SLinkCallbacks callbacks;
    callbacks.OnData = &hostLib::CommandMgr::ProcessMarketDownFeedBack;
    callbacks.OnClosed = &MarketDownLinkClosed;
    network->SetMarketDownCallbacks(callbacks);
    return network->GetMarketDownStatus(&status)->State != LINKSTATE_CLOSED ? 1 : 0;
}

int MarketDownLink::RemoveUser(qvNetwork* network, IPnPNetUser* user) {
    if (user != nullptr) {
        users_.Remove(*user);
    }
    if (users_.Empty()) {
        users_.Clear();
        if (network != nullptr) {
            network->CloseMarketDownServer();
        }
    }
    return 1;
}

void MarketDownLink::OnLinkClosed(int error) {
    qvEngine::CLog::instance()->Report("[Network] [连接关闭 行情下载 错误代码:%d]", error);
    const std::vector<IPnPNetUser*> live = users_.Live();
    // A user told may remove itself or die: the set is emptied afterwards in any case.
    std::vector<qvEngine::RefPtr<qvEngine::RefBridge>> held;
    for (IPnPNetUser* user : live) {
        held.emplace_back(static_cast<qvEngine::SafObj*>(user)->bridge());
    }
    for (const auto& bridge : held) {
        if (auto* user = dynamic_cast<IPnPNetUser*>(bridge->target())) {
            user->OnLinkClosed();
        }
    }
    users_.Clear();
}

void MarketDownLinkClosed(int error) {
    if (qvMarketImpl* node = qvMarketImpl::Registered()) {
        node->MarketDown().OnLinkClosed(error);
    }
}

}  // namespace market
