#include "history/RecentMarketCmd.h"

#include "MarketNode.h"
#include "history/RecentTicks.h"
#include "hostLib/CommandLinks.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvNetwork.h"

namespace market {

namespace jr = qvEngine::JsonRead;

namespace {
constexpr int kRecentOk = 10000;
}  // namespace

CRecentMarketCmd::CRecentMarketCmd(std::deque<std::string> codes, int count)
    : ICommand(1), codes_(std::move(codes)), count_(count), link_(*this, CLinkUse::kMarketLink) {
    link_.Join();
}

CRecentMarketCmd::~CRecentMarketCmd() = default;

void CRecentMarketCmd::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = 507;
    link = hostLib::CMD_LINK_MARKET;
}

void CRecentMarketCmd::BuildRequest() {
    if (codes_.empty()) {
        return;
    }
    qvNetwork* network = qvMarketImpl::Network();
    qvEngine::RefPtr<SMandatoryInfo> fresh;
    const SMandatoryInfo* facts =
        network != nullptr ? network->GetMandatoryInfo() : (fresh = new SMandatoryInfo).get();
    Json::Value header(Json::arrayValue);
    header.append(facts->SessionId);
    header.append(facts->InvestorId);
    header.append(facts->SessionKey);
    Json::Value body(Json::arrayValue);
    body.append(codes_.front());
    body.append(count_);
    Json::Value request(Json::arrayValue);
    request.append(hostLib::GuidValue(GetGUID()));
    request.append(header);
    request.append(body);
    SetRequest(request);
    qvEngine::CLog::instance()->Report("[最近N笔] [查询 %s]", codes_.front().c_str());
}

ECMDRetCode CRecentMarketCmd::SendOut() {
    const ECMDRetCode sent = ICommand::SendOut();
    if (sent != CMD_RET_SENT) {
        link_.Leave();
    }
    return sent;
}

int CRecentMarketCmd::ProcessFeedback(Json::Value& answer) {
    if (codes_.empty()) {
        return 2;
    }
    const std::string code = codes_.front();
    const Json::Value& state = jr::At(answer, 1);
    if (jr::Int(jr::At(state, 0), -1) == kRecentOk) {
        std::vector<qvEngine::RefPtr<SMarketInfo>> ticks;
        const size_t unreadable = ReadRecentTicks(jr::At(state, 1), ticks);
        if (unreadable != 0) {
            qvEngine::CLog::instance()->Error("[最近N笔] [%s 丢弃无法读取的记录 %zu笔]",
                                              code.c_str(), unreadable);
        }
        if (!ticks.empty()) {
            if (qvMarketImpl* node = qvMarketImpl::Registered()) {
                node->AddMarketInfos(ticks);
            }
            if (qvEngine::MessageMgr* messages = qvEngine::MessageMgr::Instance()) {
                messages->Post(kQuotesStored, 1, 0);
            }
        }
        qvEngine::CLog::instance()->Report("[最近N笔] [查询完成 %s %d笔]", code.c_str(),
                                           static_cast<int>(ticks.size()));
    } else {
        qvEngine::CLog::instance()->Error("[最近N笔] [查询完成 %s 出错,原因:%s]", code.c_str(),
                                          jr::String(jr::At(state, 1)).c_str());
    }
    codes_.pop_front();
    if (codes_.empty()) {
        link_.Leave();
        return 2;
    }
    BuildRequest();
    if (SendOut() != CMD_RET_SENT) {
        return 2;
    }
    return 1;
}

void CRecentMarketCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    link_.Leave();
    qvEngine::CLog::instance()->Error("[最近N笔] [查询未完成: %s]", text.c_str());
}

}  // namespace market
