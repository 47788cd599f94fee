#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TradingMarket.h"
#include "qvEngine/records/RecordLists.h"

namespace {

using namespace qvEngine;

RefPtr<SSubmitInfo> Order(const std::string& requestId, int volume = 0) {
    RefPtr<SSubmitInfo> order(new SSubmitInfo);
    order->RequestId = requestId;
    order->VolTotalOriginal = volume;
    return order;
}

RefPtr<STradedInfo> Fill(const std::string& contract, int64_t timeMs, int type) {
    RefPtr<STradedInfo> fill(new STradedInfo);
    fill->ContractNo = contract;
    fill->TradeTimeMs = timeMs;
    fill->Type = type;
    return fill;
}

std::vector<std::string> Ids(const SubmitInfos& orders) {
    std::vector<std::string> ids;
    for (int i = 0; i < orders.GetCount(); ++i) {
        ids.push_back(orders.GetAt(i)->RequestId + ":" +
                      std::to_string(orders.GetAt(i)->VolTotalOriginal));
    }
    return ids;
}

std::vector<std::string> Contracts(const TradedInfos& fills) {
    std::vector<std::string> contracts;
    for (int i = 0; i < fills.GetCount(); ++i) {
        contracts.push_back(fills.GetAt(i)->ContractNo);
    }
    return contracts;
}

TEST(RecordListsTest, AddReplacesEveryRecordOfTheKeyAndAppendsOnlyNewKeys) {
    SubmitInfos orders;
    RefPtr<SSubmitInfo> a1 = Order("a", 1);
    orders.Add(a1.get());
    orders.Add(Order("b", 1).get());
    orders.Append(Order("a", 2).get());  // Append does not look for the key
    EXPECT_EQ(Ids(orders), (std::vector<std::string>{"a:1", "b:1", "a:2"}));

    orders.Add(Order("a", 3).get());  // both records of "a" give way, nothing is appended
    EXPECT_EQ(Ids(orders), (std::vector<std::string>{"a:3", "b:1", "a:3"}));
    orders.Add(orders.GetAt(1));  // the very record: nothing changes
    EXPECT_EQ(Ids(orders), (std::vector<std::string>{"a:3", "b:1", "a:3"}));
    orders.Add(Order("A", 4).get());  // keys are exact bytes
    EXPECT_EQ(orders.GetCount(), 4);

    EXPECT_EQ(orders.Find("b")->VolTotalOriginal, 1);
    EXPECT_EQ(orders.Find("c"), nullptr);
    EXPECT_EQ(orders.GetAt(-1), nullptr);
    EXPECT_EQ(orders.GetAt(4), nullptr);

    orders.Remove("a");  // every record of the key; the rest keep their order
    EXPECT_EQ(Ids(orders), (std::vector<std::string>{"b:1", "A:4"}));
    EXPECT_EQ(a1->referenceCount(), 1);  // the replaced record is released

    orders.Add(nullptr);
    orders.Append(nullptr);
    EXPECT_EQ(orders.GetCount(), 2);

    // A copy shares the records.
    SubmitInfos copy = orders;
    copy.Find("b")->VolTotalOriginal = 9;
    EXPECT_EQ(orders.Find("b")->VolTotalOriginal, 9);
    copy.Clear();
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(orders.GetCount(), 2);
}

class PositionInfosTest : public ::testing::Test, protected WithTradingMarket {};

TEST_F(PositionInfosTest, AForeignPositionReplacesItsOtherDay) {
    PositionInfos positions;
    RefPtr<SPositionInfo> today(new SPositionInfo(SPos("cl2412", 1, 0, 1)));
    RefPtr<SPositionInfo> yesterday(new SPositionInfo(SPos("cl2412", 1, 1, 1)));
    RefPtr<SPositionInfo> domesticToday(new SPositionInfo(SPos("rb2410", 1, 0, 1)));
    RefPtr<SPositionInfo> domesticYesterday(new SPositionInfo(SPos("rb2410", 1, 1, 1)));
    positions.Add(today.get());
    positions.Add(domesticToday.get());
    positions.Add(yesterday.get());
    positions.Add(domesticYesterday.get());
    ASSERT_EQ(positions.GetCount(), 3);
    EXPECT_EQ(positions.GetAt(0), yesterday.get());
    EXPECT_EQ(positions.Find(SPos("cl2412", 1, 0, 3)), yesterday.get());
    EXPECT_EQ(positions.Find(SPos("rb2410", 1, 1, 1)), domesticYesterday.get());
    EXPECT_EQ(positions.Find(SPos("rb2410", 0, 1, 1)), nullptr);

    positions.Remove(SPos("cl2412", 1, 0, 3));
    positions.Remove(SPos("rb2410", 1, 0, 1));
    ASSERT_EQ(positions.GetCount(), 1);
    EXPECT_EQ(positions.GetAt(0), domesticYesterday.get());
}

// The usual call passes a key that lives inside a stored record; the list may hold that record's
// last reference, so the removal frees it while it still compares the records after it.
TEST_F(PositionInfosTest, RemovingByAKeyThatLivesInAStoredRecordIsSafe) {
    SubmitInfos orders;
    for (const char* id : {"a", "b", "a", "c"}) {
        orders.Append(Order(id).get());
    }
    orders.Remove(orders.Find("a")->RequestId);
    EXPECT_EQ(Ids(orders), (std::vector<std::string>{"b:0", "c:0"}));

    TradedInfos fills;
    for (const char* contract : {"x", "y", "x", "z"}) {
        fills.Append(Fill(contract, 1, 1).get());
    }
    fills.Remove(fills.Find("x")->ContractNo);
    EXPECT_EQ(Contracts(fills), (std::vector<std::string>{"y", "z"}));

    PositionInfos positions;
    positions.Add(new SPositionInfo(SPos("cl2412", 1, 0, 1)));
    positions.Add(new SPositionInfo(SPos("rb2410", 1, 0, 1)));
    positions.Add(new SPositionInfo(SPos("rb2410", 0, 0, 1)));
    positions.Remove(positions.Find(SPos("cl2412", 1, 1, 1))->Pos);
    ASSERT_EQ(positions.GetCount(), 2);
    EXPECT_EQ(positions.GetAt(0)->Pos.Direction, 1);
    EXPECT_EQ(positions.GetAt(1)->Pos.Direction, 0);
}

TEST(RecordListsTest, FillsSortByTimeWithOpeningFillsFirst) {
    TradedInfos fills;
    fills.Add(Fill("close@5", 5, 2).get());
    fills.Add(Fill("open@9", 9, 1).get());
    fills.Add(Fill("close@9", 9, 2).get());
    fills.Add(Fill("open@5", 5, 1).get());
    fills.Add(Fill("close@1", 1, 2).get());
    fills.Add(Fill("open@5b", 5, 1).get());
    fills.Add(Fill("close@5b", 5, 2).get());
    fills.Add(nullptr);
    fills.Sort();
    EXPECT_EQ(Contracts(fills), (std::vector<std::string>{"close@1", "open@5", "open@5b", "close@5",
                                                          "close@5b", "open@9", "close@9"}));
    EXPECT_EQ(fills.Find("open@9")->TradeTimeMs, 9);
    fills.Remove("close@1");
    EXPECT_EQ(fills.GetAt(0)->ContractNo, "open@5");
}

// The indexed stores behave exactly like a linear search over the sequence: random sequences of
// every operation over a few keys (so that duplicates from Append, replacements and removals of
// several records meet) leave the same records in the same order, and Find gives the first one.
TEST(RecordListsTest, IndexedStoresMatchALinearSearchOnRandomOperations) {
    std::mt19937 random(20261217);
    for (int round = 0; round < 200; ++round) {
        TradedInfos fills;
        std::vector<RefPtr<STradedInfo>> model;
        auto first = [&](const std::string& key) -> STradedInfo* {
            for (const RefPtr<STradedInfo>& item : model) {
                if (item->ContractNo == key) {
                    return item.get();
                }
            }
            return nullptr;
        };
        for (int step = 0; step < 60; ++step) {
            const std::string key(1, static_cast<char>('a' + random() % 6));
            RefPtr<STradedInfo> fill =
                Fill(key, static_cast<int64_t>(random() % 4), static_cast<int>(random() % 3));
            switch (random() % 6) {
                case 0:
                case 1: {
                    fills.Add(fill.get());
                    bool found = false;
                    for (RefPtr<STradedInfo>& item : model) {
                        if (item->ContractNo == key) {
                            item = fill;
                            found = true;
                        }
                    }
                    if (!found) {
                        model.push_back(fill);
                    }
                    break;
                }
                case 2:
                    fills.Append(fill.get());
                    model.push_back(fill);
                    break;
                case 3:
                    fills.Remove(key);
                    std::erase_if(model, [&](const RefPtr<STradedInfo>& item) {
                        return item->ContractNo == key;
                    });
                    break;
                case 4:
                    fills.Sort();
                    std::stable_sort(
                        model.begin(), model.end(),
                        [](const RefPtr<STradedInfo>& a, const RefPtr<STradedInfo>& b) {
                            if (a->TradeTimeMs != b->TradeTimeMs) {
                                return a->TradeTimeMs < b->TradeTimeMs;
                            }
                            return (a->Type == 1 ? 0 : 1) < (b->Type == 1 ? 0 : 1);
                        });
                    break;
                default:
                    if (random() % 8 == 0) {
                        fills.Clear();
                        model.clear();
                    } else {
                        TradedInfos copy = fills;  // a copy carries a working index
                        fills = copy;
                    }
                    break;
            }
            ASSERT_EQ(fills.GetCount(), static_cast<int>(model.size())) << round << ":" << step;
            for (size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(fills.GetAt(static_cast<int>(i)), model[i].get()) << round << ":" << step;
            }
            for (char probe = 'a'; probe < 'a' + 7; ++probe) {
                ASSERT_EQ(fills.Find(std::string(1, probe)), first(std::string(1, probe)))
                    << round << ":" << step << " " << probe;
            }
        }
    }
}

TEST(RecordListsTest, CanCancelOnlyOpenAndCloseOrders) {
    SSubmitInfo order;
    for (int op : {OP_OPEN, OP_CLOSE}) {
        order.OffsetFlag = op;
        EXPECT_EQ(order.CanCancelSubmit(), 1) << op;
    }
    for (int op : {OP_CLEAR, OP_CANCEL_ALL, OP_CLOSE_ALL, OP_REVERSE, OP_CANCEL_AND_CLOSE,
                   OP_CLOSE_ONLY_AND_CLEAR, OP_FREEZE, OP_CLOSE_ONLY, OP_STOP_AND_CLEAR,
                   OP_RESTRICT_AND_CANCEL_ALL, OP_CLEAR_AND_CLOSE_ONLY, OP_UNRESTRICT, OP_REDUCE,
                   OP_CANCEL}) {
        order.OffsetFlag = op;
        EXPECT_EQ(order.CanCancelSubmit(), 0) << op;
    }
}

}  // namespace
