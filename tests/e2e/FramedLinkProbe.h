// A framed link for the end-to-end tests: every callback is written down ("event 2 10061",
// "connected", "closed 0", "heartbeat"), every payload kept with whether a zero byte followed it.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/AsynNet.h"
#include "link/Rc4.h"

// A dummy key of the real key's shape (38 lower-case letters and digits).
inline const char* const kDummyRc4Key = "0123456789abcdefghijklmnopqrstuvwxyz01";

inline std::shared_ptr<const qvNet::CRc4Key> DummyKey() {
    return std::make_shared<const qvNet::CRc4Key>(kDummyRc4Key);
}

struct SFramedLinkProbe {
    std::unique_ptr<CAsynNet> Link;
    std::vector<std::string> Events;
    std::vector<std::string> Payloads;
    bool EveryPayloadEndedWithZero = true;
    int Heartbeats = 0;
    // Runs after each payload is recorded (a test may close or delete the link from here).
    std::function<void()> AfterPayload;

    explicit SFramedLinkProbe(std::shared_ptr<const qvNet::CRc4Key> key = DummyKey())
        : Link(std::make_unique<CAsynNet>(std::move(key))) {
        Link->SetDataCallback([this](QVBuffer buffer) -> unsigned {
            Payloads.emplace_back(buffer.data, static_cast<size_t>(buffer.length));
            EveryPayloadEndedWithZero =
                EveryPayloadEndedWithZero && buffer.data[buffer.length] == 0;
            if (AfterPayload) {
                AfterPayload();
            }
            return 0;
        });
        Link->SetClosedCallback(
            [this](int error) { Events.push_back("closed " + std::to_string(error)); });
        Link->SetConnectedCallback([this] { Events.push_back("connected"); });
        Link->SetHeartbeatAnswerCallback([this] {
            ++Heartbeats;
            Events.push_back("heartbeat");
        });
        Link->SetEventCallback([this](int event, int error) {
            Events.push_back("event " + std::to_string(event) + " " + std::to_string(error));
        });
    }

    SFramedLinkProbe(const SFramedLinkProbe&) = delete;
    SFramedLinkProbe& operator=(const SFramedLinkProbe&) = delete;

    bool Has(const std::string& event) const {
        return std::ranges::find(Events, event) != Events.end();
    }
    bool Connected() const { return Has("connected"); }
    bool Ended() const {
        return std::ranges::any_of(Events,
                                   [](const std::string& e) { return e.starts_with("closed"); });
    }
    SLinkStatus Status() const {
        SLinkStatus status;
        Link->GetStatus(&status);
        return status;
    }
    int Send(const std::string& payload, int flags, int msgType = 7) {
        return Link->Send(payload.data(), static_cast<int>(payload.size()), flags, msgType);
    }
};
