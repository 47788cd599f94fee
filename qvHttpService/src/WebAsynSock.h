// One TCP connection to the administration server that carries one request at a time, on the
// socket kit and the main loop: the host name is looked up off the loop, the connect never blocks,
// the request text goes out once connected, across partial sends, and the response is read
// incrementally (HttpAnswerReader) under a size cap.
//
// States: CLOSED (idle, reusable) -> ConnectTo -> CONNECTING -> connected -> CONNECTED -> the whole
// response read, or any failure -> CLOSED. Every way back to CLOSED closes the socket: the answer,
// a failed connect, a connect that does not finish in time, a failed send or read, the server's
// close before the response ended, the size cap, and the request's deadline. Each failure writes
// one log line (never the request text: it carries passwords, codes and the token) and tells
// nobody; only an answer reaches the request.
//
// Main thread only. The request's answer handler may send further requests, which may take this
// very socket: it is back in the pool before the handler runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "HttpAnswerReader.h"
#include "HttpCommand.h"
#include "platform/AsyncSocketEx.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/LinkStatus.h"
#include "qvEngine/RefObj.h"

struct SWebLimits {
    std::chrono::milliseconds ConnectTimeout{3000};  // from ConnectTo to connected
    std::chrono::milliseconds Deadline{30000};       // from ConnectTo to the whole response
    size_t MaxAnswerBytes = 16u * 1024 * 1024;       // of the body
};

class CWebAsynSock : public CAsyncSocketEx {
public:
    CWebAsynSock();
    ~CWebAsynSock() override;
    CWebAsynSock(const CWebAsynSock&) = delete;
    CWebAsynSock& operator=(const CWebAsynSock&) = delete;

    // Closes what was open and starts a connection to host:port under limits. 1 when the attempt
    // started (the outcome comes later), 0 when it failed at once (the socket is CLOSED again).
    virtual int ConnectTo(const std::string& host, int port, const SWebLimits& limits);
    // Closes the socket and stops the timers; CLOSED afterwards. Always 1.
    virtual int CloseLink();
    // The state, the creation tick and -1 as latency.
    virtual SLinkStatus* GetStatus(SLinkStatus* out);
    // Every link event with its socket error; the failures are logged here.
    virtual void OnLinkEvent(int event, int error);

    // Makes request the socket's request (the socket holds it until its next one) and sends text
    // once the connection is made. 1 when the text is sent or waits for the connection, 0 when
    // the socket is not connecting or connected.
    int SendRequest(IHttpCommand* request, std::string text);
    IHttpCommand* Request() const { return request_.get(); }

    int State() const { return state_; }
    const std::string& Host() const { return host_; }
    int Port() const { return port_; }

protected:
    void OnConnect(int errorCode) override;
    void OnReceive(int errorCode) override;
    void OnSend(int errorCode) override;
    void OnClose(int errorCode) override;

private:
    // Sends what is left of the text; false when the link failed (and was closed).
    bool FlushText();
    // Ends the exchange without an answer: one log line, then CloseLink.
    void Fail(int event, const char* why, int error);
    // The whole response is in: back to the pool, then the body to the request.
    void Deliver();
    void ReadFailed();
    void StopTimers();
    void OnConnectTimeout();
    void OnDeadline();

    qvEngine::RefPtr<IHttpCommand> request_;
    int state_ = LINKSTATE_CLOSED;
    uint32_t creationTick_;
    std::string host_;
    int port_ = 0;
    SWebLimits limits_;
    std::string text_;  // the request text while it is being sent
    size_t sent_ = 0;
    std::unique_ptr<HttpAnswerReader> reader_;
    qvEngine::EventLoop::TimerId connectTimer_ = 0;
    qvEngine::EventLoop::TimerId deadlineTimer_ = 0;
};
