// The steps every order entry shares: the prompt, the confirmation and the hand-over to the trader
// node.
#pragma once

#include <cstdint>
#include <string>

#include "TradeKit/OrderEntry.h"
#include "qvEngine/records/SSubmitInfo.h"

namespace tradeKit {

// False when the confirmation callback answered 0 (nothing is to be sent).
bool Confirm(CConfirmContent& content);
// Tells the confirmation callback of an order still waiting for the gateway; its answer is unused.
void NoticePending(const std::string& requestId);
// The first of the user's open or close orders still waiting for the gateway, or null.
const qvEngine::SSubmitInfo* FirstPendingOrder(int user);

// A record for the logged-in investor, stamped with the server time.
qvEngine::RefPtr<qvEngine::SSubmitInfo> NewSubmit(int investor);

// Hands the record to the trader node. Not sent: prompts `notSentText` and gives false. Sent, or
// refused by the trader node (which tells its own text): true for sent, false for refused.
bool Submit(qvEngine::SSubmitInfo& info, const char* notSentText);

// CancelSubmit's steps; true when the cancellation went to the trader node (not when the user
// declined it, it was not sent or the trader node refused it).
bool SendCancel(const std::string& orderId);

// ASCII letters raised / lowered.
std::string Upper(const std::string& text);
std::string Lower(const std::string& text);

}  // namespace tradeKit
