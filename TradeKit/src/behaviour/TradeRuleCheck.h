// Behaviour control: while the broker's rules are on, every order must carry a take-profit and a
// stop-loss leg by price difference whose distances lie within the bounds of its variety, and
// closing, clearing and reversing by hand are refused. The check may change the operation before
// it is sent (fixed volume, fixed leg values, legs closing at market price); the record keeps the
// stop values of each order that passed.
//
// The limits of a rule count minimum price units: they are multiplied by the instrument's tick with
// an overflow check. A rule that cannot be applied (a product beyond 64 bits, or a fixed volume
// below one lot) refuses the order as a variety without a rule does, and is logged.
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/SSubmitInfo.h"
#include "qvEngine/session/TradeRule.h"

struct WinlossStrategy;

namespace tradeKit {

// What the check needs to know besides the rules and the operation.
class BehaviourFacts {
public:
    virtual ~BehaviourFacts();
    virtual std::string Variety(const std::string& instrument) = 0;
    virtual int64_t Tick(const std::string& instrument) = 0;
    // Price decimals of a variety; -1 when not known.
    virtual int Decimals(const std::string& variety) = 0;
    virtual bool HasConditionalOrder(int user, const std::string& instrument) = 0;
    virtual bool HasOrder(int user, const std::string& instrument) = 0;
    virtual bool HasPosition(int user, const std::string& instrument) = 0;
    // The legs the trader node keeps for the order's position (either may stay null).
    virtual void KeptLegs(const qvEngine::SSubmitInfo& info,
                          qvEngine::RefPtr<WinlossStrategy>& takeProfit,
                          qvEngine::RefPtr<WinlossStrategy>& stopLoss) = 0;
};

// True lets the operation go on; false refuses it and *refusal holds the text for the user.
bool CheckByTradeRule(const qvEngine::TradeRule& rule,
                      qvEngine::SSubmitInfo& info,
                      BehaviourFacts& facts,
                      std::string* refusal);

// Records the stop values of an operation that passed, when the rules are on, its variety has a
// rule and it carries both legs.
void RecordStops(qvEngine::TradeRule& rule,
                 const qvEngine::SSubmitInfo& info,
                 BehaviourFacts& facts);

}  // namespace tradeKit
