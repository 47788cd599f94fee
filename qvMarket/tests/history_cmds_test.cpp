// The bar-history commands through the node: requests on the download link, pages merged into the
// series, observer-only queries, and the ends without a last page (link closed, page cap,
// time-out) that leave the series whole and the command withdrawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "LinkNetwork.h"
#include "MarketFixture.h"
#include "MarketResults.h"
#include "history/KLineHistoryCmds.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/LocalDB.h"
#include "links/MarketDownLink.h"
#include "qvEngine/json/JsonText.h"

namespace market::test {
namespace {

constexpr unsigned kDown = hostLib::CMD_LINK_MARKET_DOWN;

// A query's own observer that also carries a key, so that it reads the failure flag.
class KdataRecorder : public qvEngine::IKdataObserver, public qvEngine::IKdataNotifyObserver {
public:
    void Update(std::vector<qvEngine::RefPtr<SKLineData>>& bars, int code) override {
        calls.push_back({bars.size(), code});
        failed.push_back(Failed);
    }
    void Update(std::vector<qvEngine::RefPtr<SKLineData>>&, SKLineResult&) override {}
    using qvEngine::IKdataObserver::Update;
    std::vector<std::pair<size_t, int>> calls;
    std::vector<int> failed;
};

// A page of day bars of rb2410 for the given trading days ("2024-03-04" ...).
std::string DayPage(std::initializer_list<const char*> days, int64_t high = 3020) {
    std::string items;
    for (const char* day : days) {
        items += std::string(items.empty() ? "" : ",") + R"({"seq":1,"trading_day":")" + day +
                 R"(","kline":["rb2410",3000,3010,)" + std::to_string(high) + ",2990,3005,4]}";
    }
    return "[10003,[" + items + "]]";
}

class HistoryCmdsTest : public MarketFixture {
protected:
    MarketNetwork* MakeNetwork() override { return net_ = new LinkNetwork; }

    void SetUp() override {
        MarketFixture::SetUp();
        net_->list.MarketDown = {{"10.0.0.9", 8001}};
        net_->GetMandatoryInfo()->SessionId = 77;
        net_->GetMandatoryInfo()->InvestorId = 1001;
        net_->GetMandatoryInfo()->SessionKey = "k";
        qvEngine::RefPtr<SInstrument> in = new SInstrument;
        in->code = "rb2410";
        in->product_code = "rb";
        in->ctp_end_deliv_date = "20241015";
        in->Multiple = 10;
        in->dec_in_price = 0;
        node_->ReplaceInstruments(false, {{"rb2410", in}});
        node_->ReplaceInstruments(true, {{"rb2410", in}});
        node_->CreateKLineDatas();
    }

    IKLineData* Series() { return node_->GetKLineData({0, "rb2410"}); }
    // The high of the series' bar of a trading day; -1 when it has none.
    int64_t DayHigh(uint32_t day) {
        IKLineData* s = Series();
        for (uint32_t i = s->GetDayFirst(); i != 0 && i <= s->GetDayLast(); ++i) {
            if (SKLineBar* bar = s->GetDayBar(i); bar != nullptr && bar->TradingDay == day) {
                return bar->High;
            }
        }
        return -1;
    }
    Json::Value LastSent() {
        const std::vector<Json::Value> sent = Sent(kDown);
        return sent.empty() ? Json::Value() : sent.back();
    }
    // Closes the download link the way the network node reports it.
    void CloseDownLink() {
        net_->down_state = LINKSTATE_CLOSED;
        if (net_->down_callbacks.OnClosed) {
            net_->down_callbacks.OnClosed(10054);
        }
        hostLib::ReportLinkClosed(kDown, "行情下载服务器");
    }

    LinkNetwork* net_ = nullptr;
};

TEST_F(HistoryCmdsTest, RequestsByKindAndMode) {
    struct Case {
        const char* name;
        std::function<int()> send;
        int code;
        const char* body;  // element 3 as compact text
    };
    SMinKLineRange range{20240304, 20240305, 0};
    SMinKLineRange oneDay{20240304, 20240304, 4};
    SMinKLineRange contDay{20240304, 0, 3};
    // clang-format off
    const Case cases[] = {
        {"all days", [&] { return node_->QueryAllDayKLine({0, "rb2410"}); }, 505,
         R"(["rb2410",{"end_date":99991231,"start_date":19700101}])"},
        {"minute range", [&] { return node_->QueryMinKLineByRange({0, "rb2410"}, &range); }, 504,
         R"(["rb2410",{"end_date":20240305,"start_date":20240304}])"},
        {"mode 4 as one day", [&] { return node_->QueryMinKLineByRange({0, "rb2410"}, &oneDay); },
         504, R"(["rb2410",{"start_date":20240304}])"},
        {"continuous day", [&] { return node_->QueryAllDayKLine({1, "rb2410"}); }, 50011,
         R"(["rb2410",{"end_date":99991231,"start_date":19700101}])"},
        {"continuous minute",
         [&] { return node_->QueryMinKLineByRange({1, "rb2410"}, &contDay); }, 50005,
         R"(["rb2410","2024-03-04"])"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(c.send(), CMD_RET_SENT) << c.name;
        const Json::Value request = LastSent();
        EXPECT_EQ(request[0].asInt(), c.code) << c.name;
        EXPECT_EQ(qvEngine::JsonText::Write(request[3]), c.body) << c.name;
    }
    // 505 and 504 carry the session facts with the machine's marks; never a password.
    const Json::Value header = Sent(kDown)[0][2];
    ASSERT_TRUE(header.isArray());
    ASSERT_EQ(header.size(), 5u);
    EXPECT_EQ(header[0].asInt(), 77);
    EXPECT_EQ(header[1].asInt(), 1001);
    EXPECT_EQ(header[2].asString(), "k");
    EXPECT_EQ(node_->QueryAllDayKLine({2, "rb2410"}), CMD_RET_REFUSED);
    net_->list.MarketDown.clear();
    EXPECT_EQ(node_->QueryAllDayKLine({0, "rb2410"}), CMD_RET_REFUSED);
}

TEST_F(HistoryCmdsTest, PagesAreMergedIntoTheSeriesAtTheEnd) {
    ASSERT_EQ(node_->QueryAllDayKLine({0, "rb2410"}), CMD_RET_SENT);
    const Json::Value request = LastSent();
    Answer(kDown, request, DayPage({"2024-03-04", "2024-03-05"}));
    Answer(kDown, request, DayPage({"2024-03-06"}));
    EXPECT_EQ(Series()->GetFirstDay(), 0u);  // nothing before the last page
    Answer(kDown, request, "[10004,\"\"]");
    for (uint32_t day : {20240304u, 20240305u, 20240306u}) {
        EXPECT_EQ(DayHigh(day), 3020) << day;
    }
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
    // A subscribed instrument without a pre-settlement price took the average of the last day.
    EXPECT_EQ(node_->GetSubscribedInstruments()["rb2410"]->PreSettlementPrice, 3005);
}

// The 505 end fills a subscribed instrument's missing pre-settlement price with the average of
// the latest bar before the trading day: a previous day's bar, never today's nor a later one.
TEST_F(HistoryCmdsTest, DayQueryFillsTheMissingPreSettlementFromThePreviousDay) {
    struct Bar {
        const char* day;
        int avg;
    };
    struct Case {
        const char* what;
        int64_t tradingDay;  // seconds of the node's trading day of rb2410; 0: none known
        int64_t held;        // pre-settlement price before the query
        std::vector<Bar> bars;
        int64_t want;
    };
    const int64_t mar6 = 1709683200;  // 2024-03-06 00:00 UTC
    const Case cases[] = {
        {"the day before today",
         mar6,
         0,
         {{"2024-03-04", 3001}, {"2024-03-06", 3003}, {"2024-03-05", 3002}, {"2024-03-07", 3004}},
         3002},
        {"no trading day: the latest of all",
         0,
         0,
         {{"2024-03-04", 3001}, {"2024-03-07", 3004}, {"2024-03-05", 3002}},
         3004},
        {"equal days: the first", mar6, 0, {{"2024-03-05", 3002}, {"2024-03-05", 3009}}, 3002},
        {"only today and later: none", mar6, 0, {{"2024-03-06", 3003}, {"2024-03-08", 3005}}, 0},
        {"a price held: kept", mar6, 2999, {{"2024-03-05", 3002}}, 2999},
        {"a negative price: filled", mar6, -1, {{"2024-03-05", 3002}}, 3002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TradingdayParam days;
        days.Code = CMD_TRADING_DAYS;
        if (c.tradingDay != 0) {
            days.Days["rb2410"] = c.tradingDay;
        }
        node_->Update(&days);
        node_->GetSubscribedInstruments()["rb2410"]->PreSettlementPrice = c.held;
        ASSERT_EQ(node_->QueryAllDayKLine({0, "rb2410"}), CMD_RET_SENT);
        std::string items;
        for (const Bar& bar : c.bars) {
            items += std::string(items.empty() ? "" : ",") + R"({"seq":1,"trading_day":")" +
                     bar.day + R"(","kline":["rb2410",3000,3010,3020,2990,)" +
                     std::to_string(bar.avg) + ",4]}";
        }
        const Json::Value request = LastSent();
        Answer(kDown, request, "[10003,[" + items + "]]");
        Answer(kDown, request, "[0]");
        EXPECT_EQ(node_->GetSubscribedInstruments()["rb2410"]->PreSettlementPrice, c.want);
    }
}

TEST_F(HistoryCmdsTest, ObserverOnlyQueriesLeaveTheSeriesAlone) {
    KdataRecorder observer;
    node_->QueryDayKLine({0, "rb2410"}, 20240304, 20240306, &observer);
    const Json::Value request = LastSent();
    Answer(kDown, request, DayPage({"2024-03-04"}));
    Answer(kDown, request, "[0]");
    ASSERT_EQ(observer.calls.size(), 1u);
    EXPECT_EQ(observer.calls[0], std::make_pair(size_t{1}, 505));
    EXPECT_EQ(observer.failed, std::vector<int>{0});
    EXPECT_EQ(Series()->GetFirstDay(), 0u);
}

TEST_F(HistoryCmdsTest, EndsWithoutTheLastPageKeepWhatCameAndWithdrawTheCommand) {
    enum EEnd { kLinkClosed, kTimeout, kPageCap, kIdlePages };
    const std::pair<const char*, EEnd> cases[] = {{"link closed mid-page", kLinkClosed},
                                                  {"time-out", kTimeout},
                                                  {"page cap", kPageCap},
                                                  {"pages without bars", kIdlePages}};
    int index = 0;
    for (const auto& [name, how] : cases) {
        ++index;
        KdataRecorder observer;
        if (how == kTimeout) {
            hostLib::CommandMgr::Instance()->SetTimeout(1);
        }
        qvEngine::RefPtr<CQryDayDataCmd> cmd =
            new CQryDayDataCmd({0, "rb2410"}, 20240304, 99991231);
        cmd->SetMaxBars(3);
        ASSERT_EQ(Send(cmd.get(), &observer), CMD_RET_SENT) << name;
        ASSERT_TRUE(node_->MarketDown().HasUser(*cmd)) << name;
        const Json::Value request = LastSent();
        Answer(kDown, request, DayPage({"2024-03-04"}, 4000 + index));
        switch (how) {
            case kLinkClosed:
                CloseDownLink();
                break;
            case kTimeout: {
                hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance();
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                manager->CheckTimeouts();
                manager->SetTimeout(hostLib::CommandMgr::kDefaultTimeoutMs);
                break;
            }
            case kPageCap:
                Answer(kDown, request, DayPage({"2024-03-05", "2024-03-06", "2024-03-07"}));
                break;
            case kIdlePages:
                // Each page restarts the time-out: empty ones alone would hold the query forever.
                for (unsigned k = 1; k < CKLineHistoryCmd::kMaxIdlePages; ++k) {
                    Answer(kDown, request, "[10003,[]]");
                }
                EXPECT_FALSE(cmd->Ended()) << name;
                Answer(kDown, request, "[10003,[]]");
                break;
        }
        EXPECT_TRUE(cmd->Ended()) << name;
        EXPECT_FALSE(hostLib::CommandMgr::Instance()->IsPending(cmd->GetId())) << name;
        EXPECT_FALSE(node_->MarketDown().HasUser(*cmd)) << name;
        // The caller hears the bars that came, once, as failed.
        const size_t came = how == kPageCap ? 3 : 1;  // up to the cap
        EXPECT_EQ(observer.calls, (std::vector<std::pair<size_t, int>>{{came, 505}})) << name;
        EXPECT_EQ(observer.failed, std::vector<int>{1}) << name;
        // The bars that came reached the series; the series is whole.
        EXPECT_EQ(DayHigh(20240304), 4000 + index) << name;
        // A late last page changes nothing.
        Answer(kDown, request, "[0]");
        EXPECT_EQ(observer.calls.size(), 1u) << name;
        net_->down_state = LINKSTATE_CLOSED;
    }
}

TEST_F(HistoryCmdsTest, MinutePagesReadFromTheTextOrParsedEndAlike) {
    // The same minute pages in the plain shape (read from the text) and with a member more in each
    // item (parsed): the query ends with the same bars either way, unreadable items left out.
    auto pages = [](const char* more) {
        std::vector<std::string> out;
        for (int page = 0; page < 2; ++page) {
            std::string items;
            for (int i = 0; i < 3; ++i) {
                const int seq = 540 + page * 3 + i;
                items += std::string(i == 0 ? "" : ",") + "{" + more +
                         "\"sequence\":" + std::to_string(seq) + ",\"trading_day\":\"" +
                         (seq == 541 ? "2024-13-04" : "2024-03-04") +
                         "\",\"kline\":[\"rb2410\",3000,3010,3020,2990,3005," +
                         std::to_string(seq) + "]}";
            }
            out.push_back("[10003,[" + items + "]]");
        }
        return out;
    };
    std::vector<BarList> results;
    for (const char* more : {"", "\"x\":0,"}) {
        KdataRecorder observer;
        qvEngine::RefPtr<CQryMinDataCmd> cmd =
            new CQryMinDataCmd({0, "rb2410"}, 20240304, 20240304, 3);
        cmd->SetObserverOnly(true);
        ASSERT_EQ(Send(cmd.get(), &observer), CMD_RET_SENT);
        const Json::Value request = LastSent();
        for (const std::string& page : pages(more)) {
            Answer(kDown, request, page);
        }
        Answer(kDown, request, "[10000,\"\"]");
        ASSERT_TRUE(cmd->Ended()) << more;
        ASSERT_EQ(observer.calls.size(), 1u) << more;
        results.push_back(cmd->Bars());
    }
    ASSERT_EQ(results[0].size(), 5u);
    ASSERT_EQ(results[1].size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const SKLineData& a = *results[0][i];
        const SKLineData& b = *results[1][i];
        EXPECT_EQ(a.Time, b.Time) << i;
        EXPECT_EQ(a.Volume, b.Volume) << i;
        EXPECT_EQ(a.Code, b.Code) << i;
        EXPECT_EQ(a.TradingDay, b.TradingDay) << i;
    }
    EXPECT_EQ(results[0][1]->Time, 1709510400 + 542 * 60);  // 541 was unreadable
}

class DownRecorder : public qvEngine::IDownMarketObserver {
public:
    void Update(qvEngine::SBasicFeedback& f) override { got.push_back({f.code, f.result}); }
    std::vector<std::pair<int, int>> got;
};

TEST_F(HistoryCmdsTest, DealDownloadIsStoredAndReadBack) {
    net_->GetMandatoryInfo()->Password = "pw-secret";
    qvEngine::RefPtr<SDealInfo> deal = new SDealInfo;
    deal->TradingDay = 20240305;
    deal->Time = 1709600000;
    node_->AddDealMarketData("rb2410", {deal});

    DownRecorder observer;
    std::set<std::string> requested;
    EXPECT_EQ(node_->QueryDealMarketData("rb2410", {20240305}, requested, &observer), 1);
    EXPECT_EQ(requested, std::set<std::string>{"20240305"});
    EXPECT_EQ(node_->GetQueryingDealDates()["rb2410"].count(20240305), 1u);
    const Json::Value request = LastSent();
    EXPECT_EQ(request[0].asInt(), 50001);
    EXPECT_EQ(request[2][1].asString(), "pw-secret");
    EXPECT_EQ(qvEngine::JsonText::Write(request[3]), R"(["rb2410","20240305"])");

    auto feed = [](const char* text) {
        hostLib::CommandMgr::Instance()->Dispatch(hostLib::FEEDBACK_MARKET_DOWN, text,
                                                  static_cast<int>(std::strlen(text)));
    };
    feed("[1,129600]");  // half a day
    feed("[1,259200]");  // beyond a day: 95 until the end
    feed("[0,0]");
    const std::vector<std::pair<int, int>> expected = {{50, 1}, {95, 1}, {100, 0}};
    EXPECT_EQ(observer.got, expected);
    EXPECT_TRUE(node_->GetQueryingDealDates()["rb2410"].empty());
    std::set<unsigned long> found;
    hostLib::CLocalDB::HasDealMarketData("rb2410", {20240305}, found);
    EXPECT_EQ(found, std::set<unsigned long>{20240305});
    // Stored days are not asked again.
    requested.clear();
    node_->QueryDealMarketData("rb2410", {20240305}, requested, &observer);
    EXPECT_TRUE(requested.empty());
    EXPECT_EQ(observer.got.back(), std::make_pair(0, 2));
}

TEST_F(HistoryCmdsTest, DealDownloadWhoseStoreFailsIsAFailedDownload) {
    // The store lies under a plain file: it cannot be opened.
    const std::string blocker = scratch_ + "/not-a-folder";
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    hostLib::CLocalDB::SetStorePath(blocker + "/local.db");
    qvEngine::RefPtr<SDealInfo> deal = new SDealInfo;
    deal->TradingDay = 20240307;
    deal->Time = 1709780000;
    node_->AddDealMarketData("rb2410", {deal});

    DownRecorder observer;
    std::set<std::string> requested;
    node_->QueryDealMarketData("rb2410", {20240307}, requested, &observer);
    ASSERT_EQ(requested, std::set<std::string>{"20240307"});
    const size_t sent = Sent(kDown).size();
    hostLib::CommandMgr::Instance()->Dispatch(hostLib::FEEDBACK_MARKET_DOWN, "[0,0]", 5);
    EXPECT_EQ(observer.got, (std::vector<std::pair<int, int>>{{-1, 1}}));
    EXPECT_TRUE(node_->GetQueryingDealDates()["rb2410"].empty());

    // Not marked stored: with the store back, the day is fetched again.
    hostLib::CLocalDB::SetStorePath(scratch_ + "/local.db");
    requested.clear();
    node_->QueryDealMarketData("rb2410", {20240307}, requested, &observer);
    EXPECT_EQ(requested, std::set<std::string>{"20240307"});
    EXPECT_EQ(Sent(kDown).size(), sent + 1);
}

TEST_F(HistoryCmdsTest, DealDownloadOfADayThatIsNoDateIsRefused) {
    for (unsigned long bad : {20240230ul, 20241301ul, 20240100ul, 0ul, 99999999999ul}) {
        SCOPED_TRACE(bad);
        DownRecorder observer;
        std::set<std::string> requested{"stale"};
        EXPECT_EQ(node_->QueryDealMarketData("rb2410", {20240229, bad}, requested, &observer), 0);
        EXPECT_TRUE(requested.empty());
        EXPECT_TRUE(node_->GetQueryingDealDates()["rb2410"].empty());
        EXPECT_TRUE(Sent(kDown).empty());
    }
}

TEST_F(HistoryCmdsTest, DealDownloadCutOffOrNotSentStoresNothing) {
    for (const bool sent : {true, false}) {
        SCOPED_TRACE(sent ? "link closed" : "not sent");
        if (!sent) {  // no download link: the caller hears of it at once
            hostLib::SetLinkSender(kDown, [](const char*, int, int) { return 0; });
        }
        DownRecorder observer;
        std::set<std::string> requested;
        node_->QueryDealMarketData("rb2410", {20240306}, requested, &observer);
        ASSERT_EQ(requested.size(), 1u);
        if (sent) {
            EXPECT_TRUE(observer.got.empty());
            CloseDownLink();
        }
        ASSERT_EQ(observer.got.size(), 1u);
        EXPECT_EQ(observer.got[0], std::make_pair(-1, 1));
        EXPECT_TRUE(node_->GetQueryingDealDates()["rb2410"].empty());  // it may be asked again
        std::set<unsigned long> found;
        hostLib::CLocalDB::HasDealMarketData("rb2410", {20240306}, found);
        EXPECT_TRUE(found.empty());
    }
}

}  // namespace
}  // namespace market::test
