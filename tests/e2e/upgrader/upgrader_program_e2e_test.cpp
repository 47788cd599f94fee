// The upgrader program as the log-in dialog starts it, in a process of its own (offscreen): the
// argument's checks, the single instance, the close request ignored while the download runs, and
// "script-updated" on the socket of each running client.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "UpgraderProgram.h"
#include "UpgraderSuite.h"
#include "procKit/NamedObjects.h"
#include "upgrader/NamedObjects.h"

namespace upgraderTest {
namespace {

using UpgraderProgramE2E = UpgraderProgramSuite;

TEST_F(UpgraderProgramE2E, AClientHearsOfTheNewScriptAndTheProgramEnds) {
    auto server = StartServer({"--installer-version", "1.0.0.0"});
    ASSERT_TRUE(server);
    const std::string socket = procKit::SocketPath("Morvenia_Varnix2." + std::to_string(getpid()));
    const int listener = procKit::OpenLocalListener(socket);
    ASSERT_GE(listener, 0);
    Start(Argument(server->Port()));
    pollfd entry{listener, POLLIN, 0};
    while (poll(&entry, 1, 100) == 0) {
    }
    std::string message;
    EXPECT_EQ(procKit::ReadLocalMessage(listener, &message), procKit::LocalResult::kOk);
    EXPECT_EQ(message, upgrader::kScriptUpdatedMessage);
    EXPECT_EQ(Wait(), 0) << Stderr();
    EXPECT_EQ(Letters(*server), "LUV");
    EXPECT_EQ(ReadFile(ScriptFile()), Exported("script.lua"));
    close(listener);
    unlink(socket.c_str());
}

TEST_F(UpgraderProgramE2E, AThreeCharacterFieldTwoOrASecondInstanceEndsWithoutAConnection) {
    auto server = StartServer({});
    ASSERT_TRUE(server);
    Start(Argument(server->Port(), "320"));
    EXPECT_EQ(Wait(), 0);
    EXPECT_NE(Stderr().find("command line refused"), std::string::npos) << Stderr();
    procKit::NamedLock running;
    ASSERT_TRUE(running.TryHoldExclusive(upgrader::kUpgraderName));
    Start(Argument(server->Port()));
    EXPECT_EQ(Wait(), 0);
    EXPECT_TRUE(server->Records("connect").empty());
}

TEST_F(UpgraderProgramE2E, ACloseRequestIsIgnoredWhileTheDownloadRuns) {
    auto server = StartServer({"--silent"});
    ASSERT_TRUE(server);
    Start(Argument(server->Port()));
    while (server->Records("silent").empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The socket listens from the start; the message may come before it is read.
    while (procKit::SendLocalMessage(procKit::SocketPath(upgrader::kUpgraderName),
                                     upgrader::kCloseMessage) != procKit::LocalResult::kOk) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (Stderr().find("close request ignored") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(waitpid(pid_, nullptr, WNOHANG), 0);
}

// The program's ends once the installer is offered: with no client it ends by itself; the question
// (a client runs) and the list of download places each end at the client's close request.
struct Offered {
    std::vector<std::string> flags;
    bool clientRuns;
    const char* shown;  // the log line of the dialog shown, or null
};

class UpgraderOffered : public UpgraderProgramE2E, public testing::WithParamInterface<Offered> {};

TEST_P(UpgraderOffered, EndsAsTheDialogAllows) {
    const Offered& offered = GetParam();
    procKit::NamedLock client;
    if (offered.clientRuns) {
        ASSERT_TRUE(client.HoldShared(upgrader::kClientName));
    }
    auto server = StartServer(offered.flags);
    ASSERT_TRUE(server);
    Start(Argument(server->Port()));
    if (offered.shown == nullptr) {
        EXPECT_EQ(Wait(), 0);
        EXPECT_NE(Stderr().find("no client runs"), std::string::npos) << Stderr();
        return;
    }
    while (Stderr().find(offered.shown) == std::string::npos) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;  // ended, and reaped: never signalled again
            FAIL() << "ended before its dialog: " << Stderr();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(procKit::SendLocalMessage(procKit::SocketPath(upgrader::kUpgraderName),
                                        upgrader::kCloseMessage),
              procKit::LocalResult::kOk);
    EXPECT_EQ(Wait(), 0);
    EXPECT_EQ(Stderr().find("installer is started"), std::string::npos) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Ends,
    UpgraderOffered,
    testing::Values(Offered{{}, false, nullptr},
                    Offered{{}, true, "asking whether to install"},
                    Offered{{"--links", "2"}, false, "3 download places offered"}));

}  // namespace
}  // namespace upgraderTest
