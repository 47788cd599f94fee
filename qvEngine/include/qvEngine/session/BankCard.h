// One bank card of the payment requests of the administration server, named after the answer keys
// that fill it.
#pragma once

#include <string>

struct SBankCard {
    std::string AgreementNo;   // "agreementNo"
    std::string BankCardType;  // "bankCardType"
    std::string BankCode;      // "bankCode"
    std::string BankNo;        // "bankNo": the card number
    std::string BankName;      // "bankName"
    std::string MobileNo;      // "mobileNo"
    std::string RealName;      // "realName": the holder's name
    std::string IdCard;        // "idCard": the identity card number
    std::string Cvv2;          // "cvv2": never sent
    std::string ValidThru;     // "validThru": never sent
    std::string Province;      // "province": never sent
    std::string City;          // "city": never sent
};
