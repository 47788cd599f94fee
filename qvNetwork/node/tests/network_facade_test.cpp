// The node's own logic over links that only record what they are asked (the links themselves and
// the sockets are exercised end to end in tests/e2e).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "NetworkFacade.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "platform/TickCount.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/session/FeedbackParam.h"

namespace {

using nettest::EventLogCount;
using nettest::SPosted;
using qvNet::EServerKind;

struct SSent {
    std::string Data;
    int Flags;
    int MsgType;
};

class FakeLink : public qvNet::INetLink {
public:
    int Connect(const std::string& host, int port) override {
        connects.push_back(host + ":" + std::to_string(port));
        state = connectResult == 1 ? LINKSTATE_CONNECTING : LINKSTATE_CLOSED;
        return connectResult;
    }
    int Close() override {
        ++closes;
        if (state != LINKSTATE_CLOSED && onEvent) {
            onEvent(LINKEV_CLOSED, 0);
        }
        state = LINKSTATE_CLOSED;
        return 1;
    }
    int Send(const char* data, int length, int flags, int msgType) override {
        sent.push_back({std::string(data, length), flags, msgType});
        return sendResult;
    }
    void GetStatus(SLinkStatus* out) override { *out = SLinkStatus{state, 77, 12, 0}; }
    void SetZeroReadLogging(int flag) override { zeroReadLogging = flag; }
    void SetDataCallback(std::function<unsigned(QVBuffer)> callback) override {
        onData = std::move(callback);
    }
    void SetClosedCallback(std::function<void(int)> callback) override { onClosed = callback; }
    void SetConnectedCallback(std::function<void()> callback) override { onConnected = callback; }
    void SetHeartbeatAnswerCallback(std::function<void()> callback) override {
        onHeartbeatAnswer = callback;
    }
    void SetEventCallback(std::function<void(int, int)> callback) override { onEvent = callback; }
    void SetProxyCallback(std::function<void(int, int)> callback) override { onProxy = callback; }
    void SetLookupFailedCallback(std::function<void(int)> callback) override {
        onLookupFailed = callback;
    }

    int connectResult = 1;
    int sendResult = 1;
    int state = LINKSTATE_CLOSED;
    int closes = 0;
    int zeroReadLogging = 0;
    std::vector<std::string> connects;
    std::vector<SSent> sent;
    std::function<unsigned(QVBuffer)> onData;
    std::function<void(int)> onClosed;
    std::function<void()> onConnected;
    std::function<void()> onHeartbeatAnswer;
    std::function<void(int, int)> onEvent;
    std::function<void(int, int)> onProxy;
    std::function<void(int)> onLookupFailed;
};

class FakeRealMarket : public qvEngine::IRealMarketNet {
public:
    explicit FakeRealMarket(std::vector<std::string>* journal) : journal_(journal) {}
    ~FakeRealMarket() override { journal_->push_back("deleted"); }
    int Connect(const std::string& host, int port) override {
        journal_->push_back("connect " + host + ":" + std::to_string(port));
        return 1;
    }
    void Close() override { journal_->push_back("close"); }
    void DoCommand(SRealMarketCmd* cmd) override {
        journal_->push_back("command " + std::to_string(cmd->Code));
    }
    SLinkStatus* GetStatus(SLinkStatus* out) override {
        *out = SLinkStatus{LINKSTATE_CONNECTED, 5, 20, 0};
        return out;
    }

private:
    std::vector<std::string>* journal_;
};

// The node with recording links; made[kind] lists every link made for the kind, in order.
class TestFacade : public NetworkFacade {
public:
    FakeLink* Last(EServerKind kind) { return made[kind].empty() ? nullptr : made[kind].back(); }

    std::vector<FakeLink*> made[qvNet::SERVER_KIND_COUNT];
    int nextConnectResult = 1;
    bool realMarketAvailable = true;
    std::vector<std::string> realMarketJournal;

protected:
    std::unique_ptr<qvNet::INetLink> MakeLink(EServerKind kind) override {
        auto link = std::make_unique<FakeLink>();
        link->connectResult = nextConnectResult;
        made[kind].push_back(link.get());
        return link;
    }
    std::unique_ptr<qvEngine::IRealMarketNet> MakeRealMarketLink(int mode) override {
        realMarketJournal.push_back("make mode " + std::to_string(mode));
        if (!realMarketAvailable) {
            return nullptr;
        }
        return std::make_unique<FakeRealMarket>(&realMarketJournal);
    }
};

// The links each payload came in on, as the command layer was told.
std::vector<unsigned> g_deliveredOn;
unsigned RecordedData(QVBuffer) {
    g_deliveredOn.push_back(hostLib::DeliveringLink());
    return 7;
}
int g_closedWith = -1;
void RecordClosed(int error) {
    g_closedWith = error;
}

class NetworkFacadeTest : public ::testing::Test {
protected:
    TestFacade node_;
    nettest::LinkMessages messages_;
};

TEST_F(NetworkFacadeTest, StatusesAndServersBeforeAndAfterAConnect) {
    SLinkStatus status{0, 0, 0, 7};
    const unsigned before = platform::GetTickCount();
    ASSERT_EQ(node_.GetTradeStatus(&status), &status);
    EXPECT_EQ(status.State, LINKSTATE_CLOSED);
    EXPECT_GE(status.Tick - before, 0u);
    EXPECT_LT(status.Tick - before, 1000u);
    EXPECT_EQ(status.LatencyMs, -1);
    EXPECT_EQ(status.Reserved, 0);
    EXPECT_EQ(node_.GetRealMarketStatus(nullptr), nullptr);

    std::string host = "x";
    int port = 9;
    node_.GetMarketDownServer(host, port);
    EXPECT_EQ(host, "");
    EXPECT_EQ(port, 0);

    node_.nextConnectResult = 0;  // remembered even when the connect does not start
    EXPECT_EQ(node_.ConnectMarketDownServer("10.1.1.1", 7010), 0);
    node_.GetMarketDownServer(&host, &port);
    EXPECT_EQ(host + ":" + std::to_string(port), "10.1.1.1:7010");
    node_.GetMarketDownServer(nullptr, nullptr);
    EXPECT_EQ(node_.GetMarketDownStatus(&status)->LatencyMs, 12);  // from the link now
}

TEST_F(NetworkFacadeTest, ConnectsReplaceTheLinkAndTheTradeLinkPostsItsState) {
    EXPECT_EQ(node_.ConnectTradeServer("10.0.0.1", 7001), 1);
    FakeLink* first = node_.Last(qvNet::SERVER_TRADE);
    EXPECT_EQ(first->zeroReadLogging, 1);
    EXPECT_EQ(first->connects, std::vector<std::string>{"10.0.0.1:7001"});
    EXPECT_EQ(messages_.Take(), (std::vector<SPosted>{{MSG_LINK_TRADE, LINK_STATE, 0}}));

    EXPECT_EQ(node_.ConnectTradeServer("10.0.0.2", 7002), 1);
    EXPECT_EQ(node_.made[qvNet::SERVER_TRADE].size(), 2u);
    // The old link was closed while connecting: its close is told like any other.
    EXPECT_EQ(messages_.Take(), (std::vector<SPosted>{{MSG_LINK_TRADE, LINK_ERROR, LINKEV_CLOSED},
                                                      {MSG_LINK_TRADE, LINK_STATE, 0}}));

    node_.nextConnectResult = 0;
    EXPECT_EQ(node_.ConnectTradeServer("10.0.0.3", 7003), 0);
    messages_.Take();
    EXPECT_EQ(node_.CloseTradeServer(), 1);
    EXPECT_EQ(messages_.Take(), (std::vector<SPosted>{{MSG_LINK_TRADE, LINK_STATE, 0}}));

    EXPECT_EQ(node_.CloseMarketServer(), 0);  // market kinds: 0 without a link
    EXPECT_EQ(node_.CloseAuthServer(), 1);
    node_.ConnectMarketServer("10.0.0.4", 7004);
    EXPECT_EQ(node_.CloseMarketServer(), 1);
    EXPECT_EQ(node_.Last(qvNet::SERVER_MARKET)->closes, 1);
}

TEST_F(NetworkFacadeTest, QueryLinkIsMadeOnceAndReconnectedInPlace) {
    EXPECT_EQ(node_.ConnectQueryServer("10.0.0.5", 7005), 1);
    EXPECT_EQ(node_.ConnectQueryServer("10.0.0.6", 7006), 1);
    ASSERT_EQ(node_.made[qvNet::SERVER_QUERY].size(), 1u);
    FakeLink* link = node_.Last(qvNet::SERVER_QUERY);
    EXPECT_EQ(link->closes, 1);
    EXPECT_EQ(link->connects, (std::vector<std::string>{"10.0.0.5:7005", "10.0.0.6:7006"}));
}

TEST_F(NetworkFacadeTest, CallerCallbacksNeedALinkAndTheConnectionIsReported) {
    node_.SetAuthCallbacks({&RecordedData, &RecordClosed});  // before any connect: nothing
    EXPECT_TRUE(node_.made[qvNet::SERVER_AUTH].empty());

    node_.ConnectAuthServer("10.0.0.7", 7007);
    node_.SetAuthCallbacks({&RecordedData, &RecordClosed});
    FakeLink* link = node_.Last(qvNet::SERVER_AUTH);
    ASSERT_TRUE(link->onData);
    link->onClosed(10054);
    EXPECT_EQ(g_closedWith, 10054);

    const int connected = EventLogCount("[Network] [连接建立 认证服务器]");
    link->onConnected();
    EXPECT_EQ(EventLogCount("[Network] [连接建立 认证服务器]"), connected + 1);
    link->onEvent(LINKEV_CONNECT_FAILED, 10061);
    EXPECT_EQ(messages_.Take(),
              (std::vector<SPosted>{{MSG_LINK_AUTH, LINK_CONNECTED, 0},
                                    {MSG_LINK_AUTH, LINK_ERROR, LINKEV_CONNECT_FAILED}}));

    // A record without a close callback: the close reaches nobody but the command layer.
    node_.ConnectMarketAuthServer("10.0.0.8", 7008);
    node_.SetMarketAuthCallbacks({&RecordedData, nullptr});
    g_closedWith = -1;
    node_.Last(qvNet::SERVER_MARKET_AUTH)->onClosed(10053);
    EXPECT_EQ(g_closedWith, -1);
}

TEST_F(NetworkFacadeTest, TradeCallbacksReportCloseAndHeartbeatAnswer) {
    node_.SetTradeDataCallback(&RecordedData);  // no link: nothing
    node_.ConnectTradeServer("10.0.0.9", 7009);
    messages_.Take();
    node_.SetTradeDataCallback(&RecordedData);
    FakeLink* link = node_.Last(qvNet::SERVER_TRADE);
    ASSERT_TRUE(link->onData);
    link->onHeartbeatAnswer();
    link->onConnected();
    link->onClosed(10053);
    EXPECT_EQ(messages_.Take(), (std::vector<SPosted>{{MSG_LINK_TRADE, LINK_STATE, 0},
                                                      {MSG_LINK_TRADE, LINK_CONNECTED, 0},
                                                      {MSG_LINK_TRADE, LINK_CLOSED, 10053}}));
}

TEST_F(NetworkFacadeTest, SendsFrameOnTheirKindsLinkWithItsFlags) {
    struct SSendCase {
        EServerKind Kind;
        int (NetworkFacade::*Send)(const char*, int, int);
        int (NetworkFacade::*Connect)(const std::string&, int);
        int Flags;
    };
    const std::vector<SSendCase> cases = {
        {qvNet::SERVER_AUTH, &NetworkFacade::SendAuth, &NetworkFacade::ConnectAuthServer, 2},
        {qvNet::SERVER_TRADE, &NetworkFacade::SendTrade, &NetworkFacade::ConnectTradeServer, 2},
        {qvNet::SERVER_QUERY, &NetworkFacade::SendQuery, &NetworkFacade::ConnectQueryServer, 2},
        {qvNet::SERVER_MARKET_AUTH, &NetworkFacade::SendMarketAuth,
         &NetworkFacade::ConnectMarketAuthServer, 0},
        {qvNet::SERVER_MARKET, &NetworkFacade::SendMarket, &NetworkFacade::ConnectMarketServer, 0},
        {qvNet::SERVER_MARKET_DOWN, &NetworkFacade::SendMarketDown,
         &NetworkFacade::ConnectMarketDownServer, 0},
    };
    for (const SSendCase& c : cases) {
        EXPECT_EQ((node_.*c.Send)("abc", 3, 101), kNetSendFailed) << c.Kind;  // no link
        (node_.*c.Connect)("10.0.1.1", 7100);
        FakeLink* link = node_.Last(c.Kind);
        EXPECT_EQ((node_.*c.Send)("abc", 3, 101), 1);
        ASSERT_EQ(link->sent.size(), 1u);
        EXPECT_EQ(link->sent[0].Data, "abc");
        EXPECT_EQ(link->sent[0].Flags, c.Flags) << c.Kind;
        EXPECT_EQ(link->sent[0].MsgType, 101);
        link->sendResult = 0;  // the link did not take it
        EXPECT_EQ((node_.*c.Send)("abc", 3, 101), kNetSendFailed);
        EXPECT_EQ((node_.*c.Send)(nullptr, 5, 101), kNetSendFailed);
        EXPECT_EQ((node_.*c.Send)("abc", -1, 101), kNetSendFailed);
    }
}

// Each kind with its connect and close operations, the operation that sets its data callback, and
// the link number of hostLib's routes.
struct SFacadeKind {
    EServerKind Kind;
    int (NetworkFacade::*Connect)(const std::string&, int);
    int (NetworkFacade::*Close)();
    std::function<void(NetworkFacade&, NetDataCallback)> SetData;
    unsigned CommandLink;
};

std::vector<SFacadeKind> KindCases() {
    auto callbacks = [](void (NetworkFacade::*set)(SLinkCallbacks)) {
        return [set](NetworkFacade& node, NetDataCallback data) { (node.*set)({data, nullptr}); };
    };
    return {
        {qvNet::SERVER_AUTH, &NetworkFacade::ConnectAuthServer, &NetworkFacade::CloseAuthServer,
         callbacks(&NetworkFacade::SetAuthCallbacks), hostLib::CMD_LINK_AUTH},
        {qvNet::SERVER_TRADE, &NetworkFacade::ConnectTradeServer, &NetworkFacade::CloseTradeServer,
         [](NetworkFacade& node, NetDataCallback data) { node.SetTradeDataCallback(data); },
         hostLib::CMD_LINK_TRADE},
        {qvNet::SERVER_QUERY, &NetworkFacade::ConnectQueryServer, &NetworkFacade::CloseQueryServer,
         [](NetworkFacade& node, NetDataCallback data) { node.SetQueryDataCallback(data); },
         hostLib::CMD_LINK_QUERY},
        {qvNet::SERVER_MARKET_AUTH, &NetworkFacade::ConnectMarketAuthServer,
         &NetworkFacade::CloseMarketAuthServer, callbacks(&NetworkFacade::SetMarketAuthCallbacks),
         hostLib::CMD_LINK_MARKET_AUTH},
        {qvNet::SERVER_MARKET, &NetworkFacade::ConnectMarketServer,
         &NetworkFacade::CloseMarketServer, callbacks(&NetworkFacade::SetMarketCallbacks),
         hostLib::CMD_LINK_MARKET},
        {qvNet::SERVER_MARKET_DOWN, &NetworkFacade::ConnectMarketDownServer,
         &NetworkFacade::CloseMarketDownServer, callbacks(&NetworkFacade::SetMarketDownCallbacks),
         hostLib::CMD_LINK_MARKET_DOWN},
    };
}

TEST_F(NetworkFacadeTest, EveryLinkTellsTheCommandLayerWhichLinkAPayloadCameIn) {
    for (const SFacadeKind& c : KindCases()) {
        SCOPED_TRACE(c.Kind);
        (node_.*c.Connect)("10.0.5.1", 7500);
        c.SetData(node_, &RecordedData);
        FakeLink* link = node_.Last(c.Kind);
        g_deliveredOn.clear();
        ASSERT_TRUE(link->onData);
        EXPECT_EQ(link->onData(QVBuffer{"[1]", 3}), 7u);
        EXPECT_EQ(g_deliveredOn, std::vector<unsigned>{c.CommandLink});
        EXPECT_EQ(hostLib::DeliveringLink(), 0u);
        c.SetData(node_, nullptr);
        EXPECT_FALSE(link->onData);
    }
}

// The notices a command's observer hears.
class NoticeRecorder : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override { notices.push_back(param->Text); }
    std::vector<std::string> notices;
};

class ProbeCmd : public hostLib::ICommand {
public:
    explicit ProbeCmd(unsigned link) : link_(link) {}
    int ProcessFeedback(Json::Value&) override { return 2; }
    void BuildRequest() override { SetRequest(StandardRequest(1, Json::Value())); }
    std::string GetDescription() override { return "probe"; }
    void GetCmdPath(unsigned& msgType, unsigned& link) override {
        msgType = 101;
        link = link_;
    }

private:
    unsigned link_;
};

// Whatever closes a link (its peer, a failure, its owner, a new connect of the kind), the commands
// waiting on it end at once with a notice naming it.
TEST_F(NetworkFacadeTest, EveryLinksCloseEndsTheCommandsWaitingOnIt) {
    node_.Init();
    hostLib::CommandMgr manager;
    enum EClose { kByPeer, kByOwner, kByNewConnect };
    for (const SFacadeKind& c : KindCases()) {
        for (EClose how : {kByPeer, kByOwner, kByNewConnect}) {
            SCOPED_TRACE(std::to_string(c.Kind) + " " + std::to_string(how));
            (node_.*c.Connect)("10.0.6.1", 7600);
            c.SetData(node_, &RecordedData);
            FakeLink* link = node_.Last(c.Kind);
            link->sent.clear();  // the query link is one for good
            qvEngine::RefPtr<ProbeCmd> cmd = new ProbeCmd(c.CommandLink);
            NoticeRecorder recorder;
            cmd->addObserver(&recorder);
            manager.PushCommand(cmd.get());
            cmd->BuildRequest();
            ASSERT_EQ(cmd->SendOut(), CMD_RET_SENT);
            ASSERT_EQ(link->sent.size(), 1u);
            if (how == kByPeer) {
                link->onClosed(10054);
            } else if (how == kByOwner) {
                (node_.*c.Close)();
            } else {
                (node_.*c.Connect)("10.0.6.2", 7601);
            }
            EXPECT_FALSE(manager.IsPending(cmd->GetId()));
            EXPECT_EQ(recorder.notices,
                      std::vector<std::string>{std::string(hostLib::kLinkLostText) + " " +
                                               qvNet::KindInfo(c.Kind).LogName});
        }
    }
    messages_.Take();
    node_.Release();
}

TEST_F(NetworkFacadeTest, CommandLayerSendsThroughTheNodeWithItsSessionHeader) {
    EXPECT_EQ(hostLib::SendOnLink(hostLib::CMD_LINK_MARKET, "x", 5), kNetSendFailed);
    node_.Init();
    node_.ConnectMarketServer("10.0.2.1", 7200);
    EXPECT_EQ(hostLib::SendOnLink(hostLib::CMD_LINK_MARKET, "[1]", 55), 1);
    ASSERT_EQ(node_.Last(qvNet::SERVER_MARKET)->sent.size(), 1u);
    EXPECT_EQ(node_.Last(qvNet::SERVER_MARKET)->sent[0].MsgType, 55);
    EXPECT_EQ(hostLib::SendOnLink(hostLib::CMD_LINK_TRADE, "[1]", 55), kNetSendFailed);

    SMandatoryInfo* info = node_.GetMandatoryInfo();
    info->InvestorId = 31;
    info->SessionId = 32;
    info->SessionKey = "s33";
    const hostLib::SCmdHeader header = hostLib::CurrentHeader();
    EXPECT_EQ(header.InvestorId, 31);
    EXPECT_EQ(header.SessionId, 32);
    EXPECT_EQ(header.SessionKey, "s33");

    node_.Release();
    EXPECT_EQ(hostLib::SendOnLink(hostLib::CMD_LINK_MARKET, "[1]", 55), kNetSendFailed);
    EXPECT_EQ(hostLib::CurrentHeader().InvestorId, 0);
}

TEST_F(NetworkFacadeTest, HeartbeatGoesOutAsTypeThreeAndIsLoggedAlsoWithoutALink) {
    const int pings = EventLogCount("[PING   ] [心跳 交易服务器]");
    node_.SendTradeHeartbeat();
    EXPECT_EQ(EventLogCount("[PING   ] [心跳 交易服务器]"), pings + 1);

    node_.GetMandatoryInfo()->InvestorId = 42;
    node_.GetMandatoryInfo()->SessionKey = std::string(300, 'k');  // beyond the old 100 bytes
    node_.ConnectTradeServer("10.0.3.1", 7300);
    node_.SendTradeHeartbeat();
    FakeLink* link = node_.Last(qvNet::SERVER_TRADE);
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(link->sent[0].MsgType, 3);
    EXPECT_EQ(link->sent[0].Flags, 0);
    EXPECT_EQ(link->sent[0].Data, "[3,[42,\"" + std::string(300, 'k') + "\"]]\n" + '\0');
}

class QueryUser : public IPnPNetUser {};

TEST_F(NetworkFacadeTest, QueryUsersOpenTheLinkOnceAndTheLastOneClosesIt) {
    QueryUser a, b;
    node_.AddQueryUser(&a);  // no query server: nobody is added
    EXPECT_TRUE(node_.made[qvNet::SERVER_QUERY].empty());

    node_.GetServerList()->Query = {{"10.0.4.2", 7402}, {"10.0.4.1", 7401}};
    node_.AddQueryUser(nullptr);
    EXPECT_TRUE(node_.made[qvNet::SERVER_QUERY].empty());
    node_.AddQueryUser(&a);
    node_.AddQueryUser(&b);  // the link is connecting: no second connect
    ASSERT_EQ(node_.made[qvNet::SERVER_QUERY].size(), 1u);
    FakeLink* link = node_.Last(qvNet::SERVER_QUERY);
    EXPECT_EQ(link->connects, std::vector<std::string>{"10.0.4.1:7401"});  // the first by order
    EXPECT_TRUE(link->onData);

    node_.RemoveQueryUser(&a);
    EXPECT_EQ(link->closes, 0);
    node_.RemoveQueryUser(&b);
    EXPECT_EQ(link->closes, 1);

    // A link that closes on its own forgets its users; the next user reconnects it.
    node_.AddQueryUser(&a);
    EXPECT_EQ(link->connects.size(), 2u);
    link->state = LINKSTATE_CONNECTED;
    const int closedLines = EventLogCount("[Network] [连接关闭 查询服务器 错误代码:10054]");
    link->onClosed(10054);
    link->state = LINKSTATE_CLOSED;
    EXPECT_EQ(EventLogCount("[Network] [连接关闭 查询服务器 错误代码:10054]"), closedLines + 1);
    EXPECT_EQ(messages_.Take(), (std::vector<SPosted>{{MSG_LINK_QUERY, LINK_CLOSED, 10054}}));
    node_.AddQueryUser(&b);
    EXPECT_EQ(link->connects.size(), 3u);
    const int closes = link->closes;
    node_.RemoveQueryUser(&b);  // a was forgotten with the close: b was the last
    EXPECT_EQ(link->closes, closes + 1);
    EXPECT_EQ(node_.made[qvNet::SERVER_QUERY].size(), 1u);
}

TEST_F(NetworkFacadeTest, RealTimeLinkIsReplacedAndTheSubscriptionsSurvive) {
    SRealMarketCmd sub{RM_SUB, {"rb2410", "cu2409"}};
    EXPECT_EQ(node_.SendRealMarketCmd(&sub), 0);  // no link: nothing kept either
    RealMarketCodes codes{"stale"};
    EXPECT_EQ(node_.GetRealMarketSubscriptions(codes), 1);
    EXPECT_TRUE(codes.empty());

    node_.SetRealMarketMode(0);
    EXPECT_EQ(node_.ConnectRealMarket("10.0.5.1", 7501), 1);
    EXPECT_EQ(node_.SendRealMarketCmd(&sub), 1);
    EXPECT_EQ(node_.SendRealMarketCmd(nullptr), 0);
    EXPECT_EQ(node_.ConnectRealMarket("10.0.5.2", 7502), 1);
    SRealMarketCmd unsub{RM_UNSUB, {"cu2409"}};
    EXPECT_EQ(node_.SendRealMarketCmd(&unsub), 1);
    node_.GetRealMarketSubscriptions(codes);
    EXPECT_EQ(codes, RealMarketCodes{"rb2410"});
    SLinkStatus status;
    EXPECT_EQ(node_.GetRealMarketStatus(&status)->LatencyMs, 20);
    std::string host;
    int port = 0;
    node_.GetRealMarketServer(host, port);
    EXPECT_EQ(host + ":" + std::to_string(port), "10.0.5.2:7502");
    EXPECT_EQ(node_.CloseRealMarket(), 1);
    EXPECT_EQ(node_.CloseRealMarket(), 1);
    EXPECT_EQ(node_.realMarketJournal,
              (std::vector<std::string>{"make mode 0", "connect 10.0.5.1:7501", "command 203",
                                        "close", "deleted", "make mode 0", "connect 10.0.5.2:7502",
                                        "command 204", "close", "deleted"}));

    node_.realMarketAvailable = false;
    EXPECT_EQ(node_.ConnectRealMarket("10.0.5.3", 7503), 0);
    EXPECT_EQ(node_.GetRealMarketStatus(&status)->State, LINKSTATE_CLOSED);
}

TEST_F(NetworkFacadeTest, LatencyGrades) {
    const std::vector<std::pair<unsigned, int>> grades = {
        {0, 4}, {49, 4}, {50, 3}, {99, 3}, {100, 2}, {199, 2}, {200, 1}, {unsigned(-1), 1}};
    for (const auto& [latency, grade] : grades) {
        EXPECT_EQ(node_.GetTradeNetLevel(latency), grade) << latency;
        EXPECT_EQ(node_.GetMarketNetLevel(latency), grade) << latency;
    }
}

TEST_F(NetworkFacadeTest, SessionRecordIsMadeOnceWithItsStartValues) {
    SMandatoryInfo* info = node_.GetMandatoryInfo();
    EXPECT_EQ(info, node_.GetMandatoryInfo());
    EXPECT_EQ(info->PublicIP, "0.0.0.0");
    EXPECT_EQ(info->LocalIP, "0.0.0.0");
    EXPECT_EQ(info->Authenticated, 0);
    EXPECT_FALSE(info->Password.empty());
}

TEST_F(NetworkFacadeTest, SpeedTestIsNewAndNeverStarted) {
    std::unique_ptr<CNetSpeedTest> test(node_.CreateSpeedTest());
    ASSERT_NE(test, nullptr);
    SSpeedTestResult result;
    test->GetResult(&result);
    EXPECT_EQ(result.ConnState, 1);
    EXPECT_EQ(result.LatencyMs, -1);
    EXPECT_EQ(result.RunState, 0);
}

TEST_F(NetworkFacadeTest, ProxySettingsNeedAResolvableHost) {
    EXPECT_EQ(node_.SetProxy("127.0.0.1", 1080, 1), 1);
    EXPECT_EQ(node_.SetProxy("127.0.0.1", 1080, 0), 0);
    EXPECT_EQ(node_.SetProxy("", 1080, 1), 0);
    EXPECT_EQ(node_.SetProxy("no-such-host.invalid", 1080, 1), 0);
}

TEST_F(NetworkFacadeTest, TestConnectOpensAndClosesADirectConnection) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const int port = ntohs(address.sin_port);

    EXPECT_EQ(node_.TestConnect("127.0.0.1", port), 1);
    close(listener);
    EXPECT_EQ(node_.TestConnect("127.0.0.1", port), 0);  // refused
    EXPECT_EQ(node_.TestConnect("no-such-host.invalid", port), 0);
    EXPECT_EQ(node_.TestConnect("127.0.0.1", 0), 0);
}

}  // namespace
