#include "SectionTables.h"

#include <iterator>

namespace settlement {

namespace {

// clang-format off
const SPlaceholderName kCurrencyNames[] = {
    {"var_CurDetail_", "Currency",          nullptr},
    {"var_CurDetail_", "color_RealizedP/L", nullptr},
    {"var_CurDetail_", "RealizedP/L",       nullptr},
    {"var_CurDetail_", "color_MTMP/L",      nullptr},
    {"var_CurDetail_", "MTMP/L",            nullptr},
    {"var_CurDetail_", "Commission",        nullptr},
    {"var_CurDetail_", "color_Total",       nullptr},
    {"var_CurDetail_", "Total",             nullptr},
    {"var_CurDetail_", "MarginOccupied",    nullptr},
};
const SPlaceholderName kDepositNames[] = {
    {"var_D/W_",       "Date",      "--"},
    {"var_D/W_",       "Time",      "--"},
    {"var_D/W_",       "ID",        "0"},
    {"var_Align_D/W_", "Direction", nullptr},
    {"var_D/W_",       "Direction", "--"},
    {"var_D/W_",       "Amount",    "0.00"},
    {"var_D/W_",       "Currency",  "--"},
    {"var_D/W_",       "Info",      ""},
};
const SPlaceholderName kCreditNames[] = {
    {"var_CD_",       "Date",      "--"},
    {"var_CD_",       "Time",      "--"},
    {"var_CD_",       "ID",        "0"},
    {"var_Align_CD_", "Direction", nullptr},
    {"var_CD_",       "Direction", "--"},
    {"var_CD_",       "Amount",    "0.00"},
    {"var_CD_",       "Currency",  "--"},
    {"var_CD_",       "Info",      ""},
};
const SPlaceholderName kTradeNames[] = {
    {"var_TA_Date", "", nullptr},               {"var_TA_Time", "", nullptr},
    {"var_TA_ID", "", nullptr},                 {"var_TA_Exchange", "", nullptr},
    {"var_TA_Instrument", "", nullptr},         {"var_Align_TA_Direction", "", nullptr},
    {"var_color_TA_Direction", "", nullptr},    {"var_TA_Direction", "", nullptr},
    {"var_Align_TA_OpenClose", "", nullptr},    {"var_TA_OpenClose", "", nullptr},
    {"var_TA_TradePrice", "", nullptr},         {"var_TA_Volume", "", nullptr},
    {"var_TA_Currency_Comission", "", nullptr}, {"var_TA_Comission", "", nullptr},
    {"var_color_TA_Currency_Win", "", nullptr}, {"var_TA_CUrrency_Win", "", nullptr},
    {"var_color_TA_Win", "", nullptr},          {"var_TA_Win", "", nullptr},
    {"var_TA_RateExchange", "", nullptr},
};
const SPlaceholderName kPositionNames[] = {
    {"var_PD_",       "Date",            "--"},
    {"var_PD_",       "Time",            "--"},
    {"var_PD_",       "Exchange",        "--"},
    {"var_PD_",       "Instument",       "--"},
    {"var_Align_PD_", "Diretction",      nullptr},
    {"var_color_PD_", "Diretction",      nullptr},
    {"var_PD_",       "Diretction",      "--"},
    {"var_PD_",       "OriginCost",      "0.00"},
    {"var_PD_",       "TradePrice",      "0.00"},
    {"var_PD_",       "SettlePrice",     "0.00"},
    {"var_PD_",       "Volume",          "0"},
    {"var_PD_",       "Margin",          "0.00"},
    {"var_PD_",       "Currency_Margin", "0.00"},
    {"var_PD_",       "Win",             "0.00"},
    {"var_color_PD_", "Win",             nullptr},
    {"var_PD_",       "Currency_Win",    "0.00"},
    {"var_color_PD_", "Currency_Win",    nullptr},
    {"var_PD_",       "RateExchange",    "0.00"},
};

const SSectionTable kTables[] = {
    {"<!--Currency/DetailBegin", "Currency/DetailEnd-->", kCurrencyNames, std::size(kCurrencyNames), true},
    {"<!--D/WBegin",             "D/WEnd-->",             kDepositNames,  std::size(kDepositNames),  true},
    {"<!--CDBegin",              "CDEnd-->",              kCreditNames,   std::size(kCreditNames),   true},
    {"<!--TABegin",              "TAEnd-->",              kTradeNames,    std::size(kTradeNames),    false},
    {"<!--PDBegin",              "PDEnd-->",              kPositionNames, std::size(kPositionNames), true},
};
// clang-format on

}  // namespace

const SDefaultText kHeaderDefaults[] = {
    {"var_Company", "--"},        {"var_ClientID", "--"},     {"var_ClientName", "--"},
    {"var_SettlementDate", "--"}, {"var_CurrencyName", "--"}, {"var_CurrencyCode", "--"},
    {"var_Balanceb/f", "0.00"},   {"var_Balancec/f", "0.00"}, {"var_MTMP/L", "0.00"},
    {"var_Total", "0.00"},        {"var_FundAvail", "0.00"},  {"var_Deposit/Withdrawal", "0.00"},
    {"var_RealizedP/L", "0.00"},  {"var_Commission", "0.00"}, {"var_MarginOccupied", "0.00"},
    {"var_RiskDegree", "0.00"},
};
const size_t kHeaderDefaultCount = std::size(kHeaderDefaults);

const SSectionTable& TableOf(Section section) {
    return kTables[static_cast<size_t>(section)];
}

}  // namespace settlement
