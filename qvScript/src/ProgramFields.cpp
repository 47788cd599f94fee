#include "ProgramFields.h"

#include <string>

#include "ProgramHeader.h"
#include "qvEngine/json/JsonRead.h"

namespace script {

namespace {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::PTraderInstanceReportParam;
using qvEngine::SPTrader;
using qvEngine::SPTraderInstance;
using qvEngine::SPTraderTrade;
using qvEngine::STradeTimeSpan;

// One key and the field it fills: a text, an int, an unsigned, a signed 64-bit number or a double
// (exactly one member pointer is set).
template <typename Record>
struct SKey {
    const char* Key;
    std::string Record::*Text = nullptr;
    int Record::*Int = nullptr;
    unsigned Record::*UInt = nullptr;
    int64_t Record::*Int64 = nullptr;
    double Record::*Double = nullptr;
};

template <typename Record, size_t N>
void ReadKeys(const Json::Value& object, const SKey<Record> (&keys)[N], Record* record) {
    for (const SKey<Record>& key : keys) {
        const Json::Value& value = JsonRead::Member(object, key.Key);
        if (key.Text != nullptr) {
            record->*key.Text = JsonRead::String(value);
        } else if (key.Int != nullptr) {
            record->*key.Int = JsonRead::Int(value);
        } else if (key.UInt != nullptr) {
            record->*key.UInt = JsonRead::UInt(value);
        } else if (key.Int64 != nullptr) {
            record->*key.Int64 = JsonRead::Int64(value);
        } else if (key.Double != nullptr) {
            record->*key.Double = JsonRead::Double(value);
        }
    }
}

// An int field that keeps its value when the key is missing.
void ReadIntIfPresent(const Json::Value& object, const char* key, int* field) {
    if (JsonRead::Has(object, key)) {
        *field = JsonRead::Int(JsonRead::Member(object, key));
    }
}

// clang-format off
const SKey<SPTrader> kListedKeys[] = {
    {.Key = "id",         .UInt = &SPTrader::id},
    {.Key = "author_id",  .UInt = &SPTrader::author_id},
    {.Key = "author",     .Text = &SPTrader::author},
    {.Key = "name",       .Text = &SPTrader::name},
    {.Key = "file",       .Text = &SPTrader::file},
    {.Key = "desc",       .Text = &SPTrader::desc},
    {.Key = "created_at", .UInt = &SPTrader::created_at},
    {.Key = "updated_at", .UInt = &SPTrader::updated_at},
};
const SKey<SPTrader> kHeaderKeys[] = {
    {.Key = "Trader.author",    .Text = &SPTrader::author},
    {.Key = "Trader.name",      .Text = &SPTrader::name},
    {.Key = "Trader.desc",      .Text = &SPTrader::desc},
    {.Key = "Trader.invokedAt", .Text = &SPTrader::invokedAt},
};
const SKey<SPTraderInstance> kInstanceKeys[] = {
    {.Key = "id",          .Text = &SPTraderInstance::id},
    {.Key = "trader_id",   .Int = &SPTraderInstance::trader_id},
    {.Key = "name",        .Text = &SPTraderInstance::name},
    {.Key = "desc",        .Text = &SPTraderInstance::desc},
    {.Key = "applied_to",  .UInt = &SPTraderInstance::applied_to},
    {.Key = "applied_by",  .UInt = &SPTraderInstance::applied_by},
    {.Key = "status",      .Int = &SPTraderInstance::status},
    {.Key = "revision",    .Text = &SPTraderInstance::revision},
    {.Key = "created_at",  .UInt = &SPTraderInstance::created_at},
    {.Key = "updated_at",  .UInt = &SPTraderInstance::updated_at},
    {.Key = "launched_at", .UInt = &SPTraderInstance::launched_at},
};
// The price is a signed 64-bit number: prices below zero and above 2^32 exist.
const SKey<SPTraderTrade> kTradeKeys[] = {
    {.Key = "trade_no",      .Text = &SPTraderTrade::trade_no},
    {.Key = "offset_flag",   .Int = &SPTraderTrade::offset_flag},
    {.Key = "direction",     .Int = &SPTraderTrade::direction},
    {.Key = "trade_time",    .UInt = &SPTraderTrade::trade_time},
    {.Key = "price",         .Int64 = &SPTraderTrade::price},
    {.Key = "volume",        .Int = &SPTraderTrade::volume},
    {.Key = "instrument_id", .Text = &SPTraderTrade::instrument_id},
};
const SKey<PTraderInstanceReportParam> kReportKeys[] = {
    {.Key = "init_cash",             .Double = &PTraderInstanceReportParam::init_cash},
    {.Key = "profit_count",          .Int = &PTraderInstanceReportParam::profit_count},
    {.Key = "loss_count",            .Int = &PTraderInstanceReportParam::loss_count},
    {.Key = "profit_sum",            .Double = &PTraderInstanceReportParam::profit_sum},
    {.Key = "loss_sum",              .Double = &PTraderInstanceReportParam::loss_sum},
    {.Key = "profit",                .Double = &PTraderInstanceReportParam::profit},
    {.Key = "commission",            .Double = &PTraderInstanceReportParam::commission},
    {.Key = "max_cont_profit_count", .Int = &PTraderInstanceReportParam::max_cont_profit_count},
    {.Key = "max_cont_loss_count",   .Int = &PTraderInstanceReportParam::max_cont_loss_count},
    {.Key = "max_drawdown_rate",     .Double = &PTraderInstanceReportParam::max_drawdown_rate},
    {.Key = "max_drawdown_at",       .UInt = &PTraderInstanceReportParam::max_drawdown_at},
};
const SKey<STradeTimeSpan> kSpanKeys[] = {
    {.Key = "start_day",       .Text = &STradeTimeSpan::start_day},
    {.Key = "end_day",         .Text = &STradeTimeSpan::end_day},
    {.Key = "instrument_code", .Text = &STradeTimeSpan::instrument_code},
    {.Key = "product_code",    .Text = &STradeTimeSpan::product_code},
    {.Key = "expired_at",      .Text = &STradeTimeSpan::expired_at},
};
// clang-format on

}  // namespace

void ReadListedPTrader(const Json::Value& item, SPTrader* trader) {
    ReadKeys(item, kListedKeys, trader);
}

void ReadStoredPTrader(const Json::Value& object, SPTrader* trader) {
    ReadKeys(object, kListedKeys, trader);
    trader->invokedAt = JsonRead::String(JsonRead::Member(object, "invokedAt"));
    ReadIntIfPresent(object, "runInterval", &trader->runInterval);
    ReadIntIfPresent(object, "logLevel", &trader->logLevel);
    trader->HeaderLines =
        SplitHeader(JsonRead::String(JsonRead::Member(object, "body")), &trader->code);
}

void ReadPTraderHeader(const Json::Value& object, SPTrader* trader) {
    ReadKeys(object, kHeaderKeys, trader);
    ReadIntIfPresent(object, "Trader.runInterval", &trader->runInterval);
    ReadIntIfPresent(object, "Trader.logLevel", &trader->logLevel);
}

void ReadInstance(const Json::Value& item, SPTraderInstance* instance) {
    ReadKeys(item, kInstanceKeys, instance);
    instance->sandbox = JsonRead::Int(JsonRead::Member(item, "sandbox")) != 0;
}

void ReadTrade(const Json::Value& item, SPTraderTrade* trade) {
    ReadKeys(item, kTradeKeys, trade);
}

void ReadReport(const Json::Value& object, PTraderInstanceReportParam* report) {
    ReadKeys(object, kReportKeys, report);
}

void ReadTimeSpan(const Json::Value& item, STradeTimeSpan* span) {
    ReadKeys(item, kSpanKeys, span);
}

}  // namespace script
