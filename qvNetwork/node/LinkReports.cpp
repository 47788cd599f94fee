#include "LinkReports.h"

#include "NetworkLog.h"
#include "link/SocketErrorText.h"
#include "qvEngine/LinkStatus.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/NetCheckLog.h"

namespace qvNet {

namespace {

void Post(unsigned msg, unsigned code, intptr_t value) {
    qvEngine::MessageMgr::Instance()->Post(msg, code, value);
}

using node_log::Log;

}  // namespace

void ReportLinkEvent(EServerKind kind, int event, int error, const std::string& host, int port) {
    const SLinkKindInfo& info = KindInfo(kind);
    const std::string name = info.LogName;
    switch (event) {
        case LINKEV_CONNECTING:
            Log("尝试连接 " + name + " " + host + ":" + std::to_string(port));
            qvEngine::CNetCheckLog::instance()->Report(info.CheckLine, "%s--%s:%d", info.LogName,
                                                       host.c_str(), port);
            break;
        case LINKEV_SOCKET_FAILED:
            if (kind == SERVER_AUTH) {
                Log("socket创建失败 " + name);
            }
            break;
        case LINKEV_CONNECT_FAILED:
            Log("连接失败 " + name + " 错误代码:" + SocketErrorText(error));
            break;
        case LINKEV_RECV_FAILED:
            Log("接收出错 " + name + " 错误代码:" + SocketErrorText(error));
            break;
        case LINKEV_SEND_FAILED:
            Log("发送失败 " + name + " 错误代码:" + SocketErrorText(error));
            break;
        case LINKEV_CLOSED:
            Log("主动关闭 " + name);
            break;
        default:
            return;  // no such event: nothing to tell anyone
    }
    if (info.Message != 0 && (info.PostedEvents & (1u << event)) != 0) {
        Post(info.Message, LINK_ERROR, event);
    }
}

void ReportLinkConnected(EServerKind kind) {
    const SLinkKindInfo& info = KindInfo(kind);
    Log(std::string("连接建立 ") + info.LogName);
    if (info.PostsConnected) {
        Post(info.Message, LINK_CONNECTED, 0);
    }
}

void ReportTradeClosed(int error) {
    Log(std::string("连接关闭 ") + KindInfo(SERVER_TRADE).LogName +
        " 错误代码:" + SocketErrorText(error));
    Post(MSG_LINK_TRADE, LINK_CLOSED, error);
}

void ReportQueryClosed(int error) {
    Log(std::string("连接关闭 ") + KindInfo(SERVER_QUERY).LogName +
        " 错误代码:" + std::to_string(error));
    Post(MSG_LINK_QUERY, LINK_CLOSED, error);
}

void ReportTradeHeartbeatSent() {
    qvEngine::CLog::instance()->Report("[PING   ] [心跳 交易服务器]");
}

void ReportTradeHeartbeatAnswer() {
    Post(MSG_LINK_TRADE, LINK_STATE, 0);
    qvEngine::CLog::instance()->Report("[PONG   ] [心跳 交易服务器]");
}

void PostTradeState() {
    Post(MSG_LINK_TRADE, LINK_STATE, 0);
}

}  // namespace qvNet
