// Starts tests/sim/broker.py (every simulated broker server at once) for an end-to-end test, with
// the client side written into the test's scratch program root, and ends it again.
//
//   std::string error;
//   auto broker = qvsim::CBrokerProcess::Start(root, &error);
//   ASSERT_TRUE(broker) << error;
//   ... a client whose root is `root` signs in to the broker's servers ...
//   EXPECT_EQ(broker->Records("auth", "request").size(), 1u);
//
// The broker keeps its secrets, records and logs in a private temporary folder, removed by Stop().
// It ends when its stdin closes, so it never outlives a crashed test for long.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "ChildProcess.h"

namespace qvsim {

class CBrokerProcess {
public:
    // Starts the broker with --client-root clientRoot (config/deploy.json and the stored log-in
    // servers are written there) and waits for its READY line as long as it runs. Null when it
    // ends without one, with the reason (and the broker's stderr) in *error. brokerArgs: further
    // words for broker.py (--server-arg NAME=WORD gives a server one more argument).
    static std::unique_ptr<CBrokerProcess> Start(const std::string& clientRoot,
                                                 std::string* error,
                                                 const std::vector<std::string>& brokerArgs = {});

    ~CBrokerProcess();
    CBrokerProcess(const CBrokerProcess&) = delete;
    CBrokerProcess& operator=(const CBrokerProcess&) = delete;

    // The servers by the broker's names ("auth", "trade_gateway", "query", "market_auth", "market",
    // "market_down", "realtime", "public_ip", "socks5_proxy"): their first port, 0 for an unknown
    // name.
    int Port(const std::string& server) const;
    // "127.0.0.1:<port>" of a server, for the arguments of a simulator started beside the broker.
    std::string Address(const std::string& server) const;
    // The file holding one of the broker's dummy secrets ("rc4_key", "client_token", ...).
    std::string SecretFile(const std::string& name) const;
    // A file of the broker's run folder (the servers share "sessions.jsonl" there).
    std::string RunFile(const std::string& name) const;
    // The record entries of a server, all of them or those whose "event" is event.
    std::vector<Json::Value> Records(const std::string& server,
                                     const std::string& event = "") const;
    // What the broker wrote to stderr so far (each server's log stays in its folder).
    std::string Stderr() const;

    // Closes the broker's stdin (it stops every server), waits for its end, removes its folder.
    void Stop();

private:
    CBrokerProcess() = default;
    bool ReadServers(const std::string& readyLine, std::string* error);

    SChild child_;
    std::string folder_;
    std::string stderrPath_;
    std::map<std::string, Json::Value> servers_;  // name -> the broker's entry
    std::map<std::string, std::string> secrets_;  // name -> file
};

}  // namespace qvsim
