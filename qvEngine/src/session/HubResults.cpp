// Out-of-line destructors of the hub's result records, so that their type information lives once,
// in this library.
#include "qvEngine/session/HubResults.h"

SJsonForMaintainBefore::~SJsonForMaintainBefore() = default;
AllEncProblem::~AllEncProblem() = default;
SBankCardList::~SBankCardList() = default;
SAllAvaBankOfLocal::~SAllAvaBankOfLocal() = default;
SGatewayList::~SGatewayList() = default;
SQRCodePaymentValidate::~SQRCodePaymentValidate() = default;
