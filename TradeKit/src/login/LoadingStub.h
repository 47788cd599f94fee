// One log-in attempt: the observer the account server, the trade gateway and the nodes' loading
// groups report to, with the listener of the caller and the count of finished loading notices.
// Each LoginServer makes a new one; a retired one (cancelled, failed or replaced) tells nobody and
// runs no step, whatever still reaches it.
#pragma once

#include <string>

#include "qvEngine/ObserverArgs.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/PnPNetUser.h"
#include "qvEngine/RefObj.h"

namespace tradeKit {

class ILoginListener;

class LoadingStub : public qvEngine::RefObj,
                    public qvEngine::ILoadingObserver,
                    public qvEngine::IAuthenObserver,
                    public qvEngine::IBasicFeedbackObserver,
                    public IPnPNetUser {
public:
    explicit LoadingStub(ILoginListener* listener);
    LoadingStub(const LoadingStub&) = delete;
    LoadingStub& operator=(const LoadingStub&) = delete;

    // Forgets the listener and stops running steps; leaves the authentication link's users.
    void Retire();
    bool Live() const { return live_; }
    // Finished loading notices counted by this attempt.
    int Steps() const { return steps_; }

    void Update(qvEngine::SLoadingInfo& info) override;
    void Update(SAuthenInfo* info) override;
    void Update(qvEngine::SBasicFeedback& feedback) override;

protected:
    ~LoadingStub() override;

private:
    void Tell(int state, int progress, const std::string& text);
    // Tells (1, 0, text), sets the log-in state to idle and retires.
    void Fail(const std::string& text);
    void OnGateway(const qvEngine::SBasicFeedback& feedback);
    void StartMarketLogin();
    // At the first finished notice: the rules from the user configuration, then the request of
    // the user permission (whose answer asks for the rules, hot instruments and notices).
    void LoadRulesAndPermission();
    void RunStep(int step);
    void LeaveAuthenLink();

    ILoginListener* listener_;
    bool live_ = true;
    bool authen_user_ = false;  // registered with the client-base node as a link user
    int steps_ = 0;
};

}  // namespace tradeKit
