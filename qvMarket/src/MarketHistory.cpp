// History queries and K-line series. The history commands come with their own change: until then
// nothing is sent and the operations with a result answer 3 (nothing sent).
#include <cstdlib>

#include "MarketNode.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/CommandTypes.h"
#include "qvTime/TimeWrap.h"

namespace {

// A decimal text read as a number; 0 when it holds no digits up front.
unsigned long long Number(const std::string& text) {
    return std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace

void qvMarketImpl::QueryRecentMarkets(const std::set<std::string>&, int) {}

void qvMarketImpl::QueryRecentMarket(const std::string&, int) {}

void qvMarketImpl::QueryDayKLine(SKLineKey, int, int, qvEngine::IObserver*) {}

int qvMarketImpl::QueryAllDayKLine(SKLineKey) {
    return CMD_RET_REFUSED;
}

void qvMarketImpl::QueryMinKLine(SKLineKey, int, int, qvEngine::IObserver*) {}

int qvMarketImpl::QueryMinKLineByRange(SKLineKey, const SMinKLineRange*) {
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
    requested.clear();
    if (queue.empty() && observer != nullptr) {
        qvEngine::SBasicFeedback nothing;
        nothing.result = 2;
        observer->Update(nothing);
    }
    // Days to download wait for the tick download command: none is marked as being fetched.
    return 1;
}
