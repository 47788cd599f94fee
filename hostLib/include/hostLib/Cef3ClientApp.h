// The embedded-browser application object. This build embeds no browser (the settlement statement
// shows in a plain text browser), so Init and Exit only keep the start and stop order of the
// client.
#pragma once

#include "qvEngine/RefObj.h"

namespace hostLib {

class Cef3ClientApp : public qvEngine::RefObj {
public:
    Cef3ClientApp() = default;
    ~Cef3ClientApp() override;

    // 1; instance is the application's handle, unused here.
    int Init(void* instance = nullptr);
    void Exit();
    bool IsStarted() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace hostLib
