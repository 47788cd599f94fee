#include "LinkReports.h"

#include <iterator>
#include <string>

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

// What the proxy's refusal at a stage is called: the event and its part of the negotiation.
struct SRefusal {
    const char* Event;
    const char* Part;
};

SRefusal RefusalOf(int stage) {
    switch (stage) {
        case 1:
            return {"握手失败", "socks代理-握手过程失败"};
        case 2:
            return {"认证失败", "socks代理-认证过程失败"};
        default:
            return {"连接出错", "socks代理-连接过程失败"};
    }
}

// The meaning of a CONNECT reply code (RFC 1928).
const char* RequestReplyText(int code) {
    static const char* const kTexts[] = {"",           "代理服务器故障", "规则不允许连接",
                                         "网络不可达", "主机不可达",     "目标拒绝连接",
                                         "TTL已过期",  "不支持的命令",   "不支持的地址类型"};
    return code > 0 && code < static_cast<int>(std::size(kTexts)) ? kTexts[code] : "";
}

// The proxy's answer at a stage: its code and what it means; empty when it gave none.
std::string ProxyAnswer(int stage, int code) {
    if (stage == 1 && code == 0) {
        return " 代理应答不是SOCKS5";
    }
    if (code == 0) {
        return "";
    }
    std::string text = " 回复代码:" + std::to_string(code);
    const char* meaning = "";
    if (stage == 1) {
        meaning = code == 0xFF ? "代理不接受所提供的认证方式"
                  : code == 2  ? "代理要求用户名和密码"
                               : "代理选择了未提供的认证方式";
    } else if (stage == 2) {
        meaning = "用户名或密码错误";
    } else {
        meaning = RequestReplyText(code);
    }
    return *meaning != '\0' ? text + " " + meaning : text;
}

// Why a link closed: the socket error, or for none the proxy's refusal or the peer's close.
std::string ClosedCause(int error, int proxyRefusal, const std::string& code) {
    if (error != 0) {
        return "错误代码:" + code;
    }
    return proxyRefusal != 0 ? RefusalOf(proxyRefusal).Part : "对方关闭连接";
}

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
            // A read of no bytes: the peer closed in order, no receive failed.
            Log(error == 0 ? "接收结束 " + name + " 对方关闭连接"
                           : "接收出错 " + name + " 错误代码:" + SocketErrorText(error));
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

void ReportTradeClosed(int error, int proxyRefusal) {
    Log(std::string("连接关闭 ") + KindInfo(SERVER_TRADE).LogName + " " +
        ClosedCause(error, proxyRefusal, SocketErrorText(error)));
    Post(MSG_LINK_TRADE, LINK_CLOSED, error);
}

void ReportQueryClosed(int error, int proxyRefusal) {
    Log(std::string("连接关闭 ") + KindInfo(SERVER_QUERY).LogName + " " +
        ClosedCause(error, proxyRefusal, std::to_string(error)));
    Post(MSG_LINK_QUERY, LINK_CLOSED, error);
}

void ReportProxyEvent(EServerKind kind,
                      int stage,
                      int code,
                      const std::string& host,
                      int port,
                      const std::string& proxyHost,
                      int proxyPort) {
    const std::string name = KindInfo(kind).LogName;
    if (stage == 0) {
        Log("尝试连接 " + name + " " + host + ":" + std::to_string(port) + " socks代理:(" +
            proxyHost + ":" + std::to_string(proxyPort) + ")");
        return;
    }
    const SRefusal refusal = RefusalOf(stage);
    Log(std::string(refusal.Event) + " " + name + " " + refusal.Part + ProxyAnswer(stage, code));
}

void ReportLookupFailed(EServerKind kind, const std::string& host, int error) {
    Log(std::string("连接失败 ") + KindInfo(kind).LogName + " 无法解析服务器地址 " + host +
        " 错误代码:" + std::to_string(error));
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
