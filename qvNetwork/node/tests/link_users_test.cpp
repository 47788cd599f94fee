#include <gtest/gtest.h>

#include <memory>

#include "LinkUserSet.h"

namespace {

class User : public IPnPNetUser {};

TEST(LinkUserSetTest, UsersAreHeldWeaklyWithoutDuplicates) {
    qvNet::CLinkUserSet users;
    EXPECT_FALSE(users.Add(nullptr));
    EXPECT_TRUE(users.Empty());

    User a;
    auto b = std::make_unique<User>();
    EXPECT_TRUE(users.Add(&a));
    EXPECT_TRUE(users.Add(&a));
    EXPECT_TRUE(users.Add(b.get()));
    users.Remove(&a);  // once is enough: it was held once
    EXPECT_FALSE(users.Contains(&a));
    EXPECT_FALSE(users.Empty());

    b.reset();  // died without removing itself
    EXPECT_TRUE(users.Empty());
    users.Remove(&a);  // not there: nothing changes
    EXPECT_TRUE(users.Empty());
}

}  // namespace
