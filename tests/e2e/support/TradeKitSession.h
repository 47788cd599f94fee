// The fixture of the trading library's end-to-end suites: a scratch program root per test (the
// deployment settings and the local store live there), the library started with InitModule and
// stopped with ExitModule, and a listener that keeps the log-in notices.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrokerProcess.h"
#include "TradeKit/LoginSession.h"

class qvClientBase;

namespace qvsim {

struct SLoginNote {
    int State = 0;
    int Progress = 0;
    std::string Text;
    bool operator==(const SLoginNote&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SLoginNote& note);

class LoginRecorder : public tradeKit::ILoginListener {
public:
    void OnLoginStatus(int state, int progress, const std::string& text) override;
    // A notice other than progress came.
    bool Ended() const;
    std::vector<SLoginNote> notes;
    // Called after each notice is kept (the caller may cancel or log in again from there).
    std::function<void(const SLoginNote&)> onNote;
};

class TradeKitSuite : public ::testing::Test {
protected:
    // Fixes the logs in the test executable's own data folder before any test changes the root.
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the simulated broker, which writes the client side into this test's root; serverArgs
    // are NAME=WORD pairs giving a server one more argument each.
    void StartBroker(const std::vector<std::string>& serverArgs = {});
    // Writes deployment settings with the dummy secrets (tests without the broker).
    void WriteDummyDeploySettings();
    // InitModule, and the client-base node afterwards.
    void Init();
    // ExitModule; its result.
    int Exit();
    // Points a kind of server of the stored log-in settings ("Trade", "Market") at a port.
    void UseServer(const std::string& kind, int port);
    // Arguments of an authentication server that names the broker's servers and shares its
    // sessions, beside the given ones.
    std::vector<std::string> AuthBesideBroker(std::vector<std::string> args) const;

    std::string root_;
    std::unique_ptr<CBrokerProcess> broker_;
    qvClientBase* base_ = nullptr;
    std::vector<std::string> prompts_;

private:
    bool initialized_ = false;
};

}  // namespace qvsim
