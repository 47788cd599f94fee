// Observers of the log-in and of the servers' texts that keep what they were told, for the
// end-to-end suites to wait on and check (the basic feedback's recorder is in BrokerSession.h).
#pragma once

#include <string>
#include <vector>

#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/session/AuthenInfo.h"

namespace qvsim {

class AuthenRecorder : public qvEngine::IAuthenObserver {
public:
    void Update(SAuthenInfo* info) override { got.emplace_back(info); }
    std::vector<qvEngine::RefPtr<SAuthenInfo>> got;
};

class LoadingRecorder : public qvEngine::ILoadingObserver {
public:
    void Update(qvEngine::SLoadingInfo& info) override { got.push_back(info); }
    // The last notice so far says the loading finished.
    bool Finished() const { return !got.empty() && got.back().finished == 1; }
    std::vector<qvEngine::SLoadingInfo> got;
};

// The texts an operation tells its caller.
class TextRecorder : public qvEngine::IBasicStrObserver {
public:
    void Update(const std::string& text) override { got.push_back(text); }
    std::vector<std::string> got;
};

// The texts the servers sent (MSG_SERVER_TEXT) while it lives.
class ServerTextRecorder : public qvEngine::MsgObserver {
public:
    ServerTextRecorder() { qvEngine::MessageMgr::Instance()->Reg(this, MSG_SERVER_TEXT); }
    int OnMessage(unsigned, uintptr_t wParam, intptr_t) override {
        got.emplace_back(reinterpret_cast<const char*>(wParam));
        return 0;
    }
    std::vector<std::string> got;
};

}  // namespace qvsim
