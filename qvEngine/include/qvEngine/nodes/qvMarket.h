// Node interface of the market data module (node type 4).
// Each operation is added with the module that implements it, in the interface's slot order.
//
// Every code argument is an instrument code or a product (variety) code; a lookup tries the
// instrument first and then the variety of the code. A getter never fails: a code the node does not
// hold answers 0, -1, "" or null as listed.
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/TickBase.h"
#include "qvEngine/qvNode.h"

// The market node's instrument record, defined by the market data module.
struct SInstrument;

class qvMarket : public qvNode {
public:
    ~qvMarket() override;

    // Volume multiple (contract multiplier) of the instrument, else of its variety; 300 for a code
    // starting with "if" in any case; else 0.
    virtual int GetExchangeUnit(const std::string& code) = 0;
    // Local currency number of the instrument, else of its variety; else -1.
    virtual int GetCurrency(const std::string& code) = 0;
    // 1 when the exchange number of the instrument (or, for a code that is no known instrument, of
    // the variety keyed by the code) is 1 to 5, else 0.
    virtual int IsDomesticExchange(const std::string& code) = 0;
    // Exchange number of the instrument, else of its variety: "SHFE" 1, "DCE" 2, "CFFEX" 3,
    // "CZCE" 4, "VMARKET" 5, any other exchange 6; 0 when neither carries an exchange.
    virtual int GetExchangeNo(const std::string& code) = 0;
    // Product code of a known instrument; for a domestic one without a product code, the code
    // without its last 4 characters when it is longer than 4; else "".
    virtual std::string GetVariety(const std::string& code) = 0;
    // The node's record of the instrument (subscribed ones first), owned by the node; null when
    // the code is not held.
    virtual SInstrument* GetInstrument(const std::string& code) = 0;
    // Price decimals of the lower-cased code's instrument, else of its variety; else -1.
    virtual int GetPriceDotCount(const std::string& code) = 0;
    // Latest price in the instrument's fixed-point units; 0 without market data.
    virtual int64_t GetLastPrice(const std::string& code) = 0;
    // month := 0; for a known instrument product := its product code and month := its contract
    // month (for a foreign one the number in the last two characters of its contract month).
    virtual void GetVarietyAndMonth(const std::string& instrument,
                                    std::string& product,
                                    int& month) = 0;

    // Decodes one binary quote packet of the real-time link (packet valid during the call only)
    // under the node's data lock, keeps the instrument's running figures in bases, and stores
    // and distributes the quote. Main thread.
    virtual void OnRealMarketData(const char* packet, int length, TickBases& bases) = 0;
};
