#include "history/KLineHistoryCmds.h"

#include <cstdio>

#include "MarketNode.h"
#include "history/PageText.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvTime/TimeWrap.h"

namespace market {

namespace {

namespace jr = qvEngine::JsonRead;

// Log tags of the day and minute queries.
constexpr char kDayTag[] = "日K线  ";
constexpr char kMinuteTag[] = "分钟K线";

Json::Value DayRange(int from, int to) {
    Json::Value range(Json::objectValue);
    range["start_date"] = from;
    range["end_date"] = to;
    return range;
}

Json::Value Body(const std::string& code, const Json::Value& what) {
    Json::Value body(Json::arrayValue);
    body.append(code);
    body.append(what);
    return body;
}

int MinuteOfDay(int64_t t) {
    const int64_t second = ((t % 86400) + 86400) % 86400;
    return static_cast<int>(second / 60);
}

}  // namespace

// --- Shared
// ---------------------------------------------------------------------------------------

CKLineHistoryCmd::CKLineHistoryCmd(int code, SKLineKey key, int from, int to, int mode)
    : ICommand(1), code_(code), key_(std::move(key)), from_(from), to_(to), mode_(mode) {
    if (qvMarketImpl* node = qvMarketImpl::Registered()) {
        joined_ = node->AddMarketDownUser(this) != 0;
    }
}

CKLineHistoryCmd::~CKLineHistoryCmd() {
    LeaveLink();
}

void CKLineHistoryCmd::LeaveLink() {
    if (!joined_) {
        return;
    }
    joined_ = false;
    if (qvMarketImpl* node = qvMarketImpl::Registered()) {
        node->RemoveMarketDownUser(this);
    }
}

void CKLineHistoryCmd::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = (code_ == kDayCode || code_ == kMinuteCode) ? 101 : 105;
    link = hostLib::CMD_LINK_MARKET_DOWN;
}

ECMDRetCode CKLineHistoryCmd::SendOut() {
    const ECMDRetCode sent = ICommand::SendOut();
    if (sent != CMD_RET_SENT) {
        ended_ = true;
        LeaveLink();
    }
    return sent;
}

SKLineResult CKLineHistoryCmd::Result(int failed) const {
    SKLineResult result;
    result.Key = key_;
    result.Code = (code_ == kDayCode || code_ == kContDayCode) ? kDayCode : kMinuteCode;
    result.Mode = 3;
    result.Failed = failed;
    return result;
}

void CKLineHistoryCmd::Finish(SKLineResult result) {
    if (ended_) {
        return;
    }
    ended_ = true;
    LeaveLink();
    if (dropped_ != 0) {
        qvEngine::CLog::instance()->Error("[K线历史] [%s 丢弃无法读取的记录 %llu条]",
                                          key_.Code.c_str(),
                                          static_cast<unsigned long long>(dropped_));
    }
    qvMarketImpl* node = qvMarketImpl::Registered();
    if (node != nullptr && (!observer_only_ || result.Failed != 0)) {
        node->DispatchKdata(&bars_, result);
    }
    // Every end reaches the command's own observers, a cut one with its flag: an observer-only
    // caller has nobody else to hear it from.
    Notify<qvEngine::IKdataObserver>(
        [&](qvEngine::IKdataObserver& o) { TellKdata(o, bars_, result.Code, result.Failed); });
}

void CKLineHistoryCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    if (!ended_) {
        qvEngine::CLog::instance()->Error("[K线历史] [%s 查询未完成: %s]", key_.Code.c_str(),
                                          text.c_str());
    }
    Finish(Result(1));
}

void CKLineHistoryCmd::OnLinkClosed() {
    if (ended_) {
        return;
    }
    qvEngine::RefPtr<CKLineHistoryCmd> hold(this);  // the manager lets go of it below
    Finish(Result(1));
    if (hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance()) {
        manager->StopCommand(GetGUID());
    }
}

int CKLineHistoryCmd::TakePage(const SPageRead& read, const char* tag, const SKLineResult& capped) {
    dropped_ += read.dropped;
    idle_pages_ = read.added == 0 ? idle_pages_ + 1 : 0;
    if (read.full) {
        qvEngine::CLog::instance()->Error("[%s] [%s 超过%zu条, 查询中止]", tag, key_.Code.c_str(),
                                          max_bars_);
    } else if (idle_pages_ >= kMaxIdlePages) {
        qvEngine::CLog::instance()->Error("[%s] [%s 连续%u页无数据, 查询中止]", tag,
                                          key_.Code.c_str(), idle_pages_);
    } else {
        return 1;
    }
    Finish(capped);
    return 2;
}

Json::Value CKLineHistoryCmd::SessionHeader() {
    qvNetwork* network = qvMarketImpl::Network();
    qvEngine::RefPtr<SMandatoryInfo> fresh;
    const SMandatoryInfo* facts =
        network != nullptr ? network->GetMandatoryInfo() : (fresh = new SMandatoryInfo).get();
    Json::Value header(Json::arrayValue);
    header.append(facts->SessionId);
    header.append(facts->InvestorId);
    header.append(facts->SessionKey);
    header.append(facts->MacAddress);
    header.append(facts->DiskSerial);
    return header;
}

// --- 505
// ------------------------------------------------------------------------------------------

CQryDayDataCmd::CQryDayDataCmd(SKLineKey key, int fromDay, int toDay)
    : CKLineHistoryCmd(kDayCode, std::move(key), fromDay, toDay, 3) {}

void CQryDayDataCmd::BuildRequest() {
    bars_.clear();
    Json::Value request(Json::arrayValue);
    request.append(kDayCode);
    request.append(hostLib::GuidValue(GetGUID()));
    request.append(SessionHeader());
    request.append(Body(key_.Code, DayRange(from_, to_)));
    SetRequest(request);
    qvEngine::CLog::instance()->Report("[日K线  ] [查询 %s %d~%d]", key_.Code.c_str(), from_, to_);
}

int CQryDayDataCmd::ProcessFeedback(Json::Value& answer) {
    if (ended_) {
        return 2;
    }
    if (jr::Int(jr::At(answer, 0), -1) != kDayCode) {
        return 1;
    }
    const Json::Value& state = jr::At(answer, 2);
    if (jr::Int(jr::At(state, 0), -1) == kHistoryPage) {
        return TakePage(ReadDayPage(jr::At(state, 1), bars_, max_bars_), kDayTag, Result(1));
    }
    FillPreSettlement();
    Finish(Result(0));
    qvEngine::CLog::instance()->Report("[日K线  ] [完成 %s %d日]", key_.Code.c_str(),
                                       static_cast<int>(bars_.size()));
    return 2;
}

int CQryDayDataCmd::ProcessFeedbackText(std::string_view text) {
    if (ended_) {
        return 0;
    }
    const std::optional<SPageRead> read = ReadPageText(text, kDayCode, bars_, max_bars_);
    return read ? TakePage(*read, kDayTag, Result(1)) : 0;
}

void CQryDayDataCmd::FillPreSettlement() {
    qvMarketImpl* node = qvMarketImpl::Registered();
    if (node == nullptr) {
        return;
    }
    InstrumentMap& subscribed = node->GetSubscribedInstruments();
    auto it = subscribed.find(key_.Code);
    if (it == subscribed.end() || !it->second || it->second->PreSettlementPrice > 0) {
        return;
    }
    const unsigned today = node->GetTradingDay(key_.Code);
    const SKLineData* latest = nullptr;
    for (const auto& bar : bars_) {
        if ((today == 0 || bar->TradingDay < today) &&
            (latest == nullptr || bar->TradingDay > latest->TradingDay)) {
            latest = bar.get();
        }
    }
    if (latest != nullptr) {
        it->second->PreSettlementPrice = latest->AvgPrice;
    }
}

// --- 504
// ------------------------------------------------------------------------------------------

CQryMinDataCmd::CQryMinDataCmd(SKLineKey key, int from, int to, int mode)
    : CKLineHistoryCmd(kMinuteCode, std::move(key), from, to, mode) {}

std::string CQryMinDataCmd::RangeText() const {
    char text[96];
    switch (mode_) {
        case 1:
            std::snprintf(text, sizeof text, "%d %d", from_, to_);
            break;
        case 2: {
            const int a = MinuteOfDay(from_);
            const int b = MinuteOfDay(to_);
            std::snprintf(text, sizeof text, "%u %d:%d~%d:%d", TimeWrap::Gmt2Date(from_), a / 60,
                          a % 60, b / 60, b % 60);
            break;
        }
        case 3:
            std::snprintf(text, sizeof text, "%d", from_);
            break;
        default:
            std::snprintf(text, sizeof text, "%d~%d", from_, to_);
            break;
    }
    return text;
}

SKLineResult CQryMinDataCmd::MinuteResult(int failed) const {
    SKLineResult result = Result(failed);
    result.From = from_;
    result.To = to_;
    result.Mode = mode_;
    return result;
}

int CQryMinDataCmd::ProcessFeedbackText(std::string_view text) {
    if (ended_) {
        return 0;
    }
    const std::optional<SPageRead> read = ReadPageText(text, kMinuteCode, bars_, max_bars_);
    return read ? TakePage(*read, kMinuteTag, MinuteResult(1)) : 0;
}

void CQryMinDataCmd::BuildRequest() {
    bars_.clear();
    Json::Value what(Json::objectValue);
    switch (mode_) {
        case 1:
            what["start_date"] = from_;
            what["offset"] = to_;
            break;
        case 2:
            what["start_date"] = TimeWrap::Gmt2Date(from_);
            what["start_seq"] = MinuteOfDay(from_);
            what["end_seq"] = MinuteOfDay(to_);
            break;
        case 3:
            what["start_date"] = from_;
            break;
        default:
            what = DayRange(from_, to_);
            break;
    }
    Json::Value request(Json::arrayValue);
    request.append(kMinuteCode);
    request.append(hostLib::GuidValue(GetGUID()));
    request.append(SessionHeader());
    request.append(Body(key_.Code, what));
    SetRequest(request);
    qvEngine::CLog::instance()->Report("[分钟K线] [查询 %s %s]", key_.Code.c_str(),
                                       RangeText().c_str());
}

int CQryMinDataCmd::ProcessFeedback(Json::Value& answer) {
    if (ended_) {
        return 2;
    }
    if (jr::Int(jr::At(answer, 0), -1) != kMinuteCode) {
        return 1;
    }
    const Json::Value& state = jr::At(answer, 2);
    const int status = jr::Int(jr::At(state, 0), -1);
    if (status == kHistoryPage) {
        return TakePage(ReadMinutePage(jr::At(state, 1), bars_, max_bars_), kMinuteTag,
                        MinuteResult(1));
    }
    SKLineResult result = MinuteResult(0);
    const int count = static_cast<int>(bars_.size());
    if (mode_ == 1) {
        qvEngine::CLog::instance()->Report("[分钟K线] [完成 %s %d(%d):%d分钟]", key_.Code.c_str(),
                                           from_, to_, count);
    } else if (from_ == to_) {
        qvEngine::CLog::instance()->Report("[分钟K线] [完成 %s %d:%d分钟]", key_.Code.c_str(),
                                           from_, count);
    } else {
        qvEngine::CLog::instance()->Report("[分钟K线] [完成 %s %d~%d:%d分钟]", key_.Code.c_str(),
                                           from_, to_, count);
    }
    const std::string date = jr::String(jr::At(state, 1));
    if (status == kHistoryDated && !date.empty()) {
        result.Date = TimeWrap::String2Date(date);
    }
    Finish(result);
    return 2;
}

// --- 50011 and 50005
// ------------------------------------------------------------------------------

CQryMonthContkCmd::CQryMonthContkCmd(bool minute, SKLineKey key, int from, int to)
    : CKLineHistoryCmd(minute ? kContMinuteCode : kContDayCode,
                       std::move(key),
                       from,
                       minute ? from : to,
                       3),
      minute_(minute) {}

void CQryMonthContkCmd::BuildRequest() {
    bars_.clear();
    const Json::Value what = minute_
                                 ? Json::Value(TimeWrap::Date2String(static_cast<unsigned>(from_)))
                                 : DayRange(from_, to_);
    SetRequest(StandardRequest(code_, Body(key_.Code, what)));
}

int CQryMonthContkCmd::ProcessFeedback(Json::Value& answer) {
    if (ended_) {
        return 2;
    }
    return Complete(ReadContinuousBars(jr::At(answer, 2), key_.Code, minute_, bars_, max_bars_));
}

int CQryMonthContkCmd::ProcessFeedbackText(std::string_view text) {
    if (ended_) {
        return 0;
    }
    const std::optional<SPageRead> read =
        ReadContinuousText(text, code_, key_.Code, bars_, max_bars_);
    return read ? Complete(*read) : 0;
}

int CQryMonthContkCmd::Complete(const SPageRead& read) {
    dropped_ += read.dropped;
    SKLineResult result = Result(read.full ? 1 : 0);
    if (minute_) {
        result.From = from_;
        result.To = from_;
    }
    // Continuous-contract bars always reach the series; the node's query marks none observer-only.
    Finish(result);
    return 2;
}

}  // namespace market
