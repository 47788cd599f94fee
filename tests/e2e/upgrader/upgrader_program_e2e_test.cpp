// The upgrader program as the log-in dialog starts it, in a process of its own (offscreen): the
// argument's checks, the single instance, the close request ignored while the download runs, and
// "script-updated" on the socket of each running client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "UpgraderSuite.h"
#include "procKit/NamedObjects.h"
#include "upgrader/DataFolder.h"
#include "upgrader/NamedObjects.h"

extern char** environ;

namespace upgraderTest {
namespace {

class UpgraderProgramE2E : public UpgraderSuite {
protected:
    void SetUp() override {
        UpgraderSuite::SetUp();
        // The program runs from a folder without "config": its data folder is the user's.
        program_ = folder_ + "/program/upgrader";
        std::filesystem::create_directories(folder_ + "/program");
        std::filesystem::copy_file(upgrader::ProgramFolder() + "/upgrader", program_);
        data_ = folder_ + "/share/Norbeam/Game";
        ASSERT_TRUE(upgrader::MakePrivateFolders(data_ + "/config"));
        stderr_ = folder_ + "/upgrader.stderr";
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }

    void Start(const std::string& argument) {
        std::vector<std::string> env = {"XDG_DATA_HOME=" + folder_ + "/share",
                                        "QT_QPA_PLATFORM=offscreen"};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("XDG_DATA_HOME=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0) {
                env.push_back(text);
            }
        }
        std::vector<char*> envp;
        for (std::string& text : env) {
            envp.push_back(text.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, stderr_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::string arg = argument;
        char* const argv[] = {program_.data(), arg.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Argument(int port, const std::string& number = "32") const {
        return "-1.0.0.0-" + number + "-岫澜期货交易系统-trader-127.0.0.1-" + std::to_string(port) +
               "-0.0.0.0001";
    }
    std::string Stderr() const { return ReadFile(stderr_); }

    std::string program_;
    std::string stderr_;
    pid_t pid_ = -1;
};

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
