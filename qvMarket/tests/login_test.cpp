// The market log-in: the 5014 request, its answers (passed, refused, any other status, no answer),
// the grouped reference queries it starts and how their answers fill or keep the stores.
#include <gtest/gtest.h>

#include "LinkNetwork.h"
#include "MarketFixture.h"
#include "MarketInitial.h"
#include "MarketResults.h"
#include "hostLib/CodingConv.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/json/JsonText.h"

namespace market::test {
namespace {

using hostLib::CMD_LINK_AUTH;
using hostLib::CMD_LINK_MARKET_AUTH;
using hostLib::CMD_LINK_TRADE;

class LoginTest : public MarketFixture {
protected:
    MarketNetwork* MakeNetwork() override { return net_ = new LinkNetwork; }
    void SetUp() override {
        MarketFixture::SetUp();
        // Both market servers of the log-in answer their speed test; the market link takes all.
        net_->scripts[7101] = {0, true, 5, 0};
        net_->scripts[7102] = {0, true, 9, 0};
        hostLib::SetLinkSender(hostLib::CMD_LINK_MARKET, [this](const char* data, int length, int) {
            if (net_->market_state == LINKSTATE_CLOSED) {
                return 0;
            }
            sent_[hostLib::CMD_LINK_MARKET].emplace_back(data, static_cast<size_t>(length));
            return 1;
        });
    }
    // Logs in and answers 5014 with R; returns the loading observer's notices.
    void LogInAnswering(const std::string& r) {
        SetMarketEntry("10.0.0.1", 7001, "10.0.0.2", 7002);
        ASSERT_EQ(node_->LoginMarketServer(&loading_), 1);
        const Json::Value request = SentCode(CMD_LINK_MARKET_AUTH, 5014);
        ASSERT_TRUE(request.isArray());
        Answer(CMD_LINK_MARKET_AUTH, request, r);
    }
    // Answers every reference query sent on the trade link with the R of its code.
    void AnswerReferenceQueries(const std::map<int, std::string>& answers) {
        for (const auto& [code, r] : answers) {
            const Json::Value request = SentCode(CMD_LINK_TRADE, code);
            ASSERT_TRUE(request.isArray()) << code;
            Answer(CMD_LINK_TRADE, request, r);
        }
    }

    // Answers the subscribed-instrument list of the log-in (sent on the market link) with R.
    void AnswerSubscribedList(const std::string& r) {
        const std::vector<Json::Value> sent = Sent(hostLib::CMD_LINK_MARKET);
        ASSERT_EQ(sent.size(), 1u);
        const std::string wire = hostLib::CCodingConv::UTF8ToGBK(
            "[" + qvEngine::JsonText::Write(sent[0][0]) + "," + r + "]");
        hostLib::CommandMgr::Instance()->Dispatch(hostLib::FEEDBACK_MARKET, wire.data(),
                                                  static_cast<int>(wire.size()));
    }

    LoadingRecorder loading_;
    LinkNetwork* net_ = nullptr;
};

constexpr const char kVarieties[] =
    R"([10000,[{"id":1,"code":"RB","exchange_id":"SHFE","price_tick":1,"volume_multiple":10,)"
    R"("dec_in_price":0,"currency":"CNY","product_class":1},)"
    R"({"id":2,"name":"cl","exchange_id":"NYMEX","price_tick":1,"volume_multiple":1000,"dec_in_price":2}]])";
constexpr const char kZones[] =
    R"([10000,[{"id":"SHFE","timezone":"GMT+8","name":"上期所","calendar_id":1},)"
    R"({"id":"NYMEX","timezone":"GMT-5","name":"NYMEX","calendar_id":2}]])";
// 2024-03-05 00:00 UTC and 2024-03-06 00:00 UTC.
constexpr const char kDays[] = R"([10000,[{"instrument_id":"rb2410","trading_day":1709596800},)"
                               R"({"instrument_id":"cl2405","trading_day":1709683200}]])";
// Day session 09:00-10:15, 10:30-11:30, night session 21:00 (the evening before)-23:00, close
// 15:00.
constexpr const char kSignals[] =
    R"([10000,[["rb",[[-10800,0],[-3600,1],[32400,0],[36900,1],[37800,0],[41400,1],[54000,3]]]]])";

TEST_F(LoginTest, RequestCarriesTheTerminalFactsBrokerTokenAndLine) {
    network_->info.MacAddress = "00-11-22-33-44-55";
    network_->info.DiskSerial = "DISK1";
    network_->info.LocalIP = "192.168.1.2";
    network_->info.PublicIP = "1.2.3.4";
    base_->GetClientLoginInfo()->Line = 1;
    SetMarketEntry("10.0.0.1", 7001, "10.0.0.2", 7002);
    ASSERT_EQ(node_->LoginMarketServer(&loading_), 1);
    ASSERT_EQ(network_->auth_connects.size(), 1u);
    EXPECT_EQ(network_->auth_connects[0], std::make_pair(std::string("10.0.0.2"), 7002));
    EXPECT_NE(network_->auth_callbacks.OnData, nullptr);
    const Json::Value request = SentCode(CMD_LINK_MARKET_AUTH, 5014);
    ASSERT_EQ(request.size(), 4u);
    EXPECT_TRUE(request[1].isString());
    EXPECT_EQ(qvEngine::JsonText::Write(request[2]),
              R"(["","00-11-22-33-44-55","DISK1","192.168.1.2","1.2.3.4"])");
    EXPECT_EQ(qvEngine::JsonText::Write(request[3]),
              std::string(R"(["TRVK",")") + kTestToken + R"(","ctc"])");

    base_->GetClientLoginInfo()->Line = 0;
    ASSERT_EQ(node_->LoginMarketServer(&loading_), 1);
    EXPECT_EQ(network_->auth_connects.back(), std::make_pair(std::string("10.0.0.1"), 7001));
    EXPECT_EQ(Sent(CMD_LINK_MARKET_AUTH).back()[3][2].asString(), "cnc");
}

TEST_F(LoginTest, NoMarketEntryOrNoConnectionSendsNothing) {
    EXPECT_EQ(node_->LoginMarketServer(&loading_), 2);
    SetMarketEntry("10.0.0.1", 7001, "10.0.0.2", 7002);
    network_->refuse_connect = true;
    EXPECT_EQ(node_->LoginMarketServer(&loading_), 2);
    EXPECT_TRUE(Sent(CMD_LINK_MARKET_AUTH).empty());
    EXPECT_TRUE(loading_.got.empty());
}

TEST_F(LoginTest, PassedLogInFillsServerListsAndLoadsReferenceData) {
    network_->list.Market.insert({"9.9.9.9", 1});  // from an earlier log-in: replaced
    LogInAnswering(R"([10000,[["127.0.0.1:7101","127.0.0.2:7102","bad"],"127.0.0.3:7103"]])");
    EXPECT_EQ(network_->list.Market,
              (std::set<SServerAddr>{{"127.0.0.1", 7101}, {"127.0.0.2", 7102}}));
    EXPECT_EQ(network_->list.MarketDown, (std::set<SServerAddr>{{"127.0.0.3", 7103}}));
    EXPECT_FALSE(network_->auth_open);  // the market-authentication link is closed

    AnswerReferenceQueries({{7008, kVarieties}, {7033, kZones}, {7311, kDays}, {7032, kSignals}});
    AnswerSubscribedList(R"([10000,[{"code":"rb2410","id":1}]])");
    ASSERT_FALSE(loading_.got.empty());
    EXPECT_EQ(loading_.got.back().finished, 1);
    EXPECT_EQ(loading_.got.back().percent, 100);
    EXPECT_EQ(loading_.got.back().text, "加载完成");

    // The getters answer from what the servers sent.
    EXPECT_EQ(node_->GetVarieties().size(), 2u);
    EXPECT_EQ(node_->GetExchangeUnit("rb"), 10);
    EXPECT_EQ(node_->GetPriceDotCount("CL"), 2);
    EXPECT_EQ(node_->GetTimeZoneOffset("rb"), -28800);
    EXPECT_EQ(node_->GetTimeZoneOffset("cl"), 18000);
    EXPECT_EQ(node_->GetTradingDay("rb2410"), 20240305u);
    EXPECT_EQ(node_->GetTradingDay("cl2405"), 20240306u);
    std::vector<qvEngine::SSigTime> signals;
    node_->GetTradingSigs("rb", signals);
    EXPECT_EQ(signals.size(), 7u);
}

// A step of the reference loading that fails is told, and the log-in never hears "加载完成".
TEST_F(LoginTest, AFailedLoadingStepHoldsBackTheCompletion) {
    struct Case {
        const char* what;
        int failing;        // the reference query answered with an error; 0: none
        bool subscribedOk;  // the subscribed-instrument list answered
        const char* told;   // the failure text the loading observer hears
    };
    const Case cases[] = {
        {"varieties refused", 7008, true, "行情数据加载失败:品种查询失败"},
        {"signals refused", 7032, true, "行情数据加载失败:品种查询失败"},
        {"subscribed list refused", 0, false, "获取已订阅合约列表失败:订阅查询失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        sent_.clear();
        loading_.got.clear();
        SetUp();
        LogInAnswering(R"([10000,[["127.0.0.1:7101","127.0.0.2:7102"],"127.0.0.3:7103"]])");
        std::map<int, std::string> answers = {
            {7008, kVarieties}, {7033, kZones}, {7311, kDays}, {7032, kSignals}};
        if (c.failing != 0) {
            answers[c.failing] = R"([10001,"品种查询失败"])";
        }
        AnswerReferenceQueries(answers);
        AnswerSubscribedList(c.subscribedOk ? R"([10000,[{"code":"rb2410","id":1}]])"
                                            : R"([10001,"订阅查询失败"])");
        ASSERT_FALSE(loading_.got.empty());
        bool told = false;
        std::string texts;
        for (const qvEngine::SLoadingInfo& info : loading_.got) {
            told = told || info.text == c.told;
            texts += info.text + "|";
            EXPECT_EQ(info.finished, 0) << info.text;
        }
        EXPECT_TRUE(told) << texts;
    }
}

// Market servers that accept and never answer: none is chosen, the subscribed list is not sent and
// the log-in hears the failure at once, never the completion.
TEST_F(LoginTest, SilentMarketServersFailTheLogInWithoutCompleting) {
    net_->scripts[7101] = {0, true, 5};
    net_->scripts[7102] = {0, true, 9};
    LogInAnswering(R"([10000,[["127.0.0.1:7101","127.0.0.2:7102"],"127.0.0.3:7103"]])");
    AnswerReferenceQueries({{7008, kVarieties}, {7033, kZones}, {7311, kDays}, {7032, kSignals}});
    EXPECT_TRUE(Sent(hostLib::CMD_LINK_MARKET).empty());
    EXPECT_TRUE(net_->market_connects.empty());
    ASSERT_FALSE(loading_.got.empty());
    bool told = false;
    for (const qvEngine::SLoadingInfo& info : loading_.got) {
        told = told || info.text == std::string(kSubscribedListFailed) + kMarketLinkDown;
        EXPECT_EQ(info.finished, 0) << info.text;
    }
    EXPECT_TRUE(told);
}

TEST_F(LoginTest, AnyStatusButSuccessIsARefusal) {
    struct Case {
        const char* r;
        const char* text;
    };
    const Case cases[] = {
        {R"([10001,"账户无行情权限"])", "登录行情认证失败:账户无行情权限"},
        {R"([10099,"维护中"])", "登录行情认证失败:维护中"},
        {R"([])", "登录行情认证失败:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        sent_.clear();
        loading_.got.clear();
        network_->list.Market.insert({"9.9.9.9", 1});
        LogInAnswering(c.r);
        ASSERT_EQ(loading_.got.size(), 1u);
        EXPECT_EQ(loading_.got[0].text, c.text);
        EXPECT_EQ(loading_.got[0].finished, 0);
        EXPECT_TRUE(Sent(CMD_LINK_TRADE).empty());  // the log-in goes no further
        EXPECT_TRUE(network_->list.Market.empty());
        EXPECT_FALSE(network_->auth_open);
    }
}

TEST_F(LoginTest, NoAnswerIsARefusalTheLoadingObserverHears) {
    hostLib::CommandMgr::Instance()->SetTimeout(1);
    SetMarketEntry("10.0.0.1", 7001, "10.0.0.2", 7002);
    ASSERT_EQ(node_->LoginMarketServer(&loading_), 1);
    ASSERT_TRUE(qvEngine::MainLoop().RunUntil([&] { return !loading_.got.empty(); },
                                              std::chrono::milliseconds(2000)));
    EXPECT_EQ(loading_.got[0].text, "登录行情认证失败:请求超时");
}

TEST_F(LoginTest, SecondLogInReusesTheLogInObjectWithTheNewObserver) {
    SetMarketEntry("10.0.0.1", 7001, "10.0.0.2", 7002);
    node_->LoginMarketServer(&loading_);
    market::MarketInitial* first = node_->Initial();
    LoadingRecorder second;
    node_->LoginMarketServer(&second);
    EXPECT_EQ(node_->Initial(), first);
    EXPECT_EQ(first->LoadingObserver(), &second);
    Answer(CMD_LINK_MARKET_AUTH, Sent(CMD_LINK_MARKET_AUTH).back(), R"([10001,"x"])");
    EXPECT_TRUE(loading_.got.empty());
    EXPECT_EQ(second.got.size(), 1u);
}

TEST_F(LoginTest, FailedReferenceAnswersKeepTheStores) {
    LogInAnswering(R"([10000,[["127.0.0.1:7101"],""]])");
    EXPECT_TRUE(network_->list.MarketDown.empty());
    AnswerReferenceQueries({{7008, kVarieties}, {7033, kZones}, {7311, kDays}, {7032, kSignals}});
    // Each failed or unreadable answer leaves its store as it was.
    ASSERT_EQ(node_->QueryVarieties(nullptr), 1);
    Answer(CMD_LINK_TRADE, Sent(CMD_LINK_TRADE).back(), R"([10001,"品种查询失败"])");
    ASSERT_EQ(node_->QueryExchangeTimezones(nullptr), 1);
    Answer(CMD_LINK_TRADE, Sent(CMD_LINK_TRADE).back(), R"([10000,"not a list"])");
    EXPECT_EQ(node_->GetVarieties().size(), 2u);
    EXPECT_EQ(node_->GetExchangeTimezones().size(), 2u);
    EXPECT_EQ(node_->GetExchangeUnit("rb"), 10);
}

TEST_F(LoginTest, FailedInstrumentListKeepsTheInstruments) {
    class Feedback : public qvEngine::IBasicFeedbackObserver {
    public:
        void Update(qvEngine::SBasicFeedback& f) override { got.push_back(f); }
        std::vector<qvEngine::SBasicFeedback> got;
    } feedback;
    ASSERT_EQ(node_->QueryInstruments(&feedback), 1);
    const Json::Value first = SentCode(CMD_LINK_AUTH, 1005);
    Answer(CMD_LINK_AUTH, first,
           R"([10000,[{"code":"rb2410","id":7,"price_tick":1,"volume_multiple":10,)"
           R"("exchange_id":"SHFE","product_code":"RB"}]])");
    ASSERT_EQ(feedback.got.size(), 1u);
    EXPECT_EQ(feedback.got[0].code, 1005);
    EXPECT_EQ(feedback.got[0].result, 0);
    EXPECT_EQ(node_->GetInstrumentId("rb2410"), 7);

    for (const char* r : {R"([10001,"合约查询失败"])", R"([10000,{"code":"x"}])"}) {
        SCOPED_TRACE(r);
        sent_.clear();
        ASSERT_EQ(node_->QueryInstruments(&feedback), 1);
        Answer(CMD_LINK_AUTH, SentCode(CMD_LINK_AUTH, 1005), r);
        EXPECT_EQ(feedback.got.back().result, 1);
        EXPECT_EQ(node_->GetInstruments().size(), 1u);
        EXPECT_EQ(node_->GetExchangeUnit("rb2410"), 10);
        EXPECT_EQ(node_->GetMinPriceUnit("rb2410"), 1);
    }
    EXPECT_EQ(feedback.got[1].text, "合约查询失败");
}

TEST_F(LoginTest, TradingDayPushSetsTheNamedInstrumentsOnly) {
    LogInAnswering(R"([10000,[[],""]])");
    AnswerReferenceQueries({{7311, kDays}});
    const std::string push = R"([10002,[7036,[["rb2410","ag2406"],1709769600]]])";
    const std::string wire = hostLib::CCodingConv::UTF8ToGBK(push);
    hostLib::CommandMgr::Instance()->Dispatch(hostLib::FEEDBACK_CMD, wire.data(),
                                              static_cast<int>(wire.size()));
    EXPECT_EQ(node_->GetTradingDay("rb2410"), 20240307u);
    EXPECT_EQ(node_->GetTradingDay("ag2406"), 20240307u);
    EXPECT_EQ(node_->GetTradingDay("cl2405"), 20240306u);
}

// A stop and a new start of the nodes: the client-base node deletes the command manager and makes
// a new one, with which the market node registers its push processor again.
TEST_F(LoginTest, TradingDayPushReachesTheNodeAfterTheNodesStartAgain) {
    core_->ReleaseNodes();
    core_->InitNodes();
    core_->InitNodes();  // a second start without a stop registers once
    LogInAnswering(R"([10000,[[],""]])");
    AnswerReferenceQueries({{7311, kDays}});
    const std::string push = R"([10002,[7036,[["rb2410"],1709769600]]])";
    const std::string wire = hostLib::CCodingConv::UTF8ToGBK(push);
    hostLib::CommandMgr::Instance()->Dispatch(hostLib::FEEDBACK_CMD, wire.data(),
                                              static_cast<int>(wire.size()));
    EXPECT_EQ(node_->GetTradingDay("rb2410"), 20240307u);
}

}  // namespace
}  // namespace market::test
