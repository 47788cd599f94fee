// Installing an update with fixture clients (fixture_client, started under the name "client"):
// which processes count as the client, how it is closed or killed through its pidfd, the
// installer copied while it is verified, and the copy started.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FixtureClient.h"
#include "TestSigner.h"
#include "procKit/NamedObjects.h"
#include "upgrader/ClientProcess.h"
#include "upgrader/Install.h"

namespace upgraderTest {
namespace {

using upgrader::CloseResult;
using upgrader::CopyResult;
using upgrader::InstallOutcome;

// A wait a loaded machine never runs out of.
constexpr std::chrono::milliseconds kLong = std::chrono::hours(1);

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class InstallTest : public testing::Test {
protected:
    void SetUp() override {
        runtime_ = std::make_unique<ScratchRuntimeDir>();
        ASSERT_FALSE(runtime_->Path().empty());
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            c = c == '/' ? '_' : c;
        }
        const char* home = std::getenv("XDG_DATA_HOME");
        folder_ = std::string(home != nullptr ? home : "/tmp") + "/" + name;
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ + "/data");
        record_ = folder_ + "/installer-started";
        installer_ = folder_ + "/data/qvSetup.exe";
        // The test installer records the path it was started from.
        content_ = "#!/bin/sh\necho \"$0\" > '" + record_ + "'\n";
    }

    upgrader::InstallSetup InstallSetupHere() const {
        upgrader::InstallSetup setup;
        setup.InstallerPath = installer_;
        setup.CopyFolder = folder_ + "/data/" + upgrader::kInstallFolder;
        setup.Key = &signer_.Public();
        setup.RunningVersion = "1.0.0.0";
        setup.InstallerCap = 1 << 20;
        setup.RuntimeDir = runtime_->Path();
        return setup;
    }
    std::string Copy() const { return InstallSetupHere().CopyFolder + "/qvSetup.exe"; }
    void PutInstaller() const { Write(installer_, signer_.Installer(content_, "9.0.0.0")); }
    std::string Clients() const { return folder_ + "/clients"; }

    Signer signer_;
    std::unique_ptr<ScratchRuntimeDir> runtime_;
    std::string folder_;
    std::string record_;
    std::string installer_;
    std::string content_;
};

TEST_F(InstallTest, AClientIsAProgramNamedClientOfThisUserWithTheNetworkLibraryMapped) {
    struct Row {
        const char* name;
        const char* library;
        bool client;
    };
    const Row rows[] = {
        {"client", "libqvNetwork.so", true},      {"client", "", false},  // nothing mapped
        {"trader", "libqvNetwork.so", false},                             // another program
        {"client", "libqvNetwork.so.old", false},                         // another file
        {"clients", "libqvNetwork.so", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " with " + row.library);
        FixtureClient fixture;
        ASSERT_TRUE(fixture.Start(Clients(), "nosocket", row.name, row.library));
        EXPECT_EQ(upgrader::IsClientProcess(fixture.Pid()), row.client);
    }
    EXPECT_FALSE(upgrader::IsClientProcess(getpid()));
}

TEST_F(InstallTest, TheClientFoundIsTheOneWithASocketInThisRuntimeFolder) {
    FixtureClient silent;
    ASSERT_TRUE(silent.Start(Clients() + "/a", "nosocket"));
    FixtureClient listening;
    ASSERT_TRUE(listening.Start(Clients() + "/b", "ignore"));
    const upgrader::HeldProcess found = upgrader::FindClientProcess(runtime_->Path());
    ASSERT_TRUE(found.Held());
    EXPECT_EQ(found.Pid(), listening.Pid());
    // Without a socket anywhere the first client is taken (here, or of another test running).
    const upgrader::HeldProcess any = upgrader::FindClientProcess(runtime_->Path() + "/none");
    EXPECT_TRUE(any.Held());
    EXPECT_NE(any.Pid(), getpid());
    EXPECT_FALSE(upgrader::HoldIfClient(getpid()).Held());
}

TEST_F(InstallTest, AHeldClientIsNeverSignalledOnceItHasBeenReaped) {
    FixtureClient fixture;
    ASSERT_TRUE(fixture.Start(Clients(), "ignore"));
    const upgrader::HeldProcess held = upgrader::FindClientProcess(runtime_->Path());
    ASSERT_EQ(held.Pid(), fixture.Pid());
    EXPECT_TRUE(held.Signal(0));
    EXPECT_FALSE(held.WaitEnd(std::chrono::milliseconds(0)));
    ASSERT_TRUE(held.Signal(SIGKILL));
    EXPECT_TRUE(held.WaitEnd(std::chrono::hours(1)));
    const int status = fixture.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Its id may now be another process's: the pidfd reaches nobody.
    EXPECT_FALSE(held.Signal(0));
}

TEST_F(InstallTest, CloseAsksThroughTheClientsSocketAndKillsAClientThatStays) {
    enum class End { kExitedZero, kKilled, kRunning };
    struct Row {
        const char* mode;
        bool strangerListens;  // this process listens on the client's socket path
        CloseResult result;
        End end;
        bool heard;
    };
    const Row rows[] = {
        {"obey", false, CloseResult::kClosed, End::kExitedZero, true},
        {"ignore", false, CloseResult::kKilled, End::kKilled, true},
        {"nosocket", false, CloseResult::kNoWindow, End::kRunning, false},
        {"nosocket", true, CloseResult::kNoWindow, End::kRunning, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + (row.strangerListens ? " with a stranger" : ""));
        FixtureClient fixture;
        ASSERT_TRUE(fixture.Start(Clients(), row.mode));
        const upgrader::HeldProcess held = upgrader::HoldIfClient(fixture.Pid());
        ASSERT_TRUE(held.Held());
        const std::string socket = upgrader::ClientSocketPath(runtime_->Path(), fixture.Pid());
        const int stranger = row.strangerListens ? procKit::OpenLocalListener(socket) : -1;
        // Only the client that ignores "close" waits out the 1000 ms: the others are waited for
        // as long as a loaded machine needs.
        const auto wait = row.result == CloseResult::kKilled ? upgrader::kCloseWait : kLong;
        EXPECT_EQ(upgrader::CloseClient(held, runtime_->Path(), wait, kLong), row.result);
        if (stranger >= 0) {
            std::string message = "unread";
            procKit::ReadLocalMessage(stranger, &message);
            EXPECT_NE(message, "close");
            close(stranger);
        }
        EXPECT_EQ(fixture.Output().find("HEARD close") != std::string::npos, row.heard);
        if (row.end == End::kRunning) {
            EXPECT_TRUE(fixture.Running());
            continue;
        }
        const int status = fixture.Wait();
        if (row.end == End::kExitedZero) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }
    }
}

TEST_F(InstallTest, OnlyVerifiedBytesReachThePrivateCopy) {
    struct Row {
        const char* name;
        CopyResult result;
        bool downloadKept;
    };
    const Row rows[] = {
        {"signed", CopyResult::kOk, true},
        {"a byte changed", CopyResult::kRefused, false},
        {"signed older", CopyResult::kRefused, false},
        {"no trailer", CopyResult::kRefused, false},
        {"missing", CopyResult::kNoInstaller, false},
        {"a link", CopyResult::kNoInstaller, true},
        {"over the cap", CopyResult::kTooLarge, true},
        {"folder open to others", CopyResult::kNoFolder, true},
    };
    for (const Row& row : rows) {
        const std::string name = row.name;
        SCOPED_TRACE(name);
        std::filesystem::remove_all(folder_ + "/data");
        std::filesystem::create_directories(folder_ + "/data");
        upgrader::InstallSetup setup = InstallSetupHere();
        std::string file = signer_.Installer(content_, "9.0.0.0");
        if (name == "a byte changed") {
            file[3] ^= 1;
        } else if (name == "signed older") {
            file = signer_.Installer(content_, "0.9");
        } else if (name == "no trailer") {
            file = content_;
        } else if (name == "over the cap") {
            setup.InstallerCap = static_cast<int64_t>(content_.size()) - 1;
        } else if (name == "folder open to others") {
            std::filesystem::create_directories(setup.CopyFolder);
            chmod(setup.CopyFolder.c_str(), 0755);
        }
        if (name == "a link") {
            Write(folder_ + "/data/elsewhere.exe", file);
            symlink((folder_ + "/data/elsewhere.exe").c_str(), installer_.c_str());
        } else if (name != "missing") {
            Write(installer_, file);
        }
        if (row.result == CopyResult::kOk) {
            // An earlier copy is replaced.
            std::filesystem::create_directories(setup.CopyFolder);
            chmod(setup.CopyFolder.c_str(), 0700);
            Write(Copy(), "stale copy of an earlier run");
        }
        std::string copy = "unset";
        EXPECT_EQ(upgrader::CopyVerifiedInstaller(setup, &copy), row.result);
        EXPECT_EQ(Exists(installer_), row.downloadKept);
        if (row.result != CopyResult::kOk) {
            EXPECT_EQ(copy, "");
            EXPECT_FALSE(Exists(Copy()));
            continue;
        }
        EXPECT_EQ(copy, Copy());
        EXPECT_EQ(Read(copy), content_);
        EXPECT_EQ(ModeOf(copy), 0700u);
        EXPECT_EQ(ModeOf(setup.CopyFolder), 0700u);
    }
}

TEST_F(InstallTest, TheVerifiedCopyStartsOnlyAfterTheClientHasEnded) {
    struct Row {
        const char* mode;
        bool tampered;
        InstallOutcome outcome;
        bool clientEnds;
    };
    const Row rows[] = {
        {"obey", false, InstallOutcome::kStarted, true},
        {"ignore", false, InstallOutcome::kStarted, true},
        {"nosocket", false, InstallOutcome::kNotInstalled, false},
        {"obey", true, InstallOutcome::kNotInstalled, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + (row.tampered ? ", changed on disk" : ""));
        unlink(record_.c_str());
        PutInstaller();
        if (row.tampered) {
            // Changed after its download was verified.
            std::string file = Read(installer_);
            file[12] = 'X';
            Write(installer_, file);
        }
        FixtureClient fixture;
        ASSERT_TRUE(fixture.Start(Clients(), row.mode));
        upgrader::InstallSetup setup = InstallSetupHere();
        setup.CloseWait = std::string(row.mode) == "ignore" ? upgrader::kCloseWait : kLong;
        setup.KillWait = kLong;
        pid_t installer = -1;
        EXPECT_EQ(upgrader::InstallUpdate(setup, &installer), row.outcome);
        EXPECT_EQ(fixture.Running(), !row.clientEnds);
        if (row.outcome != InstallOutcome::kStarted) {
            EXPECT_EQ(installer, -1);
            EXPECT_FALSE(Exists(record_));
            continue;
        }
        ASSERT_GT(installer, 0);
        int status = 0;
        ASSERT_EQ(waitpid(installer, &status, 0), installer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(Read(record_), Copy() + "\n");
    }
}

}  // namespace
}  // namespace upgraderTest
