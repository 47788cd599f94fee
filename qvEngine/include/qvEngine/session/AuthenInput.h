// The log-in input: who signs in, with which role and in which account mode.
#pragma once

#include <string>

namespace qvEngine {

// Account modes of a log-in.
enum : int {
    MODE_LIVE = 0,       // live account
    MODE_SIMULATED = 1,  // simulated account
};

struct SAuthenInput {
    std::string UserName;
    std::string Password;
    std::string Role;   // "admin", "investor" or "ex_investor"
    std::string Extra;  // third text of the KPBT set-up; never sent
    int Mode = -1;      // MODE_SIMULATED or MODE_LIVE; -1 until a set-up chooses
    int Force = 0;      // set when the user repeats a refused log-in

    // Staff log-in: Mode and Force keep their values.
    void Admin(const std::string& user, const std::string& password);
    // Investor log-in: a simulated account signs in as "investor", a live one as "ex_investor".
    void Client(const std::string& user, const std::string& password, int mode, int force);
    // Live investor log-in carrying an extra text.
    void KPBT(const std::string& user,
              const std::string& password,
              const std::string& extra,
              int force);
};

}  // namespace qvEngine
