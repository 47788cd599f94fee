// History queries and K-line series.
#include <cstdlib>
#include <deque>

#include "MarketNode.h"
#include "history/KLineHistoryCmds.h"
#include "history/MarketCmd.h"
#include "history/RecentMarketCmd.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/ServerList.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/CommandTypes.h"
#include "qvTime/TimeWrap.h"

namespace {

// A decimal text read as a number; 0 when it holds no digits up front.
unsigned long long Number(const std::string& text) {
    return std::strtoull(text.c_str(), nullptr, 10);
}

// A yyyymmdd day that names a real calendar date (20240230 does not).
bool IsCalendarDay(unsigned long day) {
    if (day < 19700101 || day > 99991231) {
        return false;
    }
    const unsigned date = static_cast<unsigned>(day);
    return TimeWrap::Gmt2Date(TimeWrap::Date2Gmt(date)) == date;
}

}  // namespace

void qvMarketImpl::QueryRecentMarkets(const std::set<std::string>& codes, int count) {
    std::deque<std::string> queue;
    for (const std::string& code : codes) {
        if (!code.empty()) {
            queue.push_back(code);
        }
    }
    if (Network_HasMarketServer() == 0 || count <= 0 || queue.empty()) {
        return;
    }
    market::Send(new market::CRecentMarketCmd(std::move(queue), count), nullptr);
}

void qvMarketImpl::QueryRecentMarket(const std::string& code, int count) {
    QueryRecentMarkets({code}, count);
}

void qvMarketImpl::QueryDayKLine(SKLineKey key,
                                 int fromDay,
                                 int toDay,
                                 qvEngine::IObserver* feedback) {
    if (Network_HasMarketDownServer() == 0) {
        return;
    }
    if (key.Kind == 0) {
        qvEngine::RefPtr<market::CQryDayDataCmd> cmd =
            new market::CQryDayDataCmd(std::move(key), fromDay, toDay);
        cmd->SetObserverOnly(true);
        market::Send(cmd.get(), feedback);
    } else if (key.Kind == 1) {
        market::Send(new market::CQryMonthContkCmd(false, std::move(key), fromDay, toDay), nullptr);
    }
}

int qvMarketImpl::QueryAllDayKLine(SKLineKey key) {
    if (Network_HasMarketDownServer() == 0 || (key.Kind != 0 && key.Kind != 1)) {
        return CMD_RET_REFUSED;
    }
    const int from = static_cast<int>(TimeWrap::Gmt2Date(28800));
    const unsigned today = GetTradingDay(key.Code);
    const int to = today != 0 ? static_cast<int>(today) : 99991231;
    if (key.Kind == 0) {
        return market::Send(new market::CQryDayDataCmd(std::move(key), from, to), nullptr);
    }
    return market::Send(new market::CQryMonthContkCmd(false, std::move(key), from, to), nullptr);
}

void qvMarketImpl::QueryMinKLine(SKLineKey key, int from, int to, qvEngine::IObserver* feedback) {
    if (key.Kind != 0 || Network_HasMarketDownServer() == 0) {
        return;
    }
    qvEngine::RefPtr<market::CQryMinDataCmd> cmd =
        new market::CQryMinDataCmd(std::move(key), from, to, from == to ? 3 : 0);
    cmd->SetObserverOnly(true);
    market::Send(cmd.get(), feedback);
}

int qvMarketImpl::QueryMinKLineByRange(SKLineKey key, const SMinKLineRange* range) {
    if (range == nullptr || Network_HasMarketDownServer() == 0) {
        return CMD_RET_REFUSED;
    }
    if (key.Kind == 0 || range->Mode == 4) {
        const int mode = range->Mode == 4 ? 3 : range->Mode;
        return market::Send(
            new market::CQryMinDataCmd(std::move(key), range->From, range->To, mode), nullptr);
    }
    if (key.Kind == 1 && range->Mode == 3) {
        return market::Send(
            new market::CQryMonthContkCmd(true, std::move(key), range->From, range->From), nullptr);
    }
    return CMD_RET_REFUSED;
}

void qvMarketImpl::CreateKLineDatas() {
    std::set<std::string> codes;
    GetSubscribedCodes(codes);
    for (const std::string& code : codes) {
        SKLineKey key{0, code};
        if (klines_.count(key) == 0) {
            klines_.emplace(key, new market::CKLineData(this, key));
        }
    }
    if (instruments_.empty()) {
        return;
    }
    std::set<std::string> varieties;
    for (const std::string& code : codes) {
        if (std::string variety = GetVariety(code); !variety.empty()) {
            varieties.insert(std::move(variety));
        }
    }
    unsigned today = 0;
    if (qvTime* clock = qvGetNode<qvTime>(NODE_TIME)) {
        const int64_t now = static_cast<int64_t>(clock->GetServerTime()) + 28800;
        today = static_cast<unsigned>(Number(TimeWrap(now).FormatGmt("%Y%m%d")));
    }
    for (const std::string& variety : varieties) {
        const std::string front = FrontMonthContract(variety, today);
        SKLineKey key{1, front};
        if (!front.empty() && codes.count(front) != 0 && klines_.count(key) == 0) {
            klines_.emplace(key, new market::CKLineData(this, key));
        }
    }
}

std::string qvMarketImpl::FrontMonthContract(const std::string& variety, unsigned today) {
    std::string front;
    unsigned long long best = 0;
    for (const auto& [code, instrument] : instruments_) {
        if (!instrument || GetVariety(code) != variety) {
            continue;
        }
        const unsigned long long end = Number(instrument->ctp_end_deliv_date);
        if (end >= today && (front.empty() || end < best)) {
            front = code;
            best = end;
        }
    }
    return front;
}

IKLineData* qvMarketImpl::GetKLineData(SKLineKey key) {
    auto it = klines_.find(key);
    return it != klines_.end() ? it->second.get() : nullptr;
}

void qvMarketImpl::FeedKLineSeries(const SMarketInfo& tick) {
    if (klines_.empty()) {
        return;
    }
    for (int kind : {0, 1}) {
        auto it = klines_.find(SKLineKey{kind, tick.Code});
        if (it != klines_.end()) {
            it->second->OnTick(&tick);
        }
    }
}

int qvMarketImpl::QueryDealMarketData(const std::string& code,
                                      std::set<unsigned long> days,
                                      std::set<std::string>& requested,
                                      qvEngine::IDownMarketObserver* observer) {
    requested.clear();
    // A day that is no calendar date would be asked as another day and never be answered as
    // itself: the call is refused whole.
    for (unsigned long day : days) {
        if (!IsCalendarDay(day)) {
            qvEngine::CLog::instance()->Error("[历史行情] [%s 日期无效: %lu]", code.c_str(), day);
            return 0;
        }
    }
    std::set<unsigned long> candidates;
    const std::set<unsigned long>& fetching = fetching_days_[code];
    std::set<unsigned long>& stored = stored_days_[code];
    for (unsigned long day : days) {
        if (fetching.count(day) == 0 && stored.count(day) == 0) {
            candidates.insert(day);
        }
    }
    std::set<unsigned long> queue;
    if (!candidates.empty()) {
        std::set<unsigned long> found;
        hostLib::CLocalDB::HasDealMarketData(code, candidates, found);
        for (unsigned long day : candidates) {
            if (found.count(day) != 0) {
                stored.insert(day);
            } else {
                queue.insert(day);
            }
        }
    }
    if (queue.empty()) {
        if (observer != nullptr) {
            qvEngine::SBasicFeedback nothing;
            nothing.result = 2;
            observer->Update(nothing);
        }
        return 1;
    }
    for (unsigned long day : queue) {
        fetching_days_[code].insert(day);
        const std::string date =
            TimeWrap(TimeWrap::Date2Local(static_cast<unsigned>(day))).Format("%Y%m%d");
        qvEngine::RefPtr<market::CMarketCmd> cmd = new market::CMarketCmd(code, date);
        if (observer != nullptr) {
            observer->addSubject(cmd.get());
        }
        market::Send(cmd.get(), observer);
        requested.insert(date);
    }
    return 1;
}
