// The registration of a new user (command 1004): what the caller fills in and what its observer
// (IUserDetailObserver) receives. Both hold personal data: never logged.
#pragma once

#include <string>

#include "qvEngine/RefObj.h"

// Filled by the caller of qvClientBase::RegisterUser; Extra is not sent.
struct SPendingUserInfo : public qvEngine::RefObj {
    ~SPendingUserInfo() override;

    std::string name;
    std::string gender;
    std::string Extra;
    std::string qq;
    std::string email;
    std::string province;
    std::string city;
    std::string phone;
    std::string mobile;
    std::string id_card;
    std::string address;
    std::string description;
};

// Values of SPendingUserReturnInfo::Result.
inline constexpr const char kPendingUserOk[] = "ok";
inline constexpr const char kPendingUserFailed[] = "failed";

struct SPendingUserReturnInfo : public qvEngine::RefObj {
    ~SPendingUserReturnInfo() override;

    std::string Result;  // "ok" or "failed"
    std::string Text;    // the server's text, or a failure text of the client's own
};
