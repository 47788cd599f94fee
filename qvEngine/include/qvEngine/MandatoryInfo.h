// The log-in and terminal facts of this session. The network node keeps the one record; the
// client-base node fills it from the authentication answer and the terminal, and every module that
// builds a request header or a heartbeat reads it. It lives in memory only: the password is never
// logged or stored.
#pragma once

#include <string>

#include "qvEngine/RefObj.h"

// What Password holds until an authentication has set the real one.
inline constexpr const char kMandatoryPasswordPlaceholder[] = "********";

struct SMandatoryInfo : public qvEngine::RefObj {
    SMandatoryInfo() = default;
    SMandatoryInfo(const SMandatoryInfo&) = default;
    SMandatoryInfo& operator=(const SMandatoryInfo&) = default;
    ~SMandatoryInfo() override;

    int Authenticated = 0;  // 1 once an authentication answer passed
    int LoginKind = 0;      // log-in kind of the authenticated user
    int InvestorId = 0;
    std::string UserName;
    std::string Password = kMandatoryPasswordPlaceholder;
    std::string DiskSerial;
    std::string MacAddress;
    std::string LocalIP = "0.0.0.0";
    std::string PublicIP = "0.0.0.0";
    int SessionId = 0;
    std::string SessionKey;
};
