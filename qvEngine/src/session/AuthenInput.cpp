#include "qvEngine/session/AuthenInput.h"

namespace qvEngine {

void SAuthenInput::Admin(const std::string& user, const std::string& password) {
    UserName = user;
    Password = password;
    Role = "admin";
}

void SAuthenInput::Client(const std::string& user,
                          const std::string& password,
                          int mode,
                          int force) {
    UserName = user;
    Password = password;
    Role = mode != 0 ? "investor" : "ex_investor";
    Mode = mode;
    Force = force;
}

void SAuthenInput::KPBT(const std::string& user,
                        const std::string& password,
                        const std::string& extra,
                        int force) {
    UserName = user;
    Password = password;
    Role = "ex_investor";
    Extra = extra;
    Force = force;
    Mode = MODE_LIVE;
}

}  // namespace qvEngine
