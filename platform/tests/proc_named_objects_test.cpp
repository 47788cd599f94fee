// procKit's lock files and local sockets, as the upgrader uses them: an exclusive lock taken only
// when nobody holds it, the test for any holder, and one line carried from a sender to a listener.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "procKit/NamedObjects.h"

namespace {

class ProcNamedObjectsTest : public testing::Test {
protected:
    void SetUp() override {
        char scratch[] = "/tmp/prockit-XXXXXX";
        ASSERT_NE(mkdtemp(scratch), nullptr);
        folder_ = scratch;
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        previous_ = previous != nullptr ? previous : "";
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        if (previous_.empty()) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
        }
        std::filesystem::remove_all(folder_);
    }

    std::string folder_;
    std::string previous_;
};

TEST_F(ProcNamedObjectsTest, ExclusiveLockOnlyWhenNobodyHoldsIt) {
    EXPECT_EQ(procKit::LockPath("L"), folder_ + "/L.lock");
    EXPECT_FALSE(procKit::IsLockHeld("L"));  // never created
    procKit::NamedLock client;
    ASSERT_TRUE(client.HoldShared("L"));
    EXPECT_TRUE(procKit::IsLockHeld("L"));
    EXPECT_FALSE(procKit::IsLockedExclusively("L"));
    procKit::NamedLock upgrader;
    EXPECT_FALSE(upgrader.TryHoldExclusive("L"));  // a client holds it shared
    client.Release();
    EXPECT_FALSE(procKit::IsLockHeld("L"));
    ASSERT_TRUE(upgrader.TryHoldExclusive("L"));
    EXPECT_TRUE(procKit::IsLockedExclusively("L"));
    EXPECT_TRUE(procKit::IsLockHeld("L"));
    procKit::NamedLock second;
    EXPECT_FALSE(second.TryHoldExclusive("L"));  // one upgrader at a time
}

TEST_F(ProcNamedObjectsTest, OneLineFromSenderToListener) {
    const std::string path = procKit::SocketPath("S");
    EXPECT_EQ(procKit::SendLocalMessage(path, "close"), procKit::LocalResult::kNoPeer);
    const int listener = procKit::OpenLocalListener(path);
    ASSERT_GE(listener, 0);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none);
    std::string message = "stale";
    EXPECT_EQ(procKit::ReadLocalMessage(listener, &message), procKit::LocalResult::kNoPeer);
    EXPECT_EQ(message, "");
    ASSERT_EQ(procKit::SendLocalMessage(path, "script-updated"), procKit::LocalResult::kOk);
    EXPECT_EQ(procKit::ReadLocalMessage(listener, &message), procKit::LocalResult::kOk);
    EXPECT_EQ(message, "script-updated");
    close(listener);
}

TEST_F(ProcNamedObjectsTest, ALineForOneProcessGoesOnlyToThatListener) {
    const std::string path = procKit::SocketPath("P");
    const int listener = procKit::OpenLocalListener(path);
    ASSERT_GE(listener, 0);
    // This process listens: a message for another process id is refused unsent.
    EXPECT_EQ(procKit::SendLocalMessage(path, "close", getpid() + 1),
              procKit::LocalResult::kForeignPeer);
    std::string message;
    EXPECT_EQ(procKit::ReadLocalMessage(listener, &message), procKit::LocalResult::kOk);
    EXPECT_EQ(message, "");
    ASSERT_EQ(procKit::SendLocalMessage(path, "close", getpid()), procKit::LocalResult::kOk);
    EXPECT_EQ(procKit::ReadLocalMessage(listener, &message), procKit::LocalResult::kOk);
    EXPECT_EQ(message, "close");
    close(listener);
}

}  // namespace
