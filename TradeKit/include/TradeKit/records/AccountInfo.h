// The logged-in user's profile as the UI module reads it.
#pragma once

#include <string>

#include "TradeKit/records/Export.h"

namespace tradeKit {

// The field order and types are the UI module's interface. The texts, Status, Tag1, Tag2 and
// Contest carry the profile answer; ProfileId and ProfileFlag the profile record's two integers
// that the answer does not fill.
struct TRADEKIT_EXPORT AccountInfo {
    int ProfileId = 0;
    std::string UserName;
    std::string Name;
    std::string IdCard;
    std::string Gender;
    std::string Email;
    std::string QQ;
    std::string Mobile;
    std::string Phone;
    std::string Province;
    std::string City;
    std::string Address;
    std::string Remark;
    int Status = 0;
    int ProfileFlag = 1;
    int Tag1 = -1;
    int Tag2 = -1;
    std::string Contest;

    AccountInfo();
    AccountInfo(const AccountInfo&);
    AccountInfo& operator=(const AccountInfo&);
    ~AccountInfo();
};

}  // namespace tradeKit
