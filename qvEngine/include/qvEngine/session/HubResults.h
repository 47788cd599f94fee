// Result records of the administration hub's account, investor, bank-card and payment requests.
// Each request owns its record and hands it to its observers by pointer
// (IFeedbackObserver::Update); observers copy what they keep and ask for the type with
// FeedbackParam::As<T>(). The record's Code is the request code from the start; Error and Text stay
// 0 and empty until an answer comes.
#pragma once

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

#include "qvEngine/session/BankCard.h"
#include "qvEngine/session/FeedbackParam.h"

// The staff queries (2001 to 2007): the answer's payload array as it came.
struct SJsonForMaintainBefore : public FeedbackParam {
    ~SJsonForMaintainBefore() override;

    Json::Value Data;   // null until an answer brings an array
    int Currency = -1;  // local currency number of a capital answer (2003); -1 while unknown
};

// The security questions (3005), both ways round; a pair whose id or text is already known keeps
// the first entry.
struct AllEncProblem : public FeedbackParam {
    ~AllEncProblem() override;

    std::map<unsigned, std::string> QuestionsById;
    std::map<std::string, unsigned> IdsByQuestion;
};

// The user's bound cards (4013).
struct SBankCardList : public FeedbackParam {
    ~SBankCardList() override;

    std::vector<SBankCard> Cards;
};

// One bank a card can come from.
struct SAvaBank {
    std::string BankCardType;  // "bankCardType"
    std::string BankCode;      // "bankCode"
    std::string BankName;      // "bankName"
};

// The banks of the local list (4012).
struct SAllAvaBankOfLocal : public FeedbackParam {
    ~SAllAvaBankOfLocal() override;

    std::vector<SAvaBank> Banks;
};

// One entry of a gateway's "barcodes".
struct SGatewayBarcode {
    std::string PayAddr;      // "payAddr"
    std::string BarcodeAddr;  // "barcodeAddr"
    std::string Name;         // "name"
    std::string CName;        // "cname": the Chinese name
};

// One payment gateway with its limits and rates.
struct SGateway {
    std::string Name;                       // "name"
    std::string Code;                       // "code"
    std::string Description;                // "desciption" (the server's spelling)
    std::string Reserved;                   // no key fills it
    std::string PrivateKey;                 // "privateKey": never logged
    std::string ResultOkUrl;                // "resultOkUrl"
    std::string ResultFailUrl;              // "resultFailUrl"
    std::string TargetAddr;                 // "targetAddr"
    std::string NotifyUrl;                  // "notifyUrl"
    std::string MerchantId;                 // "merchantId"
    std::string GatewayTargetAddr;          // "gatewayTargetAddr"
    std::vector<SGatewayBarcode> Barcodes;  // "barcodes"
    unsigned GatewayType = 0;               // "gatewayType"
    unsigned GatewayMode = 0;               // "gatewayMode"
    double PayMinCommission = 0.0;          // "payMinCommission"
    double RefundMinValue = 0.0;            // "refundMinValue"
    double RefundCommissionRate = 0.0;      // "refundCommissionRate"
    double PayMinValue = 0.0;               // "payMinValue"
    double PayCommissionRate = 0.0;         // "payCommissionRate"
    double RefundMaxValue = 0.0;            // "refundMaxValue"
    double RefundMinCommission = 0.0;       // "refundMinCommission"
    int AgreementRequired = 0;              // "agreementRequired": 1 for "Y"
    std::string IconUrl;                    // "iconUrl"
    std::string GatewayDesc;                // "gateway_desc"
};

// The payment gateways (4001).
struct SGatewayList : public FeedbackParam {
    ~SGatewayList() override;

    std::vector<SGateway> Gateways;
};

// A QR-code payment (4015): the answer's two texts.
struct SQRCodePaymentValidate : public FeedbackParam {
    ~SQRCodePaymentValidate() override;

    std::string First;   // element 2
    std::string Second;  // element 3
};
