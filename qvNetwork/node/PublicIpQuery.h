// The query of this machine's public address: a TCP connection to the public-IP service (host and
// port from the deployment settings), which sends the caller's address as text and closes. The
// answer is collected until the service closes (or the 5000 ms timer ends the query) and becomes
// SMandatoryInfo::PublicIP only when it is an IP address; anything else is logged and dropped, and
// the address keeps its last value.
#pragma once

#include <cstdint>
#include <string>

#include "PublicIpAnswer.h"
#include "platform/AsyncSocketEx.h"
#include "qvEngine/MandatoryInfo.h"
#include "qvEngine/MessageMgr.h"

namespace qvNet {

class CPublicIpQuery : private qvEngine::TimerObserver {
public:
    static constexpr unsigned kTimeoutMs = 5000;

    CPublicIpQuery();
    ~CPublicIpQuery() override;
    CPublicIpQuery(const CPublicIpQuery&) = delete;
    CPublicIpQuery& operator=(const CPublicIpQuery&) = delete;

    // Drops a running query and starts a new one whose answer goes to info (which must outlive
    // the query). Returns the id of the query's timer; 0 when no service is configured, in which
    // case the query is done at once.
    unsigned Start(const std::string& host, int port, SMandatoryInfo* info);
    // True once a query ended (by the answer, a failure or the timer); never false again.
    bool Done() const { return done_; }

private:
    class CExternalNet : public CAsyncSocketEx {
    public:
        explicit CExternalNet(CPublicIpQuery& owner) : owner_(owner) {}

    protected:
        void OnConnect(int errorCode) override;
        void OnReceive(int errorCode) override;
        void OnClose(int errorCode) override;

    private:
        CPublicIpQuery& owner_;
    };

    void OnTimer(unsigned timerId) override;
    void OnConnected(int error);
    void ReadAnswer();
    void OnPeerClosed(int error);
    // Ends the running query; with answerComplete the collected text is taken when it is an
    // address.
    void Finish(bool answerComplete);

    CExternalNet socket_;
    CPublicIpAnswer answer_;
    SMandatoryInfo* info_ = nullptr;
    unsigned timer_ = 0;
    bool running_ = false;
    bool done_ = false;
};

}  // namespace qvNet
