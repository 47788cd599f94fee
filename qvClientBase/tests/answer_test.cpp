// The verdict of the account server's answer, read without any node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AuthenAnswer.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/session/AuthenInfo.h"

namespace {

using clientbase::ParseServerAddress;
using clientbase::ReadAuthenAnswer;
using clientbase::SAuthenVerdict;

SAuthenVerdict Read(const std::string& r) {
    Json::Value answer;
    EXPECT_TRUE(qvEngine::JsonText::Parse("[1001,\"5\"," + r + "]", &answer)) << r;
    return ReadAuthenAnswer(answer);
}

std::vector<SServerAddr> Addrs(const std::set<SServerAddr>& list) {
    return {list.begin(), list.end()};
}

TEST(ServerAddressTest, AcceptsOnlyDottedIpv4WithAPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"1.2.3.4:8001", true, "1.2.3.4", 8001},
        {"255.255.255.255:65535", true, "255.255.255.255", 65535},
        {"010.002.3.4:1", true, "10.2.3.4", 1},  // numbers read as decimal and written back
        {"1.2.3.4", false, "", 0},               // no port
        {"1.2.3.4:", false, "", 0},
        {"1.2.3.4:0", false, "", 0},
        {"1.2.3.4:65536", false, "", 0},
        {"1.2.3.4:080000", false, "", 0},
        {"1.2.3:5", false, "", 0},
        {"1.2.3.4.5:6", false, "", 0},
        {"256.1.1.1:80", false, "", 0},
        {"1234.1.1.1:80", false, "", 0},
        {"a.b.c.d:1", false, "", 0},
        {"trade.example.com:8001", false, "", 0},
        {" 1.2.3.4:80", false, "", 0},
        {"1.2.3.4:80 ", false, "", 0},
        {"1.2.3.4:+80", false, "", 0},
        {"-1.2.3.4:80", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        SServerAddr addr{"untouched", 7};
        EXPECT_EQ(ParseServerAddress(c.text, &addr), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(addr.Host, c.host) << c.text;
            EXPECT_EQ(addr.Port, c.port) << c.text;
        } else {
            EXPECT_EQ(addr.Host, "untouched") << c.text;
        }
    }
}

TEST(AuthenAnswerTest, RefusalsAndOtherStatuses) {
    struct Case {
        const char* r;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {"[10001,\"密码错误\"]", AUTHEN_REFUSED, "拒绝登录:密码错误"},
        {"[10001,7,\"已在别处登录\"]", AUTHEN_FORCE_OFFER, "拒绝登录:已在别处登录"},
        {"[10001]", AUTHEN_REFUSED, "拒绝登录:"},
        {"[10001,\"a\",\"b\",\"c\"]", AUTHEN_REFUSED, "拒绝登录:"},
        {"[10001,5]", AUTHEN_REFUSED, "拒绝登录:"},  // a reason that is no text
        {"[10099]", AUTHEN_REFUSED, ""},
        {"[]", AUTHEN_REFUSED, ""},
        {"\"10000\"", AUTHEN_REFUSED, ""},
        {"[true,1,2,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\",3]]", AUTHEN_REFUSED, ""},
        {"{\"0\":10000}", AUTHEN_REFUSED, ""},
    };
    for (const Case& c : cases) {
        const SAuthenVerdict v = Read(c.r);
        EXPECT_FALSE(v.Passed) << c.r;
        EXPECT_EQ(v.Result, c.result) << c.r;
        EXPECT_EQ(v.Text, c.text) << c.r;
        EXPECT_TRUE(v.Fault.empty()) << c.r;
    }
}

TEST(AuthenAnswerTest, PassedWithTradeQueryAndTime) {
    const SAuthenVerdict v =
        Read("[10000,12,3456,\"key\",[\"1.2.3.4:8001\",\"5.6.7.8:8002\",1700000000]]");
    ASSERT_TRUE(v.Passed);
    EXPECT_EQ(v.Result, AUTHEN_PASSED);
    EXPECT_EQ(v.Text, "验证通过");
    EXPECT_EQ(v.Session.SessionId, 12);
    EXPECT_EQ(v.Session.InvestorId, 3456);
    EXPECT_EQ(v.Session.SessionKey, "key");
    EXPECT_EQ(Addrs(v.Session.Servers.Trade), (std::vector<SServerAddr>{{"1.2.3.4", 8001}}));
    EXPECT_EQ(Addrs(v.Session.Servers.Query), (std::vector<SServerAddr>{{"5.6.7.8", 8002}}));
    EXPECT_TRUE(v.Session.Servers.Market.empty());
    EXPECT_TRUE(v.Session.Servers.MarketDown.empty());
    EXPECT_EQ(v.Session.ServerTime, 1700000000u);
    EXPECT_TRUE(v.Session.Rejected.empty());
}

TEST(AuthenAnswerTest, MarketServersFromATextOrAnArray) {
    // An array: each distinct text once; the empty text adds nothing and is no fault.
    SAuthenVerdict v = Read(
        "[10000,1,2,\"k\",[\"1.1.1.1:1\",\"\",[\"9.9.9.9:80\",\"9.9.9.9:80\",\"\",\"8.8.8.8:81\"],"
        "\"7.7.7.7:70\",4294967295]]");
    ASSERT_TRUE(v.Passed);
    EXPECT_EQ(Addrs(v.Session.Servers.Market),
              (std::vector<SServerAddr>{{"8.8.8.8", 81}, {"9.9.9.9", 80}}));
    EXPECT_EQ(Addrs(v.Session.Servers.MarketDown), (std::vector<SServerAddr>{{"7.7.7.7", 70}}));
    EXPECT_TRUE(v.Session.Servers.Query.empty());
    EXPECT_EQ(v.Session.ServerTime, 4294967295u);
    EXPECT_TRUE(v.Session.Rejected.empty());

    v = Read("[10000,1,2,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\",\"9.9.9.9:80\",\"\",5]]");
    EXPECT_EQ(Addrs(v.Session.Servers.Market), (std::vector<SServerAddr>{{"9.9.9.9", 80}}));
    EXPECT_TRUE(v.Session.Servers.MarketDown.empty());

    // Four elements: only trade and query; the fourth is the time.
    v = Read("[10000,1,2,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\",\"9.9.9.9:80\",6]]");
    ASSERT_TRUE(v.Passed);
    EXPECT_TRUE(v.Session.Servers.Market.empty());
    EXPECT_EQ(v.Session.ServerTime, 6u);
}

TEST(AuthenAnswerTest, BadAddressesAreDroppedOneByOne) {
    const SAuthenVerdict v = Read(
        "[10000,1,2,\"k\",[\"trade.example.com:8001\",\"1.2.3.4:70000\",[\"1.2.3:5\",\"a.b.c.d:1\","
        "\"9.9.9.9:0\",\"6.6.6.6:66\",17],\"1.2.3.4\",1700000000]]");
    ASSERT_TRUE(v.Passed);
    EXPECT_TRUE(v.Session.Servers.Trade.empty());
    EXPECT_TRUE(v.Session.Servers.Query.empty());
    EXPECT_TRUE(v.Session.Servers.MarketDown.empty());
    EXPECT_EQ(Addrs(v.Session.Servers.Market), (std::vector<SServerAddr>{{"6.6.6.6", 66}}));
    EXPECT_EQ(v.Session.Rejected.size(), 7u);
}

TEST(AuthenAnswerTest, PassedAnswersThatCannotBeASessionFail) {
    const char* cases[] = {
        "[10000]",
        "[10000,1,2,\"k\"]",
        "[10000,1,2,\"k\",\"not a list\"]",
        "[10000,1,2,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\"]]",        // the time would be a host text
        "[10000,1,2,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\",\"3\"]]",  // time as text
        "[10000,1,2,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\",-1]]",
        "[10000,1,2,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\",4294967296]]",
        "[10000,1,2,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\",1.5]]",
        "[10000,1,2,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\",true]]",
        "[10000,\"1\",\"1000\",12345,\"not a list\"]",
        "[10000,1,2,3,[\"1.1.1.1:1\",\"2.2.2.2:2\",3]]",
        "[10000,true,2,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\",3]]",
        "[10000,1,2147483648,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\",3]]",
        "[10000,18446744073709551615,2,\"k\",[\"1.1.1.1:1\",\"2.2.2.2:2\",3]]",
    };
    for (const char* r : cases) {
        const SAuthenVerdict v = Read(r);
        EXPECT_FALSE(v.Passed) << r;
        EXPECT_EQ(v.Result, AUTHEN_REFUSED) << r;
        EXPECT_EQ(v.Text, clientbase::kMalformedText) << r;
        EXPECT_FALSE(v.Fault.empty()) << r;
        EXPECT_TRUE(v.Session.Servers.Trade.empty()) << r;
    }
}

}  // namespace
