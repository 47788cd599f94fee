// The named objects: the client's shared lock, the test of the upgrader's lock, and the local
// socket that hears only this user's processes and only one line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "NamedObjects.h"
#include "qvEngine/EventLoop.h"

namespace {

std::string LockFile(const std::string& name) {
    return client::RuntimeDir() + "/" + name + ".lock";
}

// Takes the lock in a child process the way another program does; the child holds it until the
// returned descriptor closes.
bool ExclusiveNow(const std::string& name) {
    const int fd = open(LockFile(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool taken = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return taken;
}

TEST(NamedObjectsTest, ClientLockIsSharedAndReleasedAtExit) {
    client::CNamedLock first;
    client::CNamedLock second;
    ASSERT_TRUE(first.HoldShared(client::kClientLockName));
    ASSERT_TRUE(second.HoldShared(client::kClientLockName));  // two clients run at once
    EXPECT_FALSE(ExclusiveNow(client::kClientLockName));      // an upgrader sees clients
    EXPECT_FALSE(client::IsLockedExclusively(client::kClientLockName));
    first.Release();
    EXPECT_FALSE(ExclusiveNow(client::kClientLockName));
    second.Release();
    EXPECT_TRUE(ExclusiveNow(client::kClientLockName));
}

TEST(NamedObjectsTest, UpgraderLockIsOnlyTested) {
    const std::string path = LockFile(client::kUpgraderLockName);
    unlink(path.c_str());
    EXPECT_FALSE(client::IsLockedExclusively(client::kUpgraderLockName));  // never created
    const int upgrader = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(upgrader, 0);
    EXPECT_FALSE(client::IsLockedExclusively(client::kUpgraderLockName));  // not held
    ASSERT_EQ(flock(upgrader, LOCK_EX), 0);
    EXPECT_TRUE(client::IsLockedExclusively(client::kUpgraderLockName));
    close(upgrader);
    EXPECT_FALSE(client::IsLockedExclusively(client::kUpgraderLockName));
}

class LocalSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = client::ClientSocketPath(getpid());
        ASSERT_FALSE(path_.empty());
        ASSERT_TRUE(listener_.Listen(path_, [this](const std::string& m) { heard_.push_back(m); }));
    }
    // Runs the loop until the listener heard count messages.
    bool WaitFor(size_t count) {
        return qvEngine::MainLoop().RunUntil([&] { return heard_.size() >= count; },
                                             std::chrono::seconds(10));
    }
    std::string path_;
    client::CLocalListener listener_;
    std::vector<std::string> heard_;
};

TEST_F(LocalSocketTest, HearsEachLineOfItsOwnUser) {
    for (const std::string message : {"close", "script-updated", "什么"}) {
        EXPECT_TRUE(client::SendLocalMessage(path_, message));
    }
    ASSERT_TRUE(WaitFor(3));
    EXPECT_EQ(heard_, (std::vector<std::string>{"close", "script-updated", "什么"}));
    // Only this user can reach the socket file.
    struct stat info {};
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST_F(LocalSocketTest, RefusesAnotherUid) {
    if (getuid() != 0) {
        GTEST_SKIP() << "changing the uid of a peer needs root";
    }
    // The socket file is the user's own (0700 folder); a peer of another uid that still reaches it
    // is refused by its credentials. The other user must be able to reach the file, and the build
    // folder may sit below a folder only this user can enter: this test listens in a folder of its
    // own in the shared temporary folder, removed at its end. The child makes itself another user
    // and connects.
    std::string folder = "/tmp/qv_peer_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/client.sock";
    client::CLocalListener listener;
    ASSERT_TRUE(listener.Listen(path, [this](const std::string& m) { heard_.push_back(m); }));
    chmod(folder.c_str(), 0711);
    chmod(path.c_str(), 0777);
    const pid_t child = fork();
    if (child == 0) {
        if (setuid(65534) != 0) {
            _exit(2);
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            _exit(3);
        }
        const char line[] = "close\n";
        _exit(write(fd, line, sizeof(line) - 1) == sizeof(line) - 1 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(folder.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // A message of this user after it is heard; the other user's never is.
    EXPECT_TRUE(client::SendLocalMessage(path, "script-updated"));
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(heard_, std::vector<std::string>{"script-updated"});
    listener.Stop();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

TEST_F(LocalSocketTest, NobodyListeningIsAFailure) {
    listener_.Stop();
    EXPECT_FALSE(client::SendLocalMessage(path_, "close"));
    EXPECT_FALSE(client::SendLocalMessage(client::UpgraderSocketPath(), "close"));
}

}  // namespace
