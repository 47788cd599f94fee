#include "WebAsynSock.h"

#include <climits>
#include <utility>

#include "platform/SocketError.h"
#include "platform/TickCount.h"
#include "qvEngine/Log.h"

namespace {

constexpr size_t kReadStep = 16 * 1024;
// Reads per read event: a fast server cannot hold the loop in one handler.
constexpr int kReadsPerEvent = 4;

}  // namespace

CWebAsynSock::CWebAsynSock() : creationTick_(platform::GetTickCount()) {}

CWebAsynSock::~CWebAsynSock() {
    StopTimers();
}

int CWebAsynSock::ConnectTo(const std::string& host, int port, const SWebLimits& limits) {
    state_ = LINKSTATE_CLOSED;
    host_ = host;
    port_ = port;
    limits_ = limits;
    CloseLink();
    if (!Create(SOCK_STREAM, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE)) {
        const int error = platform::GetLastSocketError();
        OnLinkEvent(LINKEV_SOCKET_FAILED, error);
        qvEngine::CLog::instance()->Report("[HTTP] [创建连接失败 %s:%d 错误 %d]", host_.c_str(),
                                           port_, error);
        return 0;
    }
    reader_ = std::make_unique<HttpAnswerReader>(limits_.MaxAnswerBytes);
    OnLinkEvent(LINKEV_CONNECTING, 0);
    state_ = LINKSTATE_CONNECTING;
    const bool portOk = port > 0 && port <= 65535;
    if (!portOk || (!Connect(host.c_str(), static_cast<unsigned>(port)) &&
                    platform::GetLastSocketError() != WSAEWOULDBLOCK)) {
        const int error = portOk ? platform::GetLastSocketError() : WSAEINVAL;
        Fail(LINKEV_CONNECT_FAILED, "连接失败", error);
        return 0;
    }
    qvEngine::EventLoop& loop = qvEngine::MainLoop();
    connectTimer_ = loop.AddTimer(limits_.ConnectTimeout, [this] { OnConnectTimeout(); });
    deadlineTimer_ = loop.AddTimer(limits_.Deadline, [this] { OnDeadline(); });
    return 1;
}

int CWebAsynSock::CloseLink() {
    StopTimers();
    text_.clear();
    text_.shrink_to_fit();
    sent_ = 0;
    if (GetSocketHandle() != INVALID_SOCKET) {
        ShutDown(SHUT_RDWR);
        Close();
    }
    if (state_ != LINKSTATE_CLOSED) {
        state_ = LINKSTATE_CLOSED;
        OnLinkEvent(LINKEV_CLOSED, 0);
    }
    return 1;
}

SLinkStatus* CWebAsynSock::GetStatus(SLinkStatus* out) {
    if (out != nullptr) {
        out->State = state_;
        out->Tick = creationTick_;
        out->LatencyMs = -1;
    }
    return out;
}

void CWebAsynSock::OnLinkEvent(int, int) {}

int CWebAsynSock::SendRequest(IHttpCommand* request, std::string text) {
    if (state_ == LINKSTATE_CLOSED) {
        return 0;
    }
    if (request_.get() != request) {
        request_ = request;
    }
    text_ = std::move(text);
    sent_ = 0;
    if (state_ == LINKSTATE_CONNECTED) {
        FlushText();
    }
    return 1;
}

bool CWebAsynSock::FlushText() {
    while (sent_ < text_.size()) {
        const size_t left = text_.size() - sent_;
        const int sent =
            Send(text_.data() + sent_, static_cast<int>(std::min<size_t>(left, INT_MAX)));
        if (sent == SOCKET_ERROR) {
            const int error = platform::GetLastSocketError();
            if (error == WSAEWOULDBLOCK) {
                return true;  // FD_WRITE tells when the rest can go
            }
            Fail(LINKEV_SEND_FAILED, "发送失败", error);
            return false;
        }
        sent_ += static_cast<size_t>(sent);
    }
    text_.clear();
    text_.shrink_to_fit();
    sent_ = 0;
    return true;
}

void CWebAsynSock::Fail(int event, const char* why, int error) {
    OnLinkEvent(event, error);
    qvEngine::CLog::instance()->Report("[HTTP] [%s %s:%d 请求 %d 错误 %d]", why, host_.c_str(),
                                       port_, request_ ? request_->RequestCode() : 0, error);
    CloseLink();
}

void CWebAsynSock::StopTimers() {
    qvEngine::EventLoop& loop = qvEngine::MainLoop();
    if (connectTimer_ != 0) {
        loop.CancelTimer(connectTimer_);
        connectTimer_ = 0;
    }
    if (deadlineTimer_ != 0) {
        loop.CancelTimer(deadlineTimer_);
        deadlineTimer_ = 0;
    }
}

void CWebAsynSock::OnConnectTimeout() {
    qvEngine::MainLoop().CancelTimer(connectTimer_);
    connectTimer_ = 0;
    if (state_ == LINKSTATE_CONNECTING) {
        Fail(LINKEV_CONNECT_FAILED, "连接超时", WSAETIMEDOUT);
    }
}

void CWebAsynSock::OnDeadline() {
    qvEngine::MainLoop().CancelTimer(deadlineTimer_);
    deadlineTimer_ = 0;
    if (state_ != LINKSTATE_CLOSED) {
        Fail(LINKEV_RECV_FAILED, "应答超时", WSAETIMEDOUT);
    }
}

void CWebAsynSock::OnConnect(int errorCode) {
    if (state_ != LINKSTATE_CONNECTING) {
        return;
    }
    if (errorCode != 0) {
        Fail(LINKEV_CONNECT_FAILED, "连接失败", errorCode);
        return;
    }
    state_ = LINKSTATE_CONNECTED;
    if (connectTimer_ != 0) {
        qvEngine::MainLoop().CancelTimer(connectTimer_);
        connectTimer_ = 0;
    }
    FlushText();
}

void CWebAsynSock::OnSend(int errorCode) {
    if (state_ != LINKSTATE_CONNECTED) {
        return;
    }
    if (errorCode != 0) {
        Fail(LINKEV_SEND_FAILED, "发送失败", errorCode);
        return;
    }
    FlushText();
}

void CWebAsynSock::OnReceive(int errorCode) {
    if (state_ != LINKSTATE_CONNECTED || !reader_) {
        return;
    }
    if (errorCode != 0) {
        Fail(LINKEV_RECV_FAILED, "接收失败", errorCode);
        return;
    }
    char buffer[kReadStep];
    for (int i = 0; i < kReadsPerEvent; ++i) {
        const int got = Receive(buffer, static_cast<int>(sizeof buffer));
        if (got == SOCKET_ERROR) {
            const int error = platform::GetLastSocketError();
            if (error != WSAEWOULDBLOCK) {
                Fail(LINKEV_RECV_FAILED, "接收失败", error);
            }
            return;
        }
        if (got == 0) {
            reader_->Finish();
        } else {
            reader_->Feed(buffer, static_cast<size_t>(got));
        }
        switch (reader_->State()) {
            case HttpAnswerReader::EState::kComplete:
                Deliver();  // may delete this socket
                return;
            case HttpAnswerReader::EState::kFailed:
                ReadFailed();
                return;
            case HttpAnswerReader::EState::kReading:
                break;
        }
    }
}

void CWebAsynSock::OnClose(int errorCode) {
    if (state_ != LINKSTATE_CONNECTED || !reader_) {
        return;
    }
    if (errorCode != 0) {
        Fail(LINKEV_RECV_FAILED, "连接中断", errorCode);
        return;
    }
    if (reader_->Finish() == HttpAnswerReader::EState::kComplete) {
        Deliver();
        return;
    }
    ReadFailed();
}

void CWebAsynSock::ReadFailed() {
    const HttpAnswerReader::EFailure failure = reader_->Failure();
    const std::string why =
        std::string("应答无效: ") + HttpAnswerReader::FailureText(failure) +
        (failure == HttpAnswerReader::EFailure::kStatus ? " " + std::to_string(reader_->Status())
                                                        : std::string());
    Fail(LINKEV_RECV_FAILED, why.c_str(), 0);
}

void CWebAsynSock::Deliver() {
    const qvEngine::RefPtr<IHttpCommand> request = request_;
    const std::string body = reader_->TakeBody();
    CloseLink();  // idle again before the answer handler may ask for a socket
    if (request) {
        request->ParseResponse(body.data(),
                               static_cast<int>(std::min<size_t>(body.size(), INT_MAX)));
    }
}
