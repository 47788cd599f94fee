#include <gtest/gtest.h>

#include <vector>

#include "realtime/RealMarketNet.h"

namespace {

TEST(RealMarketCmdTest, SubscriptionCollectionFollowsTheCommands) {
    struct SStep {
        int Code;
        RealMarketCodes Items;
        RealMarketCodes After;
    };
    const std::vector<SStep> steps = {
        {RM_SUB, {"rb2410", "cu2409"}, {"cu2409", "rb2410"}},
        {RM_SUB, {"rb2410", "au2412"}, {"au2412", "cu2409", "rb2410"}},
        {RM_UNSUB, {"cu2409", "zz9999"}, {"au2412", "rb2410"}},
        {RM_SUB_MIN, {}, {"au2412", "rb2410"}},
        {RM_CLOSE, {}, {"au2412", "rb2410"}},
        {RM_PING, {"x"}, {"au2412", "rb2410"}},
        {RM_UNSUB, {}, {}},  // no codes: the link unsubscribes everything
    };
    RealMarketCodes subscriptions;
    for (const SStep& step : steps) {
        qvNet::ApplyToSubscriptions(SRealMarketCmd{step.Code, step.Items}, subscriptions);
        EXPECT_EQ(subscriptions, step.After) << "after command " << step.Code;
    }
}

TEST(RealMarketCmdTest, RequestNames) {
    const std::vector<std::pair<int, std::string>> names = {
        {5, "UDP_CLOSE"},   {6, "UDP_CONNECT"}, {7, "PING"},    {10, "PING"},
        {9, "TCP_CONNECT"}, {110, "SUB"},       {111, "UNSUB"}, {112, "SUB_MIN"},
        {113, "UNSUB_MIN"}, {8, "8"},           {103, "103"},   {-1, "-1"},
    };
    for (const auto& [code, name] : names) {
        EXPECT_EQ(qvNet::RealMarketRequestName(code), name) << code;
    }
}

}  // namespace
