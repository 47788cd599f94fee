#include "links/SpeedCandidates.h"

#include "qvEngine/nodes/qvNetwork.h"

namespace market {

CSpeedCandidates::~CSpeedCandidates() {
    DeleteTests();
}

void CSpeedCandidates::Build(const std::set<SServerAddr>& servers) {
    candidates_.clear();
    int number = kFirstServerNumber;
    for (const SServerAddr& server : servers) {
        candidates_.emplace(number++, server);
    }
}

const SServerAddr* CSpeedCandidates::Find(int number) const {
    auto it = candidates_.find(number);
    return it != candidates_.end() ? &it->second : nullptr;
}

size_t CSpeedCandidates::StartTests(qvNetwork& network,
                                    const std::function<void(CNetSpeedTest&, int)>& configure) {
    DeleteTests();
    for (const auto& [number, server] : candidates_) {
        if (tests_.size() >= static_cast<size_t>(kSpeedTestThreadCap)) {
            break;
        }
        std::unique_ptr<CNetSpeedTest> test(network.CreateSpeedTest());
        if (!test) {
            continue;
        }
        test->SetServer(server);
        test->SetUserData(number);
        configure(*test, number);
        tests_.emplace(number, std::move(test));
    }
    for (auto& [number, test] : tests_) {
        test->Start();
    }
    return tests_.size();
}

void CSpeedCandidates::StopAll() {
    for (auto& [number, test] : tests_) {
        test->Stop();
    }
}

void CSpeedCandidates::DeleteTests() {
    StopAll();
    tests_.clear();
}

int CSpeedCandidates::Fastest() const {
    int best = -1;
    unsigned bestLatency = 0;
    for (const auto& [number, server] : candidates_) {
        unsigned latency = static_cast<unsigned>(-1);
        auto it = tests_.find(number);
        if (it != tests_.end()) {
            SSpeedTestResult result;
            it->second->GetResult(&result);
            latency = static_cast<unsigned>(result.LatencyMs);
        }
        if (best == -1 || latency < bestLatency) {
            best = number;
            bestLatency = latency;
        }
    }
    return best;
}

}  // namespace market
