// The settlement page of one statement: BuildSettlementHtml fills a CSettlementDoc from the
// template and a SettlementList (header, currency details, deposits and withdrawals, credit
// changes, trade rows, positions, their totals, then the neutral texts).
#pragma once

#include <string>

#include "qvEngine/trade/SettlementRecords.h"
#include "settlement/SettlementDoc.h"

namespace settlement {

// What the page needs to know of a product beyond the statement.
class ProductFacts {
public:
    virtual ~ProductFacts();
    // The exchange number of the product code (0 when unknown).
    virtual int ExchangeNo(const std::string& product) const = 0;
    // Whether the product trades on a domestic exchange.
    virtual bool IsDomestic(const std::string& product) const = 0;
};

// Asks the market node of the registry at each call (exchange 0, not domestic without one).
class MarketProductFacts : public ProductFacts {
public:
    int ExchangeNo(const std::string& product) const override;
    bool IsDomestic(const std::string& product) const override;
};

inline constexpr char kTemplateName[] = "SettlementTemplate.html";

// The template to read: the config folder's copy when there is one, else the one the build places
// beside the program.
std::string SettlementTemplatePath();

// Reads the template at SettlementTemplatePath() and builds the page with the market node's
// facts; false, with nothing built, when the template cannot be read.
bool BuildSettlementHtml(const SettlementList& list,
                         const std::string& company,
                         CSettlementDoc& doc);
// The same with the template path and product facts given.
bool BuildSettlementHtml(const SettlementList& list,
                         const std::string& company,
                         CSettlementDoc& doc,
                         const std::string& templatePath,
                         const ProductFacts& facts);
// Fills a doc whose template is already set.
void FillSettlementDoc(const SettlementList& list,
                       const std::string& company,
                       CSettlementDoc& doc,
                       const ProductFacts& facts);

}  // namespace settlement
