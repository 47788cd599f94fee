// The stores after returns, fills and answers that arrive in every order the gateway may send
// them: each order of arrival leaves the same store. Also the states an order goes through, the
// account actions as the gateway pushes them, and ids and prices beyond 32 bits both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "FakeClientBase.h"
#include "ReturnFixture.h"
#include "capital/CapitalCollectors.h"
#include "qvEngine/trade/QueryResults.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;
using qvEngine::SPos;
using qvEngine::SSubmitInfo;

constexpr int kUser = 880001;  // the fixture's logged-in investor
const SPos kLongToday("rb2410", 1, 0, 1);

std::string Rtn(const std::string& members) {
    return R"({"initiator":880001,"hedge_flag":1,"pos_type":2,"timestamp":1700000000,)" + members +
           "}";
}

class ArrivalTest : public ReturnFixture {
protected:
    struct Step {
        int code;
        std::string body;
    };

    // The user's orders, positions with their lots and the number of fills, as one text.
    std::string Stores() {
        std::ostringstream out;
        // Orders by request id: a reload may store them in another order.
        std::vector<std::string> lines;
        qvEngine::SubmitInfos& orders = node_->GetSubmitInfos(kUser);
        for (int i = 0; i < orders.GetCount(); ++i) {
            const SSubmitInfo& o = *orders.GetAt(i);
            lines.push_back("order " + o.RequestId + " state " + std::to_string(o.OrderStatus) +
                            " remain " + std::to_string(o.VolRemain) + "; ");
        }
        std::sort(lines.begin(), lines.end());
        for (const std::string& line : lines) {
            out << line;
        }
        qvEngine::PositionInfos& positions = node_->GetPositionInfos(kUser);
        for (int i = 0; i < positions.GetCount(); ++i) {
            const qvEngine::SPositionInfo& p = *positions.GetAt(i);
            out << p.Pos.InstrumentId << "/" << p.Pos.Direction << " frozen " << p.FrozenVolume
                << " [";
            // Lots in contract order: fills that come in another order open them in another.
            std::vector<std::string> lots;
            for (const auto& lot : p.Details) {
                lots.push_back(lot.ContractNo + ":" + std::to_string(lot.Volume) + "/" +
                               std::to_string(lot.FrozenVolume) + " ");
            }
            std::sort(lots.begin(), lots.end());
            for (const std::string& lot : lots) {
                out << lot;
            }
            out << "]; ";
        }
        out << "fills " << node_->GetTradedInfos(kUser).GetCount();
        return out.str();
    }

    void Reset() {
        node_->GetSubmitInfosMap().clear();
        node_->GetPositionInfosMap().clear();
        node_->GetTradedInfosMap().clear();
        node_->GetEarlyFills().clear();
    }

    // An order of the user on kLongToday.
    static RefPtr<SSubmitInfo> MakeOrder(const std::string& requestId,
                                         int offsetFlag,
                                         int status,
                                         int total,
                                         int remain) {
        RefPtr<SSubmitInfo> order = new SSubmitInfo;
        order->Initiator = kUser;
        order->RequestId = requestId;
        order->Pos = kLongToday;
        order->OffsetFlag = offsetFlag;
        order->OrderStatus = status;
        order->VolTotalOriginal = total;
        order->VolRemain = remain;
        return order;
    }

    // An order of this client, stored as the submit gate stores it before sending.
    void StoreSubmitted(const std::string& requestId, int offsetFlag, int volume) {
        node_->GetSubmitInfos(kUser).Add(
            MakeOrder(requestId, offsetFlag, qvEngine::OS_SUBMITTED, volume, volume).get());
    }

    // Two long lots of rb2410 today: C1 and C2 of 5 each.
    void OpenLots() {
        for (const char* no : {"C1", "C2"}) {
            Push(3000, Rtn(std::string(R"("request_id":"O)") + no +
                           R"(","order_id":1,"offset_flag":1,"instrument_id":"rb2410",)"
                           R"("direction":1,"price":3500,"vol_total_original":5,"vol_traded":5,)"
                           R"("order_status":5,"contract_no":")" +
                           no + "\""));
        }
    }

    // Plays steps in every order of arrival from a fresh start; each must leave the stores the
    // first order does.
    void EveryOrderLeavesTheSameStores(const std::function<void()>& start,
                                       std::vector<Step> steps,
                                       const std::string& expected) {
        std::vector<size_t> order(steps.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        do {
            Reset();
            start();
            std::string arrival;
            for (size_t i : order) {
                arrival += std::to_string(i) + " ";
                Push(steps[i].code, steps[i].body);
            }
            EXPECT_EQ(Stores(), expected) << "arrival " << arrival;
        } while (std::next_permutation(order.begin(), order.end()));
    }
};

// One order return and its fills, in every order, for an order of another client (not stored)
// and for one of this client (stored as submitted), opening and closing, filled in part and in
// whole.
TEST_F(ArrivalTest, AnOrderReturnAndItsFillsInAnyOrder) {
    const std::string open =
        R"("request_id":"R1","id":101,"offset_flag":1,"instrument_id":"rb2410","direction":1,)"
        R"("price":3500,"vol_total_original":7,)";
    const Step openReturn{3003, Rtn(open + R"("order_status":2,"vol_traded":0)")};
    const Step openFill3{3000, Rtn(open + R"("order_id":101,"vol_traded":3,"order_status":4,)"
                                          R"("contract_no":"F1")")};
    const Step openFill4{3000, Rtn(open + R"("order_id":101,"vol_traded":4,"order_status":5,)"
                                          R"("contract_no":"F2")")};

    const std::string close =
        R"("request_id":"R2","id":102,"offset_flag":2,"instrument_id":"rb2410","direction":1,)"
        R"("price":3520,"vol_total_original":7,)";
    const Step closeReturn{3003, Rtn(close + R"("order_status":2,"vol_traded":0,)"
                                             R"("entry_contracts":[["C1",5],["C2",2]])")};
    const Step closeFill3{3000, Rtn(close + R"("order_id":102,"vol_traded":3,"order_status":4,)"
                                            R"("contract_no":"G1","entry_contracts":[["C1",3]])")};
    const Step closeFill4{
        3000, Rtn(close + R"("order_id":102,"vol_traded":4,"order_status":5,)"
                          R"("contract_no":"G2","entry_contracts":[["C1",2],["C2",2]])")};

    struct Case {
        const char* name;
        bool stored;
        int offsetFlag;
        std::vector<Step> steps;
        const char* stores;
    };
    const Case cases[] = {
        {"open, part",
         false,
         1,
         {openReturn, openFill3},
         "order R1 state 4 remain 4; rb2410/1 frozen 0 [F1:3/0 ]; fills 1"},
        {"open, whole",
         false,
         1,
         {openReturn, openFill3, openFill4},
         "rb2410/1 frozen 0 [F1:3/0 F2:4/0 ]; fills 2"},
        {"own open, part",
         true,
         1,
         {openReturn, openFill3},
         "order R1 state 4 remain 4; rb2410/1 frozen 0 [F1:3/0 ]; fills 1"},
        {"own open, whole",
         true,
         1,
         {openReturn, openFill3, openFill4},
         "rb2410/1 frozen 0 [F1:3/0 F2:4/0 ]; fills 2"},
        {"close, part",
         false,
         2,
         {closeReturn, closeFill3},
         "order R2 state 4 remain 4; rb2410/1 frozen 4 [C1:2/2 C2:5/2 ]; fills 3"},
        {"close, whole",
         false,
         2,
         {closeReturn, closeFill3, closeFill4},
         "rb2410/1 frozen 0 [C2:3/0 ]; fills 4"},
        {"own close, part",
         true,
         2,
         {closeReturn, closeFill3},
         "order R2 state 4 remain 4; rb2410/1 frozen 4 [C1:2/2 C2:5/2 ]; fills 3"},
        {"own close, whole",
         true,
         2,
         {closeReturn, closeFill3, closeFill4},
         "rb2410/1 frozen 0 [C2:3/0 ]; fills 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EveryOrderLeavesTheSameStores(
            [&] {
                if (c.offsetFlag == 2) {
                    OpenLots();
                }
                if (c.stored) {
                    StoreSubmitted(c.offsetFlag == 1 ? "R1" : "R2", c.offsetFlag, 7);
                }
            },
            c.steps, c.stores);
    }
}

// The answer of a cancellation (2219) and the order's cancellation return, in either order:
// what the close order froze is released once, and the order leaves.
TEST_F(ArrivalTest, ACancellationAnswerAndTheCancellationReturnInEitherOrder) {
    const std::string requestId = "4611686018427387905";  // 2^62 + 1
    const std::string close = R"("request_id":")" + requestId +
                              R"(","id":9007199254740993,"offset_flag":2,)"
                              R"("instrument_id":"rb2410","direction":1,"price":3520,)"
                              R"("vol_total_original":3,"entry_contracts":[["C1",2],["C2",1]],)";
    for (bool answerFirst : {true, false}) {
        SCOPED_TRACE(answerFirst ? "answer first" : "return first");
        Reset();
        OpenLots();
        Push(3003, Rtn(close + R"("order_status":2,"vol_traded":0)"));
        ASSERT_EQ(Stores(), "order " + requestId +
                                " state 2 remain 3; rb2410/1 frozen 3 [C1:5/2 C2:5/1 ]; fills 2");
        sent_.clear();
        ASSERT_EQ(node_->CancelPendingOrders({"9007199254740993"}, nullptr), CMD_RET_SENT);
        ASSERT_EQ(Sent().size(), 1u);
        const Json::Value request = Sent()[0].Request;
        const auto answer = [&] {
            Answer(request, "[[10000,[[" + requestId + ",880001]]],[10000,[]]]");
        };
        const auto cancelled = [&] {
            Push(3003, Rtn(close + R"("order_status":6,"vol_traded":0)"));
        };
        if (answerFirst) {
            answer();
            cancelled();
        } else {
            cancelled();
            answer();
        }
        EXPECT_EQ(Stores(), "rb2410/1 frozen 0 [C1:5/0 C2:5/0 ]; fills 2");
    }
}

// The states reported for one order, in the orders they may come in: a later state never goes
// back, and a close order freezes its lots once.
TEST_F(ArrivalTest, AcceptedStatesByArrivalOrder) {
    struct Case {
        int offsetFlag;
        std::vector<int> states;
        int state;
        int frozen;  // of the position (close orders)
    };
    const Case cases[] = {
        {1, {1}, 1, 0},       {1, {1, 1}, 1, 0},       {1, {2, 1}, 2, 0}, {1, {1, 2}, 2, 0},
        {1, {2, 2, 1}, 2, 0}, {2, {1}, 1, 2},          {2, {1, 1}, 1, 2}, {2, {1, 2}, 2, 2},
        {2, {2, 1}, 2, 2},    {2, {1, 2, 1, 2}, 2, 2}, {2, {2, 2}, 2, 2},
    };
    for (const Case& c : cases) {
        std::string arrival;
        for (int s : c.states) {
            arrival += std::to_string(s) + " ";
        }
        SCOPED_TRACE("operation " + std::to_string(c.offsetFlag) + ", states " + arrival);
        Reset();
        OpenLots();
        for (int state : c.states) {
            Push(3003,
                 Rtn(R"("request_id":"S1","id":5,"instrument_id":"rb2410","direction":1,)"
                     R"("vol_total_original":2,"vol_traded":0,"entry_contracts":[["C1",2]],)"
                     R"("offset_flag":)" +
                     std::to_string(c.offsetFlag) + R"(,"order_status":)" + std::to_string(state)));
        }
        const SSubmitInfo* order = node_->FindSubmitInfo(kUser, "S1");
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->OrderStatus, c.state);
        EXPECT_EQ(order->VolRemain, 2);
        const qvEngine::SPositionInfo* position = node_->FindPositionInfo(kUser, kLongToday);
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(position->FrozenVolume, c.frozen);
        EXPECT_EQ(position->Details[0].FrozenVolume, c.frozen);
    }
}

// Clear, cancel all and reverse as the gateway pushes them (no lots, no instrument but for the
// reverse): processing, then done or failed, and the action leaves the store; one placed by
// this client too.
TEST_F(ArrivalTest, AccountActionsLeaveTheStore) {
    struct Case {
        int operation;
        int last;
        bool placedHere;
    };
    const Case cases[] = {{4, 9, false}, {5, 9, false}, {7, 7, false}, {7, 9, true}, {4, 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.operation) + " ending " + std::to_string(c.last));
        Reset();
        if (c.placedHere) {
            StoreSubmitted("A1", c.operation, 0);
        }
        std::string head = R"({"initiator":880001,"request_id":"A1","timestamp":1700000000,)"
                           R"("order_source":1,"offset_flag":)" +
                           std::to_string(c.operation);
        if (c.operation == 7) {
            head += R"(,"instrument_id":"rb2410","direction":1,"hedge_flag":1,"pos_type":2)";
        }
        Push(3003, head + R"(,"order_status":8})");
        const SSubmitInfo* action = node_->FindSubmitInfo(kUser, "A1");
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->OrderStatus, qvEngine::OS_PROCESSING);
        if (!c.placedHere) {
            EXPECT_EQ(action->Kind, qvEngine::SK_ACTION);
        }
        Push(3003, head + R"(,"order_status":)" + std::to_string(c.last) +
                       (c.last == 7 ? R"(,"reason":"没有可反手的持仓"})" : "}"));
        EXPECT_EQ(node_->FindSubmitInfo(kUser, "A1"), nullptr);
    }
}

// An order cancelled by its return is still in the store, in state 6, when the observers hear
// of its end; only then does it leave.
TEST_F(ArrivalTest, ACancelledOrderLeavesOnlyAfterItsEndWasTold) {
    class EndRecorder : public qvEngine::ITradeSyncObserver {
    public:
        explicit EndRecorder(qvTraderImpl& node) : node_(node) {}
        void Update(unsigned long kinds, int user) override {
            const SSubmitInfo* order = node_.FindSubmitInfo(user, "E1");
            seen.push_back(std::to_string(kinds) + ":" +
                           (order != nullptr ? std::to_string(order->OrderStatus) : "gone"));
        }
        std::vector<std::string> seen;

    private:
        qvTraderImpl& node_;
    } ends(*node_);
    const std::string open =
        R"("request_id":"E1","id":7,"offset_flag":1,"instrument_id":"rb2410","direction":1,)"
        R"("vol_total_original":2,"vol_traded":0,)";
    Push(3003, Rtn(open + R"("order_status":2)"));
    node_->AddTradeSyncObserver(&ends, TRADE_SYNC_SUBMIT_END | TRADE_SYNC_SUBMIT);
    Push(3003, Rtn(open + R"("order_status":6)"));
    node_->RemoveTradeSyncObserver(&ends, ~0u);
    const unsigned end = TRADE_SYNC_SUBMIT_END | TRADE_SYNC_SUBMIT;
    EXPECT_EQ(ends.seen, (std::vector<std::string>{std::to_string(end) + ":6",
                                                   std::to_string(TRADE_SYNC_SUBMIT) + ":gone"}));
}

// A close fill on an exchange that nets closes lots of the side it names; only an opening fill
// turns to the other side.
TEST_F(ArrivalTest, AForeignCloseNeverTurnsTheSideOver) {
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        Reset();
        for (int side : {0, 1}) {
            Push(3000, Rtn(R"("request_id":"L)" + std::to_string(side) +
                           R"(","order_id":1,"offset_flag":1,"instrument_id":"cl2412",)"
                           R"("direction":)" +
                           std::to_string(side) +
                           R"(,"price":7000,"vol_traded":3,"order_status":5,"contract_no":"K)" +
                           std::to_string(side) + "\""));
        }
        Push(3000, Rtn(R"("request_id":"X","order_id":2,"offset_flag":2,"instrument_id":"cl2412",)"
                       R"("direction":)" +
                       std::to_string(direction) +
                       R"(,"price":7010,"vol_traded":2,"order_status":5,"contract_no":"Z",)"
                       R"("entry_contracts":[["K)" +
                       std::to_string(direction) + R"(",2]])"));
        const qvEngine::SPositionInfo* same =
            node_->FindPositionInfo(kUser, SPos("cl2412", direction));
        const qvEngine::SPositionInfo* other =
            node_->FindPositionInfo(kUser, SPos("cl2412", 1 - direction));
        ASSERT_NE(same, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(same->Volume(), 1u);
        EXPECT_EQ(other->Volume(), 3u);
    }
}

// In the investor client only the logged-in investor's returns count; a staff client takes
// every user's.
TEST_F(ArrivalTest, TheInvestorClientTakesOnlyItsInvestorsReturns) {
    FakeClientBase client;
    core_->AddNode(NODE_CLIENT_BASE, &client);
    struct Case {
        int mode;
        int user;
        bool applied;
    };
    for (const Case& c : {Case{0, kUser, true}, Case{0, 12, false}, Case{1, 12, true}}) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.user));
        client.mode = c.mode;
        node_->GetSubmitInfosMap().clear();
        Push(3003, R"({"initiator":)" + std::to_string(c.user) +
                       R"(,"request_id":"U1","id":3,"offset_flag":1,"order_status":2,)"
                       R"("instrument_id":"rb2410","direction":1,"hedge_flag":1,"pos_type":2,)"
                       R"("vol_total_original":1,"vol_traded":0,"timestamp":1})");
        EXPECT_EQ(node_->FindSubmitInfo(c.user, "U1") != nullptr, c.applied);
    }
    core_->RemoveNode(&client);
}

// Request ids, order ids and prices past 32 bits keep every digit in the requests and back
// from the returns; "request_id" may come as an array.
TEST_F(ArrivalTest, IdsAndPricesBeyond32BitsBothWays) {
    RefPtr<SSubmitInfo> close = Order(qvEngine::OP_CLOSE);
    close->Initiator = kUser;
    close->EntryOrderRef = "9007199254740993";
    close->Price = 5'000'000'001;
    sent_.clear();
    ASSERT_EQ(node_->SubmitOperate(close.get(), nullptr), CMD_RET_SENT);
    ASSERT_EQ(Sent().size(), 1u);
    const Json::Value& body = Sent()[0].Request[3];
    EXPECT_EQ(body["entry_order_ref"].asInt64(), 9007199254740993);
    EXPECT_EQ(body["price"].asInt64(), 5'000'000'001);
    uint64_t requestNumber = 0;
    ASSERT_TRUE(hostLib::TDGUID::Parse(body["request_id"].asString(), requestNumber));
    EXPECT_GT(requestNumber, uint64_t{1} << 32);
    EXPECT_EQ(body["request_id"].asString(), close->RequestId);

    for (const char* requestId : {R"("4611686018427387905")", R"(["4611686018427387905"])"}) {
        SCOPED_TRACE(requestId);
        Reset();
        Push(3003, Rtn(std::string(R"("request_id":)") + requestId +
                       R"(,"id":9007199254740993,"offset_flag":1,"instrument_id":"rb2410",)"
                       R"("direction":1,"price":5000000001,"vol_total_original":4,)"
                       R"("vol_traded":0,"order_status":2)"));
        Push(3000, Rtn(std::string(R"("request_id":)") + requestId +
                       R"(,"order_id":9007199254740993,"offset_flag":1,"instrument_id":"rb2410",)"
                       R"("direction":1,"price":5000000003,"vol_total_original":4,)"
                       R"("vol_traded":1,"order_status":4,"contract_no":"B1")"));
        const SSubmitInfo* order = node_->FindSubmitInfo(kUser, "4611686018427387905");
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->Id, "9007199254740993");
        EXPECT_EQ(order->Price, 5'000'000'001);
        EXPECT_EQ(order->VolRemain, 3);
        const qvEngine::SPositionInfo* position = node_->FindPositionInfo(kUser, kLongToday);
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(position->Details[0].OrderId, "9007199254740993");
        EXPECT_EQ(position->Details[0].Price, 5'000'000'003);
    }
}

// A reload of the positions (Sync) is asked (a), a fill comes (f), the reload's answer comes (r)
// and is applied (e), in any order the links allow. The answer is the server's view when it was
// made and may or may not hold the fill: a fill that came after the reload was asked is never
// lost nor counted twice, while positions no fill touched take the answer (ag2412 held only here
// leaves, cu2409 held only there comes).
TEST_F(ArrivalTest, AReloadAnswerNeverLosesALaterFill) {
    FakeClientBase client;
    core_->AddNode(NODE_CLIENT_BASE, &client);
    const SPos copper("cu2409", 1, 0, 1);
    const SPos silver("ag2412", 1, 0, 1);
    auto held = [](const SPos& key, const std::vector<std::pair<std::string, int>>& lots) {
        RefPtr<qvEngine::SPositionInfo> position = new qvEngine::SPositionInfo(key);
        for (const auto& [contract, volume] : lots) {
            qvEngine::SPositionInfo::Detail lot;
            lot.ContractNo = contract;
            lot.Volume = static_cast<uint32_t>(volume);
            position->Open(lot);
        }
        return position;
    };
    // The user's positions by instrument, each with its lots by contract.
    auto positions = [&] {
        std::vector<std::string> rows;
        qvEngine::PositionInfos& all = node_->GetPositionInfos(kUser);
        for (int i = 0; i < all.GetCount(); ++i) {
            std::vector<std::string> lots;
            for (const auto& lot : all.GetAt(i)->Details) {
                lots.push_back(lot.ContractNo + ":" + std::to_string(lot.Volume));
            }
            std::sort(lots.begin(), lots.end());
            std::string row = all.GetAt(i)->Pos.InstrumentId;
            for (const std::string& lot : lots) {
                row += " " + lot;
            }
            rows.push_back(row + ";");
        }
        std::sort(rows.begin(), rows.end());
        std::string text;
        for (const std::string& row : rows) {
            text += row;
        }
        return text;
    };
    struct Case {
        const char* arrival;
        bool answerHoldsFill;
    };
    const Case cases[] = {
        {"fare", true}, {"afre", false}, {"afre", true}, {"arfe", false}, {"aref", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arrival) + (c.answerHoldsFill ? " answer holds the fill" : ""));
        Reset();
        node_->GetPositionInfos(kUser).Add(held(kLongToday, {{"B1", 2}}).get());
        node_->GetPositionInfos(kUser).Add(held(silver, {{"S1", 1}}).get());
        RefPtr<CCalcUsrCapCmd> reload;
        for (const char* step = c.arrival; *step != 0; ++step) {
            switch (*step) {
                case 'a':
                    reload = new CCalcUsrCapCmd(kUser);
                    break;
                case 'f':
                    Push(3000, Rtn(R"("request_id":"F","order_id":9,"offset_flag":1,)"
                                   R"("instrument_id":"rb2410","direction":1,"price":3500,)"
                                   R"("vol_total_original":1,"vol_traded":1,"order_status":5,)"
                                   R"("contract_no":"F1")"));
                    break;
                case 'r': {
                    RefPtr<PositionParam> answer = new PositionParam;
                    answer->Code = QUERY_POSITIONS_FOR_CAPITAL;
                    std::vector<std::pair<std::string, int>> lots = {{"B1", 2}};
                    if (c.answerHoldsFill) {
                        lots.emplace_back("F1", 1);
                    }
                    answer->Positions.Add(held(kLongToday, lots).get());
                    answer->Positions.Add(held(copper, {{"K1", 3}}).get());
                    reload->Update(answer.get());
                    break;
                }
                default:
                    reload = nullptr;  // the reload ends: its answer is applied
            }
        }
        EXPECT_EQ(positions(), "cu2409 K1:3;rb2410 B1:2 F1:1;");
    }
    core_->RemoveNode(&client);
}

// A reload (Sync) is asked (a), returns and fills come (p: 3 of the 7 lots of order P fill; f:
// order F fills whole; n: order N is accepted; c: close order K is accepted, freezing 3 lots of
// C1), the reload's answer comes (r) holding some of them, and it is applied (e), in the orders
// the links allow. What came is never undone, and order L, which the gateway never received,
// leaves: each order of arrival leaves the gateway's book, which holds every event.
TEST_F(ArrivalTest, AReloadAnswerNeverUndoesTheReturnsOfItsTime) {
    FakeClientBase client;
    core_->AddNode(NODE_CLIENT_BASE, &client);
    const std::string head = R"("offset_flag":1,"instrument_id":"rb2410","direction":1,)"
                             R"("price":3500,"vol_total_original":7,)";
    const std::map<char, Step> events = {
        {'p',
         {3000, Rtn(R"("request_id":"P","order_id":11,)" + head +
                    R"("vol_traded":3,"order_status":4,"contract_no":"FP")")}},
        {'f',
         {3000, Rtn(R"("request_id":"F","order_id":12,)" + head +
                    R"("vol_traded":7,"order_status":5,"contract_no":"FF")")}},
        {'n',
         {3003, Rtn(R"("request_id":"N","id":13,)" + head + R"("vol_traded":0,"order_status":2)")}},
        {'c',
         {3003, Rtn(R"("request_id":"K","id":14,"offset_flag":2,"instrument_id":"rb2410",)"
                    R"("direction":1,"price":3520,"vol_total_original":3,"vol_traded":0,)"
                    R"("order_status":2,"entry_contracts":[["C1",3]])")}},
    };
    const auto order = &ArrivalTest::MakeOrder;
    // The gateway's book once the events of holds happened.
    auto answer = [&](const std::string& holds, RefPtr<PositionParam>& positions,
                      RefPtr<SubmitParam>& orders) {
        const auto has = [&](char event) { return holds.find(event) != std::string::npos; };
        positions = new PositionParam;
        positions->Code = QUERY_POSITIONS_FOR_CAPITAL;
        RefPtr<qvEngine::SPositionInfo> position = new qvEngine::SPositionInfo(kLongToday);
        for (const auto& [contract, volume] :
             std::vector<std::pair<std::string, int>>{{"C1", 5}, {"C2", 5}, {"FP", 3}, {"FF", 7}}) {
            if ((contract == "FP" && !has('p')) || (contract == "FF" && !has('f'))) {
                continue;
            }
            qvEngine::SPositionInfo::Detail lot;
            lot.ContractNo = contract;
            lot.Volume = static_cast<uint32_t>(volume);
            lot.FrozenVolume = contract == "C1" && has('c') ? 3 : 0;
            position->Open(lot);
        }
        position->FrozenVolume = has('c') ? 3 : 0;
        positions->Positions.Add(position.get());
        orders = new SubmitParam;
        orders->Code = QUERY_SUBMITS;
        orders->Submits.Add(has('p') ? order("P", 1, qvEngine::OS_PART_TRADED, 7, 4).get()
                                     : order("P", 1, qvEngine::OS_PENDING, 7, 7).get());
        if (!has('f')) {
            orders->Submits.Add(order("F", 1, qvEngine::OS_PENDING, 7, 7).get());
        }
        if (has('n')) {
            orders->Submits.Add(order("N", 1, qvEngine::OS_PENDING, 7, 7).get());
        }
        if (has('c')) {
            orders->Submits.Add(order("K", 2, qvEngine::OS_PENDING, 3, 3).get());
        }
    };
    struct Case {
        const char* arrival;
        const char* holds;  // the events the answer holds
    };
    const Case cases[] = {
        {"apfncre", ""},   {"apfncre", "pfnc"}, {"arpfnce", ""},  {"apfrnce", "pf"},
        {"apfrnce", "p"},  {"ancrpfe", "nc"},   {"aprefnc", "p"}, {"pfncare", "pfnc"},
        {"pfancre", "pf"}, {"pfarnce", "pf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arrival) + ", the answer holds " + c.holds);
        Reset();
        OpenLots();
        for (const char* id : {"P", "F"}) {
            Push(3003,
                 Rtn(std::string(R"("request_id":")") + id + R"(","id":)" +
                     (id[0] == 'P' ? "11," : "12,") + head + R"("vol_traded":0,"order_status":2)"));
        }
        StoreSubmitted("L", qvEngine::OP_OPEN, 2);
        RefPtr<CCalcUsrCapCmd> reload;
        for (const char* step = c.arrival; *step != 0; ++step) {
            if (*step == 'a') {
                reload = new CCalcUsrCapCmd(kUser);
            } else if (*step == 'r') {
                RefPtr<PositionParam> positions;
                RefPtr<SubmitParam> orders;
                answer(c.holds, positions, orders);
                reload->Update(positions.get());
                reload->Update(orders.get());
            } else if (*step == 'e') {
                reload = nullptr;
            } else {
                Push(events.at(*step).code, events.at(*step).body);
            }
        }
        EXPECT_EQ(Stores(),
                  "order K state 2 remain 3; order N state 2 remain 7; order P state 4 remain 4; "
                  "rb2410/1 frozen 3 [C1:5/3 C2:5/0 FF:7/0 FP:3/0 ]; fills 4");
    }
    core_->RemoveNode(&client);
}

}  // namespace
}  // namespace qvtrader::test
