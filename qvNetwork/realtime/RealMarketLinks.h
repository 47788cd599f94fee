// The two real-time market links the network node makes: CRealMarketTCP (mode nonzero) and
// CRealMarketUDP (mode 0). Each owns its socket link; Connect starts it and queues the log-in.
#pragma once

#include <memory>
#include <string>

#include "realtime/AsynTCP.h"
#include "realtime/AsynUDP.h"
#include "realtime/RealMarketNet.h"

class CRealMarketTCP : public qvEngine::IRealMarketNet {
public:
    CRealMarketTCP(qvNetwork& node,
                   std::shared_ptr<const qvNet::CRc4Key> key,
                   qvNet::SRealMarketTiming timing = {})
        : link_(node, std::move(key), timing) {}

    int Connect(const std::string& host, int port) override;
    void Close() override;
    void DoCommand(SRealMarketCmd* cmd) override;
    SLinkStatus* GetStatus(SLinkStatus* out) override;

    CAsynTCP& Link() { return link_; }

private:
    CAsynTCP link_;
};

class CRealMarketUDP : public qvEngine::IRealMarketNet {
public:
    explicit CRealMarketUDP(qvNetwork& node, qvNet::SRealMarketTiming timing = {})
        : link_(node, timing) {}

    int Connect(const std::string& host, int port) override;
    void Close() override;
    void DoCommand(SRealMarketCmd* cmd) override;
    SLinkStatus* GetStatus(SLinkStatus* out) override;

    CAsynUDP& Link() { return link_; }

private:
    CAsynUDP link_;
};
