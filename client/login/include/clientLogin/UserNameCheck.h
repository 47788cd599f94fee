// The check of a typed user name: letters, digits, '(' ')' '-' and any character with a GBK form,
// at most 20 bytes in GBK. The first offending character stops the check with one message.
#pragma once

#include <string>

namespace clientLogin {

struct SUserNameCheck {
    // The part of the name before the first offending character (UTF-8, never cut inside a
    // character); the whole name when it passed.
    std::string Accepted;
    // The message to show; empty when the name passed.
    std::string Message;
};

inline constexpr int kUserNameMaxBytes = 20;

extern const char kUserNameTooLong[];
extern const char kUserNameBlank[];
extern const char kUserNameIllegal[];

SUserNameCheck CheckUserName(const std::string& utf8);

}  // namespace clientLogin
