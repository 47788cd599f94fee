#include <gtest/gtest.h>

#include "FakeMarketNode.h"

namespace {

// The fake answers with the market node's fallback rules, which other modules' tests rely on.
TEST(FakeMarketNodeTest, FallsBackFromInstrumentToVariety) {
    ScopedFakeMarket market;
    market->AddInstrument("rb2410", {.ExchangeId = "SHFE", .ProductCode = "rb", .Currency = 1});
    market->AddInstrument("ag2412", {.ExchangeId = "SHFE", .Decimals = 0, .LastPrice = 7000});
    market->AddInstrument("CL2412", {.ExchangeId = "NYMEX",
                                     .ProductCode = "CL",
                                     .Multiplier = 1000,
                                     .DeliveryMonth = 11,
                                     .ContractMonth = "2412"});
    market->AddInstrument("cl2412", {.Decimals = 2});
    market->AddInstrument("IF2406", {.ExchangeId = "CFFEX", .Decimals = 1});
    market->AddVariety("rb",
                       {.ExchangeId = "SHFE", .Multiplier = 10, .Currency = 2, .Decimals = 0});
    market->AddVariety("ag", {.Multiplier = 15});
    market->AddVariety("zz", {.ExchangeId = "DCE"});

    FakeMarketNode* node = qvGetNode<FakeMarketNode>(NODE_MARKET);
    ASSERT_EQ(node, &market.node());
    EXPECT_EQ(node->GetExchangeUnit("rb2410"), 10);
    EXPECT_EQ(node->GetExchangeUnit("ag2412"), 15);  // variety from the code without 4 digits
    EXPECT_EQ(node->GetExchangeUnit("IF1709"), 300);
    EXPECT_EQ(node->GetExchangeUnit("TF1709"), 0);
    EXPECT_EQ(node->GetCurrency("rb2410"), 1);
    EXPECT_EQ(node->GetCurrency("rb"), 2);
    EXPECT_EQ(node->GetCurrency("zz9"), -1);
    EXPECT_EQ(node->IsDomesticExchange("rb2410"), 1);
    EXPECT_EQ(node->IsDomesticExchange("zz"), 1);
    EXPECT_EQ(node->IsDomesticExchange("CL2412"), 0);
    EXPECT_EQ(node->IsDomesticExchange("nothing"), 0);
    EXPECT_EQ(node->GetExchangeNo("CL2412"), 6);
    EXPECT_EQ(node->GetExchangeNo("cl2412"), 0);
    EXPECT_EQ(node->GetVariety("ag2412"), "ag");
    EXPECT_EQ(node->GetVariety("CL2412"), "CL");
    EXPECT_EQ(node->GetVariety("cl2412"), "");  // foreign, no product code
    EXPECT_EQ(node->GetVariety("zz2412"), "");  // unknown instrument
    EXPECT_NE(node->GetInstrument("rb2410"), nullptr);
    EXPECT_EQ(node->GetInstrument("RB2410"), nullptr);
    EXPECT_EQ(node->GetPriceDotCount("CL2412"), 2);   // looked up lower-cased
    EXPECT_EQ(node->GetPriceDotCount("IF2406"), -1);  // stored under the upper-case code only
    EXPECT_EQ(node->GetPriceDotCount("RB2410"), 0);   // the variety's decimals
    EXPECT_EQ(node->GetLastPrice("ag2412"), 7000);
    EXPECT_EQ(node->GetLastPrice("rb"), 0);

    std::string product = "keep";
    int month = 5;
    node->GetVarietyAndMonth("nothing", product, month);
    EXPECT_EQ(product, "keep");
    EXPECT_EQ(month, 0);
    node->GetVarietyAndMonth("CL2412", product, month);
    EXPECT_EQ(product, "CL");
    EXPECT_EQ(month, 12);
}

}  // namespace
