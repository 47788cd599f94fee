// Which take-profit and stop-loss legs one request can carry. An order with attached legs and a
// conditional order send both legs under one "stop_type": the take-profit's, written last. So the
// pair must read back correctly under that one type.
#pragma once

#include <string>

#include "qvEngine/records/WinlossStrategy.h"

// true for either leg alone (a null leg is absent), two fixed legs of the same stop type, or a
// trailing take-profit with a fixed stop-loss by price difference. false, with the text for the
// user in why, for any other pair.
bool LegsCanBeSent(const WinlossStrategy* takeProfit,
                   const WinlossStrategy* stopLoss,
                   std::string& why);
