// The result of an authentication, as IAuthenObserver::Update receives it.
#pragma once

#include <string>

#include "qvEngine/RefObj.h"

// Values of SAuthenInfo::Result.
enum EAuthenResult : int {
    AUTHEN_REFUSED = 0,      // refused, or an answer that is no verdict
    AUTHEN_FORCE_OFFER = 1,  // refused, but the user may repeat the log-in with Force 1
    AUTHEN_PASSED = 2,
};

struct SAuthenInfo : public qvEngine::RefObj {
    ~SAuthenInfo() override;

    std::string UserName;  // filled only when the authentication passed
    std::string Password;  // filled only when the authentication passed
    std::string Text;  // "验证通过", or "拒绝登录:" and the server's reason, or a failure text
    int Result = AUTHEN_REFUSED;
};
