// Out-of-line members of the order-entry records (their type information lives once, in this
// library).
#include "qvEngine/trade/OrderRecords.h"

RtnSubmit::RtnSubmit() = default;
RtnSubmit::RtnSubmit(const RtnSubmit&) = default;
RtnSubmit& RtnSubmit::operator=(const RtnSubmit&) = default;
RtnSubmit::~RtnSubmit() = default;

CancelPendingOrderParam::CancelPendingOrderParam() : FeedbackParam(kCode, 0, std::string()) {}
CancelPendingOrderParam::~CancelPendingOrderParam() = default;
