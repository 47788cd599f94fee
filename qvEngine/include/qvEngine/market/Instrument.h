// The market node's reference records: instruments, varieties (products) and exchange time zones.
// The node's maps own them through RefPtr; callers of its getters see the same objects.
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/RefObj.h"
#include "qvEngine/market/MarketInfo.h"

// Exchange numbers, from an exchange id text (exact match).
enum EExchangeNo : int {
    EXCHANGE_NONE = 0,
    EXCHANGE_SHFE = 1,
    EXCHANGE_DCE = 2,
    EXCHANGE_CFFEX = 3,
    EXCHANGE_CZCE = 4,
    EXCHANGE_VMARKET = 5,  // the last domestic one
    EXCHANGE_OTHER = 6,
};

struct SInstrument : public qvEngine::RefObj {
    ~SInstrument() override;

    // The number binary quotes carry; first, so that it shares a cache line with the reference
    // count (the quote decoder checks both on every tick).
    int id = 0;
    std::string code;
    std::string sc_name;
    std::string out_code;
    std::string contract_month;
    int64_t PriceTick = 0;  // price_tick when the server sent an integer
    double price_tick = 0;
    int Multiple = 0;  // volume_multiple when the server sent an integer
    int volume_multiple = 0;
    int dec_in_price = -1;
    int Currency = -1;  // local currency number
    std::string currency;
    int ExchangeNo = EXCHANGE_NONE;
    std::string exchange_id;
    std::string product_code;  // lower case
    std::string status;
    int is_trading = 0;
    int64_t UpperLimitPrice = 0;
    int64_t LowerLimitPrice = 0;
    int64_t PreSettlementPrice = 0;
    int64_t PreClosePrice = 0;
    int64_t OpenPrice = 0;
    int delivery_year = 0;
    int delivery_month = 0;
    std::string expire_date;
    std::string ctp_start_deliv_date;
    std::string ctp_end_deliv_date;
    // [0] the character whose code is delivery_month; [1] start and [2] end of delivery;
    // [3] and [4] open_time; [5] close_time.
    std::string Texts[6];
    int trade_duration = 0;
    int ctp_max_market_order_volume = 0;
    int ctp_min_market_order_volume = 0;
    int ctp_max_limit_order_volume = 0;
    int ctp_min_limit_order_volume = 0;
    std::string ctp_create_date;
    std::string ctp_open_date;
    int ctp_inst_life_phase = 0;
    int ctp_position_type = 0;
    int ctp_position_date_type = 0;
    double ctp_long_margin_ratio = 0;
    double ctp_short_margin_ratio = 0;
    qvEngine::RefPtr<SMarketInfo> LastTick;
};

struct SVariety : public qvEngine::RefObj {
    ~SVariety() override;

    int id = 0;
    std::string code;  // lower case
    int ExchangeNo = EXCHANGE_NONE;
    std::string exchange_id;
    int price_tick = 0;
    int volume_multiple = 0;
    int dec_in_price = -1;
    int Currency = -1;  // local currency number
    int product_class = 1;
};

struct SExchangeZone {
    std::string name;
    int offset = 0;  // UTC minus the zone's local time, in seconds: UTC+8 is -28800
    int calendar_id = 0;
};
