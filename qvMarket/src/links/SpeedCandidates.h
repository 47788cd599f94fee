// The candidate servers of a server choice and their speed tests.
//
// Candidates are numbered in list order from 100 each time the list is read. At most
// kSpeedTestThreadCap of them are tested, whatever the list holds: the rest are kept as candidates
// but never run a thread. Stopping a test waits for its thread, so no report follows a stop.
//
// Build, StartTests, StopAll, Clear and the destructor run on the main thread; Fastest reads the
// tests' results, which their threads write.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "qvEngine/ServerList.h"
#include "qvEngine/nodes/CNetSpeedTest.h"

class qvNetwork;

namespace market {

inline constexpr int kFirstServerNumber = 100;

class CSpeedCandidates {
public:
    CSpeedCandidates() = default;
    ~CSpeedCandidates();
    CSpeedCandidates(const CSpeedCandidates&) = delete;
    CSpeedCandidates& operator=(const CSpeedCandidates&) = delete;

    // Replaces the candidates by the list's servers, numbered from 100.
    void Build(const std::set<SServerAddr>& servers);
    const std::map<int, SServerAddr>& Candidates() const { return candidates_; }
    const SServerAddr* Find(int number) const;

    // Stops and deletes the running tests, makes one per candidate (up to the cap) with the
    // candidate's number as user data, lets configure(test, number) choose how it reports, then
    // starts them in number order. The number of tests.
    size_t StartTests(qvNetwork& network,
                      const std::function<void(CNetSpeedTest&, int)>& configure);
    size_t TestCount() const { return tests_.size(); }
    // Stops every test; their threads have ended on return.
    void StopAll();
    // Stops and deletes every test.
    void DeleteTests();

    // The candidate whose test measured the smallest latency (compared unsigned, so that -1, no
    // measurement, loses; ties to the lower number): the first candidate when nothing was
    // measured, -1 when there is no candidate.
    int Fastest() const;

private:
    std::map<int, SServerAddr> candidates_;
    std::map<int, std::unique_ptr<CNetSpeedTest>> tests_;
};

}  // namespace market
