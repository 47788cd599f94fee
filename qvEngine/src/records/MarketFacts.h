// What the trading records ask the market node, with the answers for an unknown instrument when no
// market node is registered (a record may outlive the market module, and tests run without one).
#pragma once

#include <string>

namespace qvEngine::market {

// Contract multiplier; 0 when unknown.
int ExchangeUnit(const std::string& code);
// Price decimals; -1 when unknown.
int PriceDotCount(const std::string& code);
// Price decimals of the instrument, else of the product code.
int PriceDotCount(const std::string& instrument, const std::string& product);
// Exchange number 1 to 6; 0 when unknown.
int ExchangeNo(const std::string& code);
// Exchange number 1 to 5.
bool IsDomestic(const std::string& code);
// A foreign instrument that the market node knows: it has one position per direction, so the
// yesterday flag and the aim neither tell positions apart nor show in texts.
bool IsUndistinguished(const std::string& code);

}  // namespace qvEngine::market
