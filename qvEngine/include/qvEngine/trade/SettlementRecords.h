// A settlement statement (the settlement list answer or one statement of a statement query) and its
// lines. Money is a signed 64-bit count of hundredths; fields an answer does not carry hold zero.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/session/FeedbackParam.h"
#include "qvEngine/trade/CapitalRecords.h"

struct SettlementTrade : public qvEngine::RefObj {
    std::string InstrumentId;
    std::string ProductCode;
    std::string Exchange;
    std::string DeliveredAt;
    int Volume = 0;
    int64_t Price = 0;
    int64_t TradePrice = 0;
    int IsSpeculation = 0;
    int IsBuy = 0;
    std::string TradeNo;
    int64_t CloseProfit = 0;
    int IsOpen = 0;
    int64_t Margin = 0;
    double Commission = 0;
    int64_t Cost = 0;
    unsigned TradeTime = 0;
    unsigned OpenTime = 0;
    int64_t Amount = 0;
    int DecInPrice = 0;
    double ExchangeRate = 0;

    SettlementTrade();
    ~SettlementTrade() override;
};

struct SettlementPosition : public qvEngine::RefObj {
    std::string InstrumentId;
    std::string ProductCode;
    unsigned OpeningTradingDay = 0;
    unsigned CreatedAt = 0;
    int PosTypeFlag = 0;
    int IsBuy = 0;
    int Volume = 0;
    int IsSpeculation = 0;
    int64_t OriginCost = 0;
    int64_t Cost = 0;
    int64_t PositionCost = 0;
    int64_t SettlementPrice = 0;
    int64_t WinByPosition = 0;
    int64_t Margin = 0;
    double Commission = 0;
    int DecInPrice = 0;
    double ExchangeRate = 0;

    SettlementPosition();
    ~SettlementPosition() override;
};

struct SCurrencyDetail : public qvEngine::RefObj {
    int64_t Commission = 0;
    int Currency = 0;
    int64_t Margin = 0;
    unsigned Uid = 0;
    int64_t WinByExit = 0;
    int64_t WinByPosition = 0;

    SCurrencyDetail();
    ~SCurrencyDetail() override;
};

struct SCreditChanges : public qvEngine::RefObj {
    int64_t Amount = 0;
    unsigned OccurredAt = 0;
    unsigned CreditChangeId = 0;
    std::string Comment;

    SCreditChanges();
    ~SCreditChanges() override;
};

struct SettlementList : public qvEngine::RefObj {
    unsigned Uid = 0;
    std::string Name;
    std::string UserName;
    unsigned TradingDay = 0;
    unsigned UserId = 0;
    int HasStatement = 0;
    int Type = 0;
    int BaseCurrency = 0;
    int64_t PreSettleTotalCap = 0;
    int64_t OpeningCapital = 0;
    int64_t PreSettleExpendableCap = 0;
    int64_t PreSettleMargin = 0;
    int64_t PreSettleCommission = 0;
    int64_t PreSettleWinByExit = 0;
    int64_t SettledTotalCap = 0;
    int64_t SettledInitCap = 0;
    int64_t SettledExpendableCap = 0;
    int64_t SettledMargin = 0;
    int64_t SettledCommission = 0;
    int64_t CreditLimit = 0;
    int64_t AvailableCredit = 0;
    int64_t InOutCredit = 0;
    int64_t InOutCap = 0;
    int64_t WinByExit = 0;
    int64_t WinByPosition = 0;
    int64_t Quality = 0;
    std::string ConfirmedAt;
    unsigned UpdatedAt = 0;
    std::string Content;
    std::vector<qvEngine::RefPtr<SettlementTrade>> Trades;
    std::vector<qvEngine::RefPtr<SettlementPosition>> Positions;
    std::list<qvEngine::RefPtr<SCapChanges>> CapitalChanges;
    std::vector<qvEngine::RefPtr<SCurrencyDetail>> CurrencyDetails;
    std::list<qvEngine::RefPtr<SCreditChanges>> CreditChanges;

    SettlementList();
    SettlementList(const SettlementList&);
    SettlementList& operator=(const SettlementList&);
    ~SettlementList() override;
};

// Result of a statement query (9506): one statement per answer part, in arrival order.
struct QrySettlementsParam : public FeedbackParam {
    std::list<qvEngine::RefPtr<SettlementList>> Settlements;

    QrySettlementsParam();
    ~QrySettlementsParam() override;
};

// One trade live-broadcast channel.
struct TradeBroadcastInfo {
    int Id = 0;
    unsigned Channel = 0;
    int ContentRank = 0;
    int RemainingDays = 0;
    int Days = 0;
    std::string ContinuesUnit;
    std::string UserName;
};

// Result of the broadcast list query (66003).
struct TradeBroadcastParam : public FeedbackParam {
    std::list<TradeBroadcastInfo> Broadcasts;

    TradeBroadcastParam();
    ~TradeBroadcastParam() override;
};
