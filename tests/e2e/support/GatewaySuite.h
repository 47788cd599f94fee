// The fixture of an end-to-end suite of a plug-in module that talks to the trade gateway: the
// suite's modules loaded through the registry and started with the dummy secrets once per suite;
// per test, the gateway (with a push file of the test's own) and the authentication server, the
// log-in and the gateway authentication as the trading library runs them, and the links closed
// and the simulators stopped afterwards.
//
//   class MyE2E : public qvsim::GatewaySuite {
//   protected:
//       static void SetUpTestSuite() { StartModules({"libqvTime.so", ..., "libqvMine.so"}); }
//   };
//   TEST_F(MyE2E, X) { ASSERT_NO_FATAL_FAILURE(LogIn({"--hold", "4506"})); Push(10002, "[1,2]"); }
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PluginSuite.h"
#include "SimProcess.h"

namespace qvsim {

class GatewaySuite : public ::testing::Test {
protected:
    // Long enough that a command ended by its time-out is told apart from one ended by the link.
    static constexpr unsigned kAnswerTimeoutMs = 20000;
    static constexpr int kInvestorId = 880047;

    // Loads and starts the modules (call it from the suite's SetUpTestSuite); a failure is fatal.
    static void StartModules(std::vector<std::string> modules);
    static void TearDownTestSuite();
    // Gives commands the long time-out again (a test may have shortened it).
    void SetUp() override;
    // Closes the trade, query and authentication links, then stops the simulators.
    void TearDown() override;

    // Starts the gateway with args and a fresh push file, and the authentication server; logs in
    // with sessionKey and authenticates at the gateway. With withQueryServer, the query server
    // starts as well and shares the gateway's order book, so that loading the user's data reads
    // the book's positions and orders. Call inside ASSERT_NO_FATAL_FAILURE.
    void LogIn(std::vector<std::string> args,
               const std::string& sessionKey = "sk-gateway-e2e",
               bool withQueryServer = false);
    // Has the gateway push [code, body] (body as JSON text) to the logged-in client.
    void Push(int code, const std::string& body) const;
    // A file in the suite's scratch folder, with text, named after the test's run; its path.
    std::string WriteFile(const std::string& name, const std::string& text) const;

    static CPluginSuite* suite_;
    static int runs_;
    std::unique_ptr<CSimProcess> gateway_;
    std::unique_ptr<CSimProcess> auth_;
    std::unique_ptr<CSimProcess> query_;
    std::string push_file_;
};

}  // namespace qvsim
