// One framed server link as the network node drives it. The node makes one per connect (the query
// link: one for good) and sets the callbacks its operations name; a callback that is not set is not
// called. The node keeps the event and closed callbacks for itself (it tells the command layer of
// every close) and calls a caller's closed callback from its own.
#pragma once

#include <functional>
#include <string>

#include "qvEngine/LinkCallbacks.h"
#include "qvEngine/LinkStatus.h"

namespace qvNet {

class INetLink {
public:
    INetLink() = default;
    INetLink(const INetLink&) = delete;
    INetLink& operator=(const INetLink&) = delete;
    virtual ~INetLink();

    // 1 when the connection started (directly or through the proxy), else 0.
    virtual int Connect(const std::string& host, int port) = 0;
    // Drops what waits to be sent and closes; LINKEV_CLOSED when the link was not closed already.
    virtual int Close() = 0;
    // 1 when the frame was handed to the link, anything else when it was not.
    virtual int Send(const char* data, int length, int flags, int msgType) = 0;
    virtual void GetStatus(SLinkStatus* out) = 0;
    // The socket logs read events that find no bytes.
    virtual void SetZeroReadLogging(int flag) = 0;

    virtual void SetDataCallback(std::function<unsigned(QVBuffer)> callback) = 0;
    virtual void SetClosedCallback(std::function<void(int error)> callback) = 0;
    virtual void SetConnectedCallback(std::function<void()> callback) = 0;
    virtual void SetHeartbeatAnswerCallback(std::function<void()> callback) = 0;
    virtual void SetEventCallback(std::function<void(int event, int error)> callback) = 0;
    // Through the proxy: stage 0 as the connection goes to the proxy, a refused stage (1 to 3)
    // with the proxy's answer; and a target name that could not be resolved here.
    virtual void SetProxyCallback(std::function<void(int stage, int code)> callback) = 0;
    virtual void SetLookupFailedCallback(std::function<void(int error)> callback) = 0;
};

}  // namespace qvNet
