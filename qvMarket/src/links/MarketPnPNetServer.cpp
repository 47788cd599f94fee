#include "links/MarketPnPNetServer.h"

#include <chrono>

#include "MarketNode.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvNetwork.h"

namespace market {

MarketPnPNetServer::~MarketPnPNetServer() {
    candidates_.DeleteTests();
}

int MarketPnPNetServer::AddUser(qvNetwork* network, IPnPNetUser* user) {
    if (network == nullptr || user == nullptr || network->GetServerList()->Market.empty()) {
        return 0;
    }
    users_.Add(*user);
    SLinkStatus status;
    if (network->GetMarketStatus(&status)->State != LINKSTATE_CLOSED) {
        return 1;
    }
    if (chosen_.load() == -1) {
        Choose(*network);
    }
    const SServerAddr* server = candidates_.Find(chosen_.load());
    if (server == nullptr || network->ConnectMarketServer(server->Host, server->Port) == 0) {
        qvEngine::CLog::instance()->Error("[Market ] [无法连接行情服务器]");
        return 0;
    }
    SLinkCallbacks callbacks;
    callbacks.OnData = &hostLib::CommandMgr::ProcessMarketFeedBack;
    callbacks.OnClosed = &MarketLinkClosed;
    network->SetMarketCallbacks(callbacks);
    return network->GetMarketStatus(&status)->State != LINKSTATE_CLOSED ? 1 : 0;
}

int MarketPnPNetServer::RemoveUser(qvNetwork* network, IPnPNetUser* user) {
    if (user != nullptr) {
        users_.Remove(*user);
    }
    if (users_.Empty()) {
        users_.Clear();
        if (network != nullptr) {
            network->CloseMarketServer();
        }
    }
    return 1;
}

void MarketPnPNetServer::OnLinkClosed(int error) {
    qvEngine::CLog::instance()->Report("[Network] [连接关闭 行情服务器 错误代码:%d]", error);
    users_.Clear();
}

void MarketPnPNetServer::Choose(qvNetwork& network) {
    candidates_.Build(network.GetServerList()->Market);
    if (candidates_.Candidates().size() == 1) {
        chosen_ = kFirstServerNumber;
        return;
    }
    {
        std::lock_guard<std::mutex> hold(mutex_);
        signalled_ = false;
        finished_ = 0;
        tests_running_ = candidates_.Candidates().size();
    }
    const size_t tests = candidates_.StartTests(
        network, [this](CNetSpeedTest& test, int) { test.SetResultObserver(this); });
    {
        std::unique_lock<std::mutex> hold(mutex_);
        tests_running_ = tests;
        signal_.wait_for(hold, std::chrono::milliseconds(choice_wait_ms_),
                         [this] { return signalled_ || finished_ >= tests_running_; });
        signalled_ = false;
    }
    // Only a server that answered is chosen: one that accepts and stays silent would hold every
    // command until its time-out. None answered: no choice (the next user tries again).
    candidates_.DeleteTests();
    if (chosen_.load() == -1) {
        qvEngine::CLog::instance()->Error("[Market ] [行情服务器测速无应答, 未选用服务器]");
    }
}

void MarketPnPNetServer::OnResult(int userData, int result) {
    if (result == SPEED_REPLY) {
        int expected = -1;
        chosen_.compare_exchange_strong(expected, userData);
        std::lock_guard<std::mutex> hold(mutex_);
        signalled_ = true;
        signal_.notify_all();
    } else if (result == SPEED_FINISHED) {
        std::lock_guard<std::mutex> hold(mutex_);
        ++finished_;
        signal_.notify_all();
    }
}

void MarketLinkClosed(int error) {
    if (qvMarketImpl* node = qvMarketImpl::Registered()) {
        node->MarketServer().OnLinkClosed(error);
    }
}

}  // namespace market
