#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LinkReports.h"
#include "NetTestSupport.h"
#include "qvEngine/LinkStatus.h"

namespace {

using nettest::EventLogCount;
using nettest::SPosted;
using qvNet::EServerKind;

struct SKindCase {
    EServerKind Kind;
    std::string Name;
    int CheckLine;
    unsigned Message;               // 0: posts nothing
    std::vector<int> PostedEvents;  // as LINK_ERROR
    bool PostsConnected;
};

const std::vector<SKindCase> kKinds = {
    {qvNet::SERVER_AUTH, "认证服务器", 1, MSG_LINK_AUTH, {1, 2, 3, 4, 5}, true},
    {qvNet::SERVER_TRADE, "交易服务器", 2, MSG_LINK_TRADE, {1, 2, 3, 4, 5}, true},
    {qvNet::SERVER_QUERY, "查询服务器", 5, MSG_LINK_QUERY, {3, 4}, false},
    {qvNet::SERVER_MARKET_AUTH, "行情认证服务器", 3, 0, {}, false},
    {qvNet::SERVER_MARKET, "行情服务器", 3, MSG_LINK_MARKET_SERVER, {1, 2, 3, 4, 5}, true},
    {qvNet::SERVER_MARKET_DOWN, "行情下载", 6, MSG_LINK_MARKET_DOWN, {1, 2, 3, 4, 5}, true},
};

bool Contains(const std::vector<int>& events, int event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

TEST(LinkReportsTest, EachEventIsLoggedAndPostedByTheKindsTable) {
    nettest::LinkMessages messages;
    int port = 7000;
    for (const SKindCase& c : kKinds) {
        const std::string host = "10.9.8." + std::to_string(c.CheckLine);
        ++port;
        const std::vector<std::pair<int, std::string>> lines = {
            {LINKEV_CONNECTING,
             "[Network] [尝试连接 " + c.Name + " " + host + ":" + std::to_string(port) + "]"},
            {LINKEV_CONNECT_FAILED, "[Network] [连接失败 " + c.Name + " 错误代码:连接超时]"},
            {LINKEV_RECV_FAILED, "[Network] [接收出错 " + c.Name + " 错误代码:连接被远程重置]"},
            {LINKEV_SEND_FAILED, "[Network] [发送失败 " + c.Name + " 错误代码:未知错误:10061]"},
            {LINKEV_CLOSED, "[Network] [主动关闭 " + c.Name + "]"},
        };
        const int errors[] = {0, 0, 10060, 10054, 10061, 0};
        for (const auto& [event, line] : lines) {
            const int before = EventLogCount(line);
            qvNet::ReportLinkEvent(c.Kind, event, errors[event], host, port);
            EXPECT_EQ(EventLogCount(line), before + 1) << line;
            std::vector<SPosted> expected;
            if (Contains(c.PostedEvents, event)) {
                expected.push_back({c.Message, LINK_ERROR, event});
            }
            EXPECT_EQ(messages.Take(), expected) << c.Name << " event " << event;
        }
        EXPECT_EQ(nettest::CheckBoardLine(c.CheckLine),
                  c.Name + "--" + host + ":" + std::to_string(port));

        // Socket creation: only the authentication kind has a line for it.
        const std::string socketLine = "[Network] [socket创建失败 " + c.Name + "]";
        const int before = EventLogCount(socketLine);
        qvNet::ReportLinkEvent(c.Kind, LINKEV_SOCKET_FAILED, 10024, host, port);
        EXPECT_EQ(EventLogCount(socketLine), before + (c.Kind == qvNet::SERVER_AUTH ? 1 : 0));
        EXPECT_EQ(messages.Take().size(), Contains(c.PostedEvents, LINKEV_SOCKET_FAILED) ? 1u : 0u);

        const std::string connectedLine = "[Network] [连接建立 " + c.Name + "]";
        const int connectedBefore = EventLogCount(connectedLine);
        qvNet::ReportLinkConnected(c.Kind);
        EXPECT_EQ(EventLogCount(connectedLine), connectedBefore + 1);
        std::vector<SPosted> connected;
        if (c.PostsConnected) {
            connected.push_back({c.Message, LINK_CONNECTED, 0});
        }
        EXPECT_EQ(messages.Take(), connected) << c.Name;
    }
}

TEST(LinkReportsTest, UnknownEventTellsNobody) {
    nettest::LinkMessages messages;
    qvNet::ReportLinkEvent(qvNet::SERVER_TRADE, 9, 0, "10.0.0.1", 1);
    qvNet::ReportLinkEvent(qvNet::SERVER_TRADE, -1, 0, "10.0.0.1", 1);
    EXPECT_TRUE(messages.Take().empty());
}

// Each line of a proxy's part and of a close names its cause: the stage and the proxy's answer, the
// proxy's refusal or the peer's close for a close without an error, a look-up's own line.
TEST(LinkReportsTest, ProxyAndCloseLinesNameTheirCauses) {
    using Report = std::function<void()>;
    const struct {
        Report Write;
        std::string Line;
    } cases[] = {
        {[] { qvNet::ReportProxyEvent(qvNet::SERVER_AUTH, 0, 0, "10.0.0.1", 7, "10.0.0.9", 1080); },
         "[Network] [尝试连接 认证服务器 10.0.0.1:7 socks代理:(10.0.0.9:1080)]"},
        {[] { qvNet::ReportProxyEvent(qvNet::SERVER_AUTH, 1, 0, "h", 1, "p", 2); },
         "[Network] [握手失败 认证服务器 socks代理-握手过程失败 代理应答不是SOCKS5]"},
        {[] { qvNet::ReportProxyEvent(qvNet::SERVER_AUTH, 1, 0x80, "h", 1, "p", 2); },
         "[Network] [握手失败 认证服务器 socks代理-握手过程失败 回复代码:128 "
         "代理选择了未提供的认证方式]"},
        {[] { qvNet::ReportProxyEvent(qvNet::SERVER_QUERY, 2, 0, "h", 1, "p", 2); },
         "[Network] [认证失败 查询服务器 socks代理-认证过程失败]"},
        {[] { qvNet::ReportProxyEvent(qvNet::SERVER_MARKET, 3, 8, "h", 1, "p", 2); },
         "[Network] [连接出错 行情服务器 socks代理-连接过程失败 回复代码:8 不支持的地址类型]"},
        {[] { qvNet::ReportProxyEvent(qvNet::SERVER_MARKET, 3, 9, "h", 1, "p", 2); },
         "[Network] [连接出错 行情服务器 socks代理-连接过程失败 回复代码:9]"},
        {[] { qvNet::ReportLinkEvent(qvNet::SERVER_TRADE, LINKEV_RECV_FAILED, 0, "h", 1); },
         "[Network] [接收结束 交易服务器 对方关闭连接]"},
        {[] { qvNet::ReportLookupFailed(qvNet::SERVER_TRADE, "no.such", 11001); },
         "[Network] [连接失败 交易服务器 无法解析服务器地址 no.such 错误代码:11001]"},
        {[] { qvNet::ReportTradeClosed(0); }, "[Network] [连接关闭 交易服务器 对方关闭连接]"},
        {[] { qvNet::ReportTradeClosed(0, 2); },
         "[Network] [连接关闭 交易服务器 socks代理-认证过程失败]"},
        {[] { qvNet::ReportQueryClosed(0, 3); },
         "[Network] [连接关闭 查询服务器 socks代理-连接过程失败]"},
        {[] { qvNet::ReportQueryClosed(10054, 3); },
         "[Network] [连接关闭 查询服务器 错误代码:10054]"},
    };
    for (const auto& c : cases) {
        const int before = EventLogCount(c.Line);
        c.Write();
        EXPECT_EQ(EventLogCount(c.Line), before + 1) << c.Line;
    }
}

TEST(LinkReportsTest, ClosesAndHeartbeats) {
    nettest::LinkMessages messages;
    const std::string tradeLine = "[Network] [连接关闭 交易服务器 错误代码:连接退出]";
    const std::string queryLine = "[Network] [连接关闭 查询服务器 错误代码:10054]";
    const int trade = EventLogCount(tradeLine);
    const int query = EventLogCount(queryLine);
    const int pings = EventLogCount("[PING   ] [心跳 交易服务器]");
    const int pongs = EventLogCount("[PONG   ] [心跳 交易服务器]");

    qvNet::ReportTradeClosed(10053);
    qvNet::ReportQueryClosed(10054);
    qvNet::ReportTradeHeartbeatSent();
    qvNet::ReportTradeHeartbeatAnswer();
    qvNet::PostTradeState();

    EXPECT_EQ(EventLogCount(tradeLine), trade + 1);
    EXPECT_EQ(EventLogCount(queryLine), query + 1);
    EXPECT_EQ(EventLogCount("[PING   ] [心跳 交易服务器]"), pings + 1);
    EXPECT_EQ(EventLogCount("[PONG   ] [心跳 交易服务器]"), pongs + 1);
    EXPECT_EQ(messages.Take(), (std::vector<SPosted>{{MSG_LINK_TRADE, LINK_CLOSED, 10053},
                                                     {MSG_LINK_QUERY, LINK_CLOSED, 10054},
                                                     {MSG_LINK_TRADE, LINK_STATE, 0},
                                                     {MSG_LINK_TRADE, LINK_STATE, 0}}));
}

}  // namespace
