// What reading a settlement statement needs to know beyond the answer: who is logged in and under
// which names, the instruments' price decimals and currencies, and the users' exchange rates.
// NodeStatementFacts asks the nodes of the registry at each call; tests hand in their own.
#pragma once

#include <string>

namespace qvtrader {

class StatementFacts {
public:
    virtual ~StatementFacts();

    // The investor of this session (0 before a log-in).
    virtual int LoggedInInvestor() const = 0;
    // The logged-in user's profile names.
    virtual std::string ProfileName() const = 0;
    virtual std::string ProfileUserName() const = 0;
    // The instrument's price decimals, -1 when unknown.
    virtual int PriceDecimals(const std::string& instrument) const = 0;
    // The instrument's local currency number, -1 when unknown.
    virtual int Currency(const std::string& instrument) const = 0;
    // The user's rate for the currency, 1.0 when not known.
    virtual double ExchangeRate(int user, int currency) const = 0;
};

class NodeStatementFacts : public StatementFacts {
public:
    int LoggedInInvestor() const override;
    std::string ProfileName() const override;
    std::string ProfileUserName() const override;
    int PriceDecimals(const std::string& instrument) const override;
    int Currency(const std::string& instrument) const override;
    double ExchangeRate(int user, int currency) const override;
};

}  // namespace qvtrader
