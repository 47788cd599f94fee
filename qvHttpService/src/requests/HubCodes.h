// Request codes of the administration hub's account, investor, bank-card and payment requests.
// They share numbers with commands of the trade gateway (2001, 3001 ...) but mean other things:
// this enumeration keeps them apart from those.
#pragma once

enum class EHubRequest : int {
    kAllRiskControlGroup = 2001,
    kAllMemInforInCertainGroup = 2002,
    kCapitalOfCertainInvestors = 2003,
    kPositionOfCertainInvestors = 2004,
    kSubmitOfCertainInvestors = 2005,
    kBasisInfoOfCertainInvestors = 2006,
    kDealOfCertainInvestors = 2007,
    kAuthenticateInformation = 3001,
    kVerifyMessage = 3002,
    kAllEncryptedProblem = 3005,
    kSetEncrypted = 3006,
    kAuthCodeOfEncrypted = 3011,
    kModifyUserBasicInfo = 3012,
    kModifyMobileWithFormerMobile = 3013,
    kFormerAuthCodeOfModifyMobile = 3014,
    kValidateNewMobileOfModifyMobile = 3015,
    kSetNewMobileOfModifyMobile = 3016,
    kGatewayList = 4001,
    kBindBankCardStep1 = 4004,
    kBindBankCardStep2 = 4005,
    kUnbindBankCard = 4006,
    kQuickPaymentStep1 = 4007,
    kQuickPaymentStep2 = 4008,
    kRefundStep2 = 4009,
    kAllAvailableBankOfLocal = 4012,
    kAvailableBankCardList = 4013,
    kQRCodePayment = 4015,
    kRefundStep1 = 4016,
};
