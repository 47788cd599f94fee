#include "PublicIpQuery.h"

#include "NetworkLog.h"
#include "link/SocketErrorText.h"
#include "platform/SocketError.h"
#include "qvEngine/Log.h"

namespace qvNet {

namespace {

using node_log::Log;

}  // namespace

void CPublicIpQuery::CExternalNet::OnConnect(int errorCode) {
    owner_.OnConnected(errorCode);
}

void CPublicIpQuery::CExternalNet::OnReceive(int errorCode) {
    // An event with an error is followed by the close event that ends the query.
    if (errorCode == 0) {
        owner_.ReadAnswer();
    }
}

void CPublicIpQuery::CExternalNet::OnClose(int errorCode) {
    owner_.OnPeerClosed(errorCode);
}

CPublicIpQuery::CPublicIpQuery() : socket_(*this) {}

CPublicIpQuery::~CPublicIpQuery() {
    socket_.Close();
    if (timer_ != 0) {
        qvEngine::MessageMgr::Instance()->StopTimer(timer_);
    }
}

unsigned CPublicIpQuery::Start(const std::string& host, int port, SMandatoryInfo* info) {
    socket_.Close();
    if (timer_ != 0) {
        qvEngine::MessageMgr::Instance()->StopTimer(timer_);
        timer_ = 0;
    }
    answer_.Clear();
    info_ = info;
    if (host.empty() || port <= 0 || port > 65535) {
        Log("查询公网IP 未配置服务器");
        running_ = false;
        done_ = true;
        return 0;
    }
    running_ = true;
    if (!socket_.Create(SOCK_STREAM, FD_READ | FD_CONNECT | FD_CLOSE)) {
        Log("查询公网IP socket创建失败 错误代码:" +
            SocketErrorText(platform::GetLastSocketError()));
    } else if (!socket_.Connect(host.c_str(), static_cast<unsigned>(port)) &&
               platform::GetLastSocketError() != WSAEWOULDBLOCK) {
        Log("查询公网IP 连接失败 错误代码:" + SocketErrorText(platform::GetLastSocketError()));
        socket_.Close();
    }
    // A query that could not even start still ends by its timer, as callers wait for that.
    timer_ = qvEngine::MessageMgr::Instance()->StartTimer(this, kTimeoutMs);
    return timer_;
}

void CPublicIpQuery::OnConnected(int error) {
    if (error != 0) {
        Log("查询公网IP 连接失败 错误代码:" + SocketErrorText(error));
        Finish(false);
    }
}

void CPublicIpQuery::ReadAnswer() {
    char chunk[512];
    for (;;) {
        const int got = socket_.Receive(chunk, sizeof chunk);
        if (got > 0) {
            answer_.Append(chunk, static_cast<size_t>(got));
            continue;
        }
        if (got == 0) {
            Finish(true);  // the service closed: the answer is whole
        } else if (platform::GetLastSocketError() != WSAEWOULDBLOCK) {
            Log("查询公网IP 接收出错 错误代码:" + SocketErrorText(platform::GetLastSocketError()));
            Finish(false);
        }
        return;
    }
}

void CPublicIpQuery::OnPeerClosed(int error) {
    if (!running_) {
        return;
    }
    if (error != 0) {
        Log("查询公网IP 连接关闭 错误代码:" + SocketErrorText(error));
        Finish(false);
        return;
    }
    ReadAnswer();
    if (running_) {
        Finish(true);
    }
}

void CPublicIpQuery::OnTimer(unsigned) {
    // A service that keeps the connection open has said all it will by now.
    Finish(true);
}

void CPublicIpQuery::Finish(bool answerComplete) {
    if (!running_) {
        return;
    }
    running_ = false;
    done_ = true;
    socket_.Close();
    if (timer_ != 0) {
        qvEngine::MessageMgr::Instance()->StopTimer(timer_);
        timer_ = 0;
    }
    if (!answerComplete) {
        return;
    }
    if (std::optional<std::string> address = answer_.Address()) {
        info_->PublicIP = *address;
    } else if (!answer_.Text().empty() || answer_.Overflowed()) {
        Log("查询公网IP 应答不是IP地址 已丢弃 长度:" + std::to_string(answer_.Text().size()) +
            (answer_.Overflowed() ? " 超长" : ""));
    }
}

}  // namespace qvNet
