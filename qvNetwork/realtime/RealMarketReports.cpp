#include "realtime/RealMarketReports.h"

#include <cstring>

#include "link/SocketErrorText.h"
#include "qvEngine/LinkStatus.h"
#include "qvEngine/Log.h"
#include "qvEngine/NetCheckLog.h"

namespace qvNet {

const char kRmTextConnecting[] = "正在尝试连接行情服务器";
const char kRmTextConnected[] = "行情服务器连接已建立";
const char kRmTextClosed[] = "行情服务器连接已断开";
const char kRmTextConnectFailed[] = "无法连接行情服务器";
const char kRmTextReceiveFailed[] = "行情服务器连接, 数据接收出错";
const char kRmTextSendFailed[] = "行情服务器连接, 数据发送失败";

namespace {
constexpr int kCheckBoardLine = 4;
}

void CRealMarketReports::Log(const std::string& text) {
    qvEngine::CLog::instance()->Report("[Network] [" + text + "]");
}

void CRealMarketReports::LogRepeated(const std::string& kind, const std::string& text) {
    qvEngine::CLog::instance()->ReportRepeated("[Network] [" + kind + " " + Name() + "]",
                                               "[Network] [" + text + "]");
}

void CRealMarketReports::MarketLog(const std::string& text) {
    qvEngine::CMarketLog::instance()->Report(text);
}

void CRealMarketReports::CheckBoard(const std::string& host, int port) {
    qvEngine::CNetCheckLog::instance()->Report(kCheckBoardLine, "%s--%s:%d", Name().c_str(),
                                               host.c_str(), port);
}

std::string CRealMarketReports::Name() const {
    return std::string("实时行情(") + transport_ + ")";
}

bool CRealMarketReports::IsTcp() const {
    return std::strcmp(transport_, "TCP") == 0;
}

void CRealMarketReports::LinkEvent(int event, int error, const std::string& host, int port) {
    const std::string name = Name();
    const std::string code = SocketErrorText(error);
    switch (event) {
        case LINKEV_CONNECTING:
            Text(kRmTextConnecting);
            Log("尝试连接 " + name + " " + host + ":" + std::to_string(port));
            CheckBoard(host, port);
            return;
        case LINKEV_SOCKET_FAILED:
            break;
        case LINKEV_CONNECT_FAILED:
            Log("连接失败 " + name + " 错误代码:" + code);
            Text(kRmTextConnectFailed);
            break;
        case LINKEV_RECV_FAILED:
            Log("接收出错 " + name + " 错误代码:" + code);
            Text(kRmTextReceiveFailed);
            break;
        case LINKEV_SEND_FAILED:
            Log("发送失败 " + name + " 错误代码:" + code);
            Text(kRmTextSendFailed);
            break;
        case LINKEV_CLOSED:
            Log("主动关闭 " + name);
            break;
        default:
            return;
    }
    Post(LINK_ERROR, event);
}

void CRealMarketReports::SocksStage(int stage, const std::string& proxyHost, int proxyPort) {
    const std::string name = Name();
    switch (stage) {
        case 0: {
            Text(kRmTextConnecting);
            const std::string proxy = proxyHost + ":" + std::to_string(proxyPort);
            Log("尝试连接 " + name + " socks代理:" + (IsTcp() ? "(" + proxy + ")" : proxy + ")"));
            CheckBoard(proxyHost, proxyPort);
            return;
        }
        case 1:
            Log("握手失败 " + name + " socks代理-握手过程失败");
            break;
        case 2:
            Log("认证失败 " + name + " socks代理-认证过程失败");
            break;
        case 3:
            Log(std::string(IsTcp() ? "连接出错 " : "连接失败 ") + name +
                " socks代理-连接过程失败");
            break;
        default:
            break;
    }
}

}  // namespace qvNet
