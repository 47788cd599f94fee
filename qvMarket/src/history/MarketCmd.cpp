#include "history/MarketCmd.h"

#include <cstdlib>
#include <vector>

#include "MarketNode.h"
#include "hostLib/CommandLinks.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvNetwork.h"

namespace market {

namespace jr = qvEngine::JsonRead;

CMarketCmd::CMarketCmd(std::string code, std::string date)
    : ICommand(1), code_(std::move(code)), date_(std::move(date)) {}

CMarketCmd::~CMarketCmd() {
    // Observers that remember this command as a subject forget it.
    std::vector<qvEngine::IDownMarketObserver*> observers;
    Notify<qvEngine::IDownMarketObserver>(
        [&](qvEngine::IDownMarketObserver& o) { observers.push_back(&o); });
    for (qvEngine::IDownMarketObserver* o : observers) {
        o->delSubject(this);
    }
}

void CMarketCmd::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = 103;
    link = hostLib::CMD_LINK_MARKET_DOWN;
}

int CMarketCmd::Percent() const {
    const int64_t percent = received_ * 100 / kDayUnits;
    return percent >= 100 ? 95 : static_cast<int>(percent < 0 ? 0 : percent);
}

void CMarketCmd::BuildRequest() {
    if (date_.empty()) {
        return;
    }
    request_number_ = hostLib::ICommand::market_req_id++;
    qvNetwork* network = qvMarketImpl::Network();
    qvEngine::RefPtr<SMandatoryInfo> fresh;
    const SMandatoryInfo* facts =
        network != nullptr ? network->GetMandatoryInfo() : (fresh = new SMandatoryInfo).get();
    Json::Value header(Json::arrayValue);
    header.append(facts->InvestorId);
    header.append(facts->Password);  // taken from the session facts when sent, never kept
    header.append(facts->MacAddress);
    header.append(facts->DiskSerial);
    Json::Value body(Json::arrayValue);
    body.append(code_);
    body.append(date_);
    Json::Value request(Json::arrayValue);
    request.append(50001);
    request.append(Json::Int64(request_number_));
    request.append(header);
    request.append(body);
    SetRequest(request);
}

ECMDRetCode CMarketCmd::SendOut() {
    const ECMDRetCode sent = ICommand::SendOut();
    if (sent != CMD_RET_SENT && !done_) {
        // Nothing will answer: the caller must not wait for the day.
        const std::string why = "行情下载服务器未连接";
        qvEngine::CLog::instance()->Error("[历史行情] [%s %s 下载未发出: %s]", code_.c_str(),
                                          date_.c_str(), why.c_str());
        Done(false);
        Tell(-1, 1, why);
    }
    return sent;
}

void CMarketCmd::Tell(int code, int result, const std::string& text) {
    qvEngine::SBasicFeedback feedback;
    feedback.code = code;
    feedback.result = result;
    feedback.text = text;
    feedback.extra = code_;
    Notify<qvEngine::IDownMarketObserver>(
        [&](qvEngine::IDownMarketObserver& o) { o.Update(feedback); });
}

bool CMarketCmd::Done(bool complete) {
    if (done_) {
        return false;
    }
    done_ = true;
    qvMarketImpl* node = qvMarketImpl::Registered();
    if (node == nullptr) {
        return false;
    }
    const unsigned long day = std::strtoul(date_.c_str(), nullptr, 10);
    node->GetQueryingDealDates()[code_].erase(day);
    if (!complete) {
        return false;
    }
    if (!node->StoreDeals(code_)) {
        qvEngine::CLog::instance()->Error("[历史行情] [%s %s %s]", code_.c_str(), date_.c_str(),
                                          kDealStoreFailed);
        return false;
    }
    node->AddStoredDealDates(code_, {day});
    return true;
}

int CMarketCmd::ProcessFeedback(Json::Value& answer) {
    if (done_) {
        return 2;
    }
    if (jr::Int64(jr::At(answer, 0), 0) != 0) {
        const int64_t units = jr::Int64(jr::At(answer, 1), 0);
        if (units > 0 && received_ <= INT64_MAX - units) {
            received_ += units;
        }
        Tell(Percent(), 1, date_);
        return 1;
    }
    received_ = 0;
    if (Done(true)) {
        Tell(100, 0, date_);
    } else {
        Tell(-1, 1, kDealStoreFailed);
    }
    return 2;
}

void CMarketCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    if (done_) {
        return;
    }
    qvEngine::CLog::instance()->Error("[历史行情] [%s %s 下载未完成: %s]", code_.c_str(),
                                      date_.c_str(), text.c_str());
    Done(false);
    Tell(-1, 1, text);
}

}  // namespace market
