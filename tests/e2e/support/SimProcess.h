// Starts one simulated server of tests/sim/ as a child process for an end-to-end test, reads the
// ports from its READY line and ends it again.
//
//   std::string error;
//   auto proxy = qvsim::CSimProcess::Start("socks5_proxy.py", {"--user", "u", "--password", "p"},
//                                          &error);
//   ASSERT_TRUE(proxy) << error;
//   ... connect to 127.0.0.1:proxy->Port() ...
//   EXPECT_EQ(proxy->Records("auth").size(), 1u);
//
// The simulator runs with --watch-stdin (it ends when its stdin closes, so it never outlives a
// crashed test for long) and --record into a private temporary folder, removed by Stop().
// Started without a shell (posix_spawnp of python3 with an argument vector).
//
// Secrets never go on the simulator's command line: the value of each option of kSecretOptions is
// written to a 0600 file in that private folder and handed over as OPTION-file (--token T becomes
// --token-file F), so callers write the options as the simulators document them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "ChildProcess.h"

namespace qvsim {

// The options whose values are secrets (the simulators take each also as OPTION-file).
inline constexpr const char* kSecretOptions[] = {"--rc4-key", "--token", "--password",
                                                 "--session-key"};

class CSimProcess {
public:
    // Starts tests/sim/<script> with args and waits for its READY line as long as it runs. Null
    // when it ends without one, with the reason (and the simulator's stderr) in *error.
    static std::unique_ptr<CSimProcess> Start(const std::string& script,
                                              const std::vector<std::string>& args,
                                              std::string* error);

    // Stops the simulator.
    ~CSimProcess();
    CSimProcess(const CSimProcess&) = delete;
    CSimProcess& operator=(const CSimProcess&) = delete;

    // The ports of the READY line, in its order.
    const std::vector<int>& Ports() const { return ports_; }
    int Port(size_t index = 0) const { return index < ports_.size() ? ports_[index] : 0; }

    // The record file's entries, all of them or those whose "event" is event.
    std::vector<Json::Value> Records(const std::string& event = "") const;
    // What the simulator wrote to stderr so far.
    std::string Stderr() const;

    // Closes the simulator's stdin, waits up to 5 s for it to end, then kills it; removes its
    // folder. Safe to repeat.
    void Stop();
    bool Running() const { return child_.Pid > 0; }
    pid_t Pid() const { return child_.Pid; }

private:
    CSimProcess() = default;
    bool ReadReady(std::string* error);

    SChild child_;
    std::string folder_;
    std::string recordPath_;
    std::string stderrPath_;
    std::vector<int> ports_;
};

// The folder of the simulators.
std::string SimFolder();

}  // namespace qvsim
