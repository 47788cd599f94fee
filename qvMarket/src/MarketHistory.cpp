// History queries and K-line series. The series and the history commands come with the K-line
// store: until then nothing is sent, the operations with a result answer 3 (nothing sent) and no
// series exists.
#include "MarketNode.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/session/CommandTypes.h"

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

void qvMarketImpl::CreateKLineDatas() {}

IKLineData* qvMarketImpl::GetKLineData(SKLineKey) {
    return nullptr;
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
