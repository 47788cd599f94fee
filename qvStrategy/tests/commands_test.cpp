// The strategy commands against a recording trade link: requests, answers, cache effects, the
// batches' final notices and the texts of refusals and time-outs.
#include <set>

#include "NodeFixture.h"
#include "qvStrategy/StrategyCodec.h"

namespace strategy::test {
namespace {

using namespace qvEngine;

class CommandsTest : public NodeFixture {};

TEST_F(CommandsTest, CreateCachesTheAnsweredStrategyAndResetsTrailingState) {
    struct Case {
        int type;
        StrategyParam* param;
        int pullback;  // -1: not trailing
    };
    const Case cases[] = {{ST_TRACE_STOP_WIN, TraceOn(), 0},
                          {ST_TRACE_STOP_LOSS, TraceOn(), 1},
                          {ST_STOP_LOSS, StopOn(), -1}};
    int sid = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RefPtr<SStrategyInfo> info = Made(7, c.type, c.param);
        if (auto* trace = dynamic_cast<TraceParam*>(c.param)) {
            trace->SetMarket(3600, 9);  // a stale peak the new strategy must not keep
            trace->PullbackEnabled = 1 - c.pullback;
        }
        ASSERT_EQ(node_->CreateStrategy(info.get(), &listener_), CMD_RET_SENT);
        const Json::Value request = Last();
        EXPECT_EQ(request[0].asInt(), 4002);
        ASSERT_EQ(request[3].size(), 2u);
        EXPECT_EQ(request[3][0]["uid"].asInt(), 7);
        listener_.syncs.clear();
        Pass(request, std::to_string(++sid));
        SStrategyInfo* cached = node_->GetStrategy(sid);
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->Type, c.type);
        EXPECT_NE(cached->Param.get(), c.param);  // a duplicate, not the caller's record
        if (c.pullback >= 0) {
            auto* trace = dynamic_cast<TraceParam*>(cached->Param.get());
            ASSERT_NE(trace, nullptr);
            EXPECT_EQ(trace->PullbackEnabled, c.pullback);
            EXPECT_EQ(trace->MarketState, 1);
            EXPECT_EQ(trace->PeakPrice, 0);
        }
        EXPECT_EQ(listener_.syncs, (std::vector<std::pair<unsigned long, int>>{{1, 7}}));
        auto* result = listener_.got.back()->As<NewStrategyParam>();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Code, 4002);
        EXPECT_EQ(result->Error, 0);
        EXPECT_EQ(result->UserId, 7);
    }
    EXPECT_EQ(node_->GetStrategies(7).size(), 3u);
}

TEST_F(CommandsTest, RefusedCreateCachesNothingAndUnwritableKindSendsNothing) {
    RefPtr<SStrategyInfo> info = Made(7, ST_STOP_LOSS, StopOn());
    ASSERT_EQ(node_->CreateStrategy(info.get(), &listener_), CMD_RET_SENT);
    Refuse(Last(), "no");
    EXPECT_EQ(node_->CachedCount(), 0u);
    ASSERT_EQ(listener_.got.size(), 1u);
    EXPECT_EQ(listener_.got[0]->Error, 1);
    EXPECT_EQ(listener_.got[0]->Text, "no");

    info->Type = ST_MAINTAIN_MARGIN;  // no writer
    info->Param = new MntnMarginParam;
    const size_t sent = links_.sent.size();
    EXPECT_EQ(node_->CreateStrategy(info.get(), &listener_), CMD_RET_REFUSED);
    EXPECT_EQ(links_.sent.size(), sent);
    ASSERT_EQ(listener_.got.size(), 2u);
    EXPECT_EQ(listener_.got[1]->Error, 1);
    EXPECT_FALSE(listener_.got[1]->Text.empty());
    EXPECT_EQ(manager_->PendingCount(), 0u);
}

TEST_F(CommandsTest, CreateBatchCollectsRefusalAndTimeOutInOneFinalNotice) {
    RefPtr<SStrategyInfo> info = new SStrategyInfo;
    info->Type = ST_UNDERGROUND_ORDER;
    info->Param = OrderAt(34200);
    ASSERT_NE(node_->CreateStrategies({7, 8, 9}, info.get(), &listener_), nullptr);
    const std::vector<Json::Value> requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    Pass(requests[0], "201");
    Refuse(requests[1], "额度不足");
    TimeOut();
    std::vector<NewStrategyParam*> results = Records<NewStrategyParam>();
    ASSERT_FALSE(results.empty());
    NewStrategyParam* last = results.back();
    EXPECT_EQ(last->Error, 2);
    EXPECT_EQ(last->Kind, MultiUserParam::KIND_BATCH_SUMMARY);
    EXPECT_EQ(last->Code, 4002);
    EXPECT_EQ(last->UserErrors, (std::map<int, std::string>{{8, "额度不足"}, {9, "创建策略超时"}}));
    int finals = 0;
    for (NewStrategyParam* r : results) {
        finals += r->Error == 2 ? 1 : 0;
    }
    EXPECT_EQ(finals, 1);
    // Every account's request carried a conditional-order id of its own, and the cached record
    // keeps its own.
    std::set<std::string> ids;
    for (const Json::Value& r : requests) {
        ids.insert(r[3][0]["sid"][1].asString());
    }
    EXPECT_EQ(ids.size(), 3u);
    auto* cached = dynamic_cast<PrefillParam*>(node_->GetStrategy(201)->Param.get());
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->LocalId, requests[0][3][0]["sid"][1].asString());
    EXPECT_TRUE(static_cast<PrefillParam*>(info->Param.get())->LocalId.empty());
}

TEST_F(CommandsTest, ModifyKeepsThePeakOfATrailingStrategyOnly) {
    auto* trace = TraceOn();
    trace->SetMarket(3600, 5);
    trace->PullbackEnabled = 1;
    Cache(15, 7, ST_TRACE_STOP_WIN, trace);
    Cache(16, 7, ST_STOP_LOSS, StopOn());

    RefPtr<SStrategyInfo> change = new SStrategyInfo;
    change->Copy(node_->GetStrategy(15));
    // The changed record's market state differs in every field the cache keeps.
    auto* changed = static_cast<TraceParam*>(change->Param.get());
    changed->FailMarket();
    changed->PullbackEnabled = 0;
    changed->PullbackPoint = 20;
    ASSERT_EQ(node_->UpdateStrategy(change.get(), &listener_), CMD_RET_SENT);
    EXPECT_EQ(Last()[0].asInt(), 4003);
    EXPECT_EQ(Last()[3][0].asInt(), 15);
    Pass(Last());
    auto* now = dynamic_cast<TraceParam*>(node_->GetStrategy(15)->Param.get());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->PullbackPoint, 20);
    EXPECT_EQ(now->PeakPrice, 3600);
    EXPECT_EQ(now->PeakInfo, 5u);
    EXPECT_EQ(now->MarketState, 2);
    EXPECT_EQ(now->PullbackEnabled, 1);

    RefPtr<SStrategyInfo> stop = new SStrategyInfo;
    stop->Copy(node_->GetStrategy(16));
    static_cast<WinLoseParam*>(stop->Param.get())->Value = 3400;
    SStrategyInfo* before = node_->GetStrategy(16);
    ASSERT_EQ(node_->UpdateStrategy(stop.get(), &listener_), CMD_RET_SENT);
    Refuse(Last(), "busy");
    EXPECT_EQ(node_->GetStrategy(16), before);  // a refusal changes nothing
    ASSERT_EQ(node_->UpdateStrategy(stop.get(), &listener_), CMD_RET_SENT);
    Pass(Last());
    EXPECT_NE(node_->GetStrategy(16), before);
    EXPECT_EQ(static_cast<WinLoseParam*>(node_->GetStrategy(16)->Param.get())->Value, 3400);
}

// However a delete ends without success, the strategy may be deleted again.
TEST_F(CommandsTest, DeleteMarkIsClearedByEveryUnsuccessfulEnd) {
    enum class End { kRefused, kTimedOut, kNotSent, kLinkClosed };
    for (End end : {End::kRefused, End::kTimedOut, End::kNotSent, End::kLinkClosed}) {
        SCOPED_TRACE(static_cast<int>(end));
        Cache(15, 7, ST_STOP_LOSS, StopOn());
        listener_.got.clear();
        if (end == End::kNotSent) {
            links_.down[hostLib::CMD_LINK_TRADE] = true;
        }
        const size_t sent = links_.sent.size();
        CDelStrategyNewCmd* batch = node_->DeleteStrategies({15}, &listener_);
        // A batch whose only request the link refused has ended within the call.
        EXPECT_EQ(batch == nullptr, end == End::kNotSent);
        if (end != End::kNotSent) {
            EXPECT_EQ(node_->DeleteStrategies({15}, &listener_), nullptr);  // one under way
        }
        switch (end) {
            case End::kRefused:
                ASSERT_EQ(links_.sent.size(), sent + 1);
                Refuse(Last(), "持仓未平");
                break;
            case End::kTimedOut:
                TimeOut();
                break;
            case End::kNotSent:
                links_.down.clear();
                break;
            case End::kLinkClosed:
                manager_->EndCommandsOfLink(hostLib::CMD_LINK_TRADE, "交易网关");
                break;
        }
        hostLib::CParallelCommunicate::Instance()->SendOut();
        ASSERT_NE(node_->GetStrategy(15), nullptr);
        EXPECT_EQ(node_->GetStrategy(15)->Deleting, 0);
        std::vector<DelStrategyParam*> results = Records<DelStrategyParam>();
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results.back()->Error, 2);
        EXPECT_EQ(results.back()->UserErrors.count(15), 1u);
        if (end == End::kRefused) {
            EXPECT_EQ(results.back()->UserErrors[15], "持仓未平");
        } else if (end == End::kTimedOut) {
            EXPECT_EQ(results.back()->UserErrors[15], "删除超时");
        }
    }
    ASSERT_NE(node_->DeleteStrategies({15}, &listener_), nullptr);
    listener_.syncs.clear();
    Pass(Last());
    EXPECT_EQ(node_->GetStrategy(15), nullptr);
    EXPECT_EQ(listener_.syncs, (std::vector<std::pair<unsigned long, int>>{{1, 0}}));
}

TEST_F(CommandsTest, UserQueryReplacesOnlyThatUsersStrategies) {
    Cache(1, 7, ST_STOP_LOSS, StopOn());
    Cache(2, 7, ST_TIME);
    Cache(3, 8, ST_TIME);
    ASSERT_EQ(node_->QueryStrategies(7, &listener_), CMD_RET_SENT);
    EXPECT_EQ(qvEngine::JsonText::Write(Last()[3]), "[7]");
    Pass(Last(),
         R"([[40,{"uid":7,"usr_def":0,"enable":1,"visible":1,"editable":0,"sid":[0]},[]],
             [41,{"uid":7,"sid":["x"]},"junk"]])");
    std::map<int, SStrategyInfo*> mine = node_->GetStrategies(7);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine.begin()->first, 40);
    EXPECT_EQ(mine[40]->UsrDef, 0);
    EXPECT_EQ(mine[40]->Editable, 0);
    EXPECT_EQ(mine[41]->Type, -1);  // unread rules are cached all the same
    EXPECT_NE(node_->GetStrategy(3), nullptr);
    EXPECT_EQ(node_->GetStrategy(1), nullptr);

    listener_.syncs.clear();
    ASSERT_EQ(node_->QueryStrategies(7, &listener_), CMD_RET_SENT);
    Pass(Last(), "[]");
    EXPECT_TRUE(node_->GetStrategies(7).empty());
    EXPECT_EQ(node_->GetStrategies(8).size(), 1u);
    EXPECT_EQ(listener_.syncs, (std::vector<std::pair<unsigned long, int>>{{1, 7}}));

    ASSERT_EQ(node_->QueryStrategies(8, &listener_), CMD_RET_SENT);
    Refuse(Last(), "no");
    EXPECT_EQ(node_->GetStrategies(8).size(), 1u);
    auto* result = listener_.got.back()->As<QryStrategyParam>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Error, 1);
    EXPECT_EQ(result->UserId, 8);
}

TEST_F(CommandsTest, QueryBatchTimesOutWithItsText) {
    ASSERT_NE(node_->QueryUsersStrategies({7, 8}, &listener_), nullptr);
    ASSERT_EQ(Requests().size(), 2u);
    Pass(Requests()[0], "[]");
    TimeOut();
    std::vector<QryStrategyParam*> results = Records<QryStrategyParam>();
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back()->Error, 2);
    EXPECT_EQ(results.back()->UserErrors, (std::map<int, std::string>{{8, "查询超时"}}));
}

// The special query reads family 1 by its keyword, as the user query does.
TEST_F(CommandsTest, SpecialQueryReadsTheAnsweredStrategyByItsKeyword) {
    struct Case {
        int type;
        StrategyParam* param;
    };
    const Case cases[] = {
        {ST_STOP_WIN, StopOn()}, {ST_TRACE_STOP_WIN, TraceOn()}, {ST_STOP_LOSS, StopOn()}};
    int sid = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RefPtr<SStrategyInfo> info = Made(7, c.type, c.param);
        Json::Value item(Json::arrayValue);
        item.append(++sid);
        item.append(Json::Value());
        item.append(Json::Value());
        std::string why;
        ASSERT_EQ(EncodeStrategy(EStrategyRequest::kCreate, *info, item[1], item[2], why),
                  EEncodeStrategy::kOk);
        Cache(sid, 7, ST_TIME);  // replaced by the answer
        ASSERT_EQ(node_->QuerySpcStrategies(7, &listener_), CMD_RET_SENT);
        EXPECT_EQ(Last()[0].asInt(), 4014);
        Pass(Last(), qvEngine::JsonText::Write(item));
        SStrategyInfo* cached = node_->GetStrategy(sid);
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->Type, c.type);
        EXPECT_NE(cached->Param.get(), nullptr);
    }
}

TEST_F(CommandsTest, PeakQueryAsksItemsInTurnAndReadsA64BitPrice) {
    Cache(15, 7, ST_TRACE_STOP_WIN, TraceOn());
    Cache(16, 7, ST_TRACE_STOP_WIN, TraceOn("L9"));
    Cache(17, 7, ST_STOP_LOSS, StopOn());
    std::list<STracePeakQuery> items;
    for (int sid : {15, 16, 17}) {
        STracePeakQuery item;
        item.Sid = sid;
        item.Uid = 7;
        item.Pos = SPos("rb2410", TD_BUY, 0, AIM_SPECULATION);
        item.LocalId = sid == 16 ? "L9" : "";
        items.push_back(item);
    }
    ASSERT_EQ(node_->QueryTraceMarket(items, &listener_), CMD_RET_SENT);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(qvEngine::JsonText::Write(Last()[3]), R"([7,"rb2410",1,1,2])");
    Pass(Last(), "[8589934592,77]");
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(qvEngine::JsonText::Write(Last()[3]), R"([7,"rb2410",1,1,2,"L9"])");
    Refuse(Last(), "no");
    ASSERT_EQ(Requests().size(), 3u);
    Pass(Last(), "[1,1]");  // not a trailing strategy: nothing changes
    EXPECT_EQ(Requests().size(), 3u);
    EXPECT_EQ(manager_->PendingCount(), 0u);
    auto* first = static_cast<TraceParam*>(node_->GetStrategy(15)->Param.get());
    EXPECT_EQ(first->PeakPrice, int64_t{8589934592});
    EXPECT_EQ(first->PeakInfo, 77u);
    EXPECT_EQ(first->MarketState, 2);
    EXPECT_EQ(static_cast<TraceParam*>(node_->GetStrategy(16)->Param.get())->MarketState, 3);
    EXPECT_TRUE(listener_.got.empty());
}

TEST_F(CommandsTest, AlertsAreSetQueriedAndDeletedOneRequestAtATime) {
    SStrategyAlert alert{15, 7, int64_t{1} << 40, "气泡", "a.wav"};
    ASSERT_EQ(node_->SetStrategyAlert(alert, &listener_), CMD_RET_SENT);
    EXPECT_EQ(
        qvEngine::JsonText::Write(Last()[3]),
        R"([{"bubble_text":"气泡","delta":1099511627776,"sound_file":"a.wav","strategy_id":15,"uid":7}])");
    Pass(Last());
    ASSERT_EQ(node_->GetStrategyAlerts().count(15), 1u);
    EXPECT_EQ(node_->GetStrategyAlerts()[15].Delta, int64_t{1} << 40);
    EXPECT_EQ(listener_.syncs.back(), (std::pair<unsigned long, int>{0x20000, 7}));

    ASSERT_EQ(node_->QueryStrategyAlerts({16, 17}, &listener_), CMD_RET_SENT);
    Pass(Last(), R"({"strategy_id":16,"uid":8,"delta":4294967296,"bubble_text":"b",
                    "sound_file":"s"})");
    Refuse(Last(), "没有预警");
    EXPECT_EQ(node_->GetStrategyAlerts()[16].Delta, int64_t{4294967296});
    EXPECT_EQ(node_->GetStrategyAlerts()[16].Uid, 8);
    EXPECT_EQ(node_->GetStrategyAlerts().count(17), 0u);

    listener_.got.clear();
    listener_.syncs.clear();
    const size_t before = links_.sent.size();
    ASSERT_EQ(node_->DelStrategyAlerts({15, 16}, &listener_), CMD_RET_SENT);
    EXPECT_EQ(links_.sent.size(), before + 1);  // the second waits for the first answer
    Pass(Last(), "15");
    EXPECT_EQ(links_.sent.size(), before + 2);
    EXPECT_EQ(Last()[3][0].asInt(), 16);
    Refuse(Last(), "忙");
    EXPECT_EQ(node_->GetStrategyAlerts().count(15), 0u);
    EXPECT_EQ(node_->GetStrategyAlerts().count(16), 1u);
    ASSERT_EQ(listener_.got.size(), 1u);
    auto* result = listener_.got[0]->As<StrategyAlertParam>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Code, 4011);
    ASSERT_EQ(result->AlertErrors.size(), 1u);
    EXPECT_EQ(result->AlertErrors[0].StrategyId, 16);
    EXPECT_EQ(result->AlertErrors[0].Text, "忙");
    EXPECT_EQ(listener_.syncs, (std::vector<std::pair<unsigned long, int>>{{0x20000, 0}}));
}

}  // namespace
}  // namespace strategy::test
