// The market-server link, opened on demand: commands that need it register as users, the first
// user connects it and the last one to leave closes it.
//
// The server is chosen once for the node's life. With one market server it is that one; with more,
// every server is speed-tested and the calling (main) thread waits, at most the choice wait
// (10000 ms), for the first test whose server answers a ping round: a server that accepts the
// connection and never answers is never chosen. The chosen number is set by one compare-and-set
// from -1 on a test's thread. When the wait ends without an answer (or once every test has
// finished, as nothing can answer any more), no server is chosen and the user is refused; the
// next user chooses again.
//
// AddUser, RemoveUser, OnLinkClosed and the destructor run on the main thread; OnResult runs on
// the tests' threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "links/LinkUsers.h"
#include "links/SpeedCandidates.h"

class qvNetwork;

namespace market {

class MarketPnPNetServer final : public CNetSpeedTest::IResult {
public:
    static constexpr unsigned kDefaultChoiceWaitMs = 10000;

    MarketPnPNetServer() = default;
    ~MarketPnPNetServer();
    MarketPnPNetServer(const MarketPnPNetServer&) = delete;
    MarketPnPNetServer& operator=(const MarketPnPNetServer&) = delete;

    // Registers the user and, when the link is closed, connects it to the chosen server (choosing
    // first when none is chosen yet). 1 when the link is afterwards connected or connecting, else
    // 0; 0 without market servers or for a null user, which is then not registered.
    int AddUser(qvNetwork* network, IPnPNetUser* user);
    // Removes the user; the link is closed once no live user is left. 1.
    int RemoveUser(qvNetwork* network, IPnPNetUser* user);
    // The link closed by the peer or a failure: the users are forgotten, untold; the chosen server
    // stays chosen.
    void OnLinkClosed(int error);

    // A test's report (its thread): the first answer decides.
    void OnResult(int userData, int result) override;

    // How long the first choice may block the main thread (tests shorten it).
    void SetChoiceWaitMs(unsigned ms) { choice_wait_ms_ = ms; }
    int Chosen() const { return chosen_.load(); }
    bool HasUser(IPnPNetUser& user) const { return users_.Contains(user); }

private:
    // Decides the server: 1 candidate at once, more by speed test and wait.
    void Choose(qvNetwork& network);

    CLinkUsers users_;
    CSpeedCandidates candidates_;
    unsigned choice_wait_ms_ = kDefaultChoiceWaitMs;
    std::atomic<int> chosen_{-1};

    std::mutex mutex_;
    std::condition_variable signal_;
    bool signalled_ = false;    // guarded by mutex_
    size_t finished_ = 0;       // tests that reported their end; guarded by mutex_
    size_t tests_running_ = 0;  // guarded by mutex_
};

// The close handler handed to the network node for the market link.
void MarketLinkClosed(int error);

}  // namespace market
