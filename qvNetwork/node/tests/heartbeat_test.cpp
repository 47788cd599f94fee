#include <gtest/gtest.h>

#include "TradeHeartbeat.h"
#include "hostLib/CommandLinks.h"

namespace {

// A literal with its embedded zero bytes, without the terminating one.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

TEST(TradeHeartbeatTest, TextWithLineFeedAndZeroByte) {
    SMandatoryInfo info;
    info.InvestorId = 8001;
    info.SessionKey = "k3y";
    EXPECT_EQ(qvNet::BuildTradeHeartbeat(info), Bytes("[3,[8001,\"k3y\"]]\n\0"));
}

TEST(TradeHeartbeatTest, LongSessionKeyIsSentWhole) {
    // The staging buffer of old held 100 bytes: a long key overflowed it.
    SMandatoryInfo info;
    info.InvestorId = 1;
    info.SessionKey.assign(5000, 'z');
    const std::string payload = qvNet::BuildTradeHeartbeat(info);
    EXPECT_EQ(payload.size(), std::string("[3,[1,\"\"]]\n").size() + 5000 + 1);
    EXPECT_NE(payload.find(info.SessionKey), std::string::npos);
    EXPECT_EQ(payload.back(), '\0');
}

TEST(TradeHeartbeatTest, ConvertedToTheWireCoding) {
    SMandatoryInfo info;
    info.SessionKey = "键";  // GBK: BC FC
    hostLib::SetWireEncoding("GBK");
    EXPECT_EQ(qvNet::BuildTradeHeartbeat(info), Bytes("[3,[0,\"\xBC\xFC\"]]\n\0"));
    hostLib::SetWireEncoding("UTF-8");
    EXPECT_EQ(qvNet::BuildTradeHeartbeat(info), Bytes("[3,[0,\"键\"]]\n\0"));
    hostLib::SetWireEncoding("GBK");
}

}  // namespace
