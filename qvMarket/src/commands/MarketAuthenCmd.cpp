#include "../MarketNode.h"
#include "../MarketResults.h"
#include "MarketCommands.h"
#include "answers/UntrustedText.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/DeploySettings.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

namespace market {

namespace {

constexpr const char kBrokerCode[] = "TRVK";

// The client token of this deployment; empty (and an error line) when the settings cannot be read.
std::string ClientToken() {
    hostLib::SDeploySettings settings;
    std::string error;
    if (hostLib::LoadDeploySettings(settings, &error) != hostLib::DEPLOY_OK) {
        qvEngine::CLog::instance()->Error("[Market ] [部署设置不可用: %s]", error.c_str());
        return std::string();
    }
    return settings.ClientToken;
}

}  // namespace

CMarketAuthenCmd::CMarketAuthenCmd() : ICommand(1) {}
CMarketAuthenCmd::~CMarketAuthenCmd() = default;

void CMarketAuthenCmd::BuildRequest() {
    qvNetwork* network = qvMarketImpl::Network();
    qvEngine::RefPtr<SMandatoryInfo> fresh;
    const SMandatoryInfo* facts =
        network != nullptr ? network->GetMandatoryInfo() : (fresh = new SMandatoryInfo).get();
    // The user name stays empty: the market server knows the session from the terminal facts.
    Json::Value identity(Json::arrayValue);
    identity.append("");
    identity.append(facts->MacAddress);
    identity.append(facts->DiskSerial);
    identity.append(facts->LocalIP);
    identity.append(facts->PublicIP);

    int line = qvEngine::ClientLoginInfo().Line;
    if (auto* base = qvGetNode<qvClientBase>(NODE_CLIENT_BASE)) {
        line = base->GetClientLoginInfo()->Line;
    }
    Json::Value client(Json::arrayValue);
    client.append(kBrokerCode);
    client.append(ClientToken());
    client.append(line != 0 ? "ctc" : "cnc");

    Json::Value request(Json::arrayValue);
    request.append(CMD_MARKET_AUTHEN);
    request.append(hostLib::GuidValue(GetGUID()));
    request.append(identity);
    request.append(client);
    SetRequest(request);
}

std::string CMarketAuthenCmd::GetDescription() {
    return "行情认证...";
}

void CMarketAuthenCmd::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = kMsgType;
    link = hostLib::CMD_LINK_MARKET_AUTH;
}

int CMarketAuthenCmd::ProcessFeedback(Json::Value& answer) {
    qvNetwork* network = qvMarketImpl::Network();
    SServerList scratch;
    SServerList* servers = network != nullptr ? network->GetServerList() : &scratch;
    servers->Market.clear();
    servers->MarketDown.clear();
    const SAnswerStatus status = ReadStatus(answer);
    if (!status.Ok()) {
        // Only success lets the log-in go on: any other status is a refusal.
        Report(1, kMarketAuthenRefused + status.Reason);
        return 2;
    }
    std::vector<std::string> rejected;
    ReadMarketServers(answer, servers->Market, servers->MarketDown, rejected);
    if (!rejected.empty()) {
        qvEngine::CLog::instance()->Error("[Market ] [忽略无效的行情服务器地址 %zu 个, 首个:%s]",
                                          rejected.size(), LogText(rejected.front()).c_str());
    }
    Report(0, std::string());
    return 2;
}

void CMarketAuthenCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    Report(1, std::string(kMarketAuthenRefused) + text);
}

void CMarketAuthenCmd::Report(int error, const std::string& text) {
    qvEngine::RefPtr<FeedbackParam> param = new FeedbackParam(CMD_MARKET_AUTHEN, error, text);
    Notify<qvEngine::IFeedbackObserver>(
        [&](qvEngine::IFeedbackObserver& o) { o.Update(param.get()); });
}

}  // namespace market
