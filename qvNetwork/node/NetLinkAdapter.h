// The framed link the node drives in production: a CAsynNet behind the node's link interface.
#pragma once

#include <memory>

#include "NetLink.h"
#include "link/AsynNet.h"
#include "link/Rc4.h"

namespace qvNet {

class CNetLink : public INetLink {
public:
    explicit CNetLink(std::shared_ptr<const CRc4Key> key) : link_(std::move(key)) {}

    int Connect(const std::string& host, int port) override { return link_.Connect(host, port); }
    int Close() override { return link_.Close(); }
    int Send(const char* data, int length, int flags, int msgType) override {
        return link_.Send(data, length, flags, msgType);
    }
    void GetStatus(SLinkStatus* out) override { link_.GetStatus(out); }
    void SetZeroReadLogging(int flag) override { link_.SetZeroReadLogging(flag); }

    void SetDataCallback(std::function<unsigned(QVBuffer)> callback) override {
        link_.SetDataCallback(std::move(callback));
    }
    void SetClosedCallback(std::function<void(int)> callback) override {
        link_.SetClosedCallback(std::move(callback));
    }
    void SetConnectedCallback(std::function<void()> callback) override {
        link_.SetConnectedCallback(std::move(callback));
    }
    void SetHeartbeatAnswerCallback(std::function<void()> callback) override {
        link_.SetHeartbeatAnswerCallback(std::move(callback));
    }
    void SetEventCallback(std::function<void(int, int)> callback) override {
        link_.SetEventCallback(std::move(callback));
    }
    void SetProxyCallback(std::function<void(int, int)> callback) override {
        link_.SetProxyCallback(std::move(callback));
    }
    void SetLookupFailedCallback(std::function<void(int)> callback) override {
        link_.SetLookupFailedCallback(std::move(callback));
    }

private:
    CAsynNet link_;
};

}  // namespace qvNet
