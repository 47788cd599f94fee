// The answer keys of the service's records and the fields they fill, declared once per record.
// A missing or mistyped key reads as an empty text or 0, except where a reader says otherwise.
#pragma once

#include <json/value.h>

#include "qvEngine/script/ProgramRecords.h"

namespace script {

// A program of the list answer (4506): "id", "author_id", "author", "name", "file", "desc",
// "created_at", "updated_at".
void ReadListedPTrader(const Json::Value& item, qvEngine::SPTrader* trader);

// The stored program of an add or modify answer (4501, 4503): the list's keys and "invokedAt",
// "runInterval", "logLevel" (the last two only when present), and the code and header line count
// from "body".
void ReadStoredPTrader(const Json::Value& object, qvEngine::SPTrader* trader);

// The header object of a code answer (4515, 4517): "Trader.author", "Trader.name", "Trader.desc",
// "Trader.invokedAt", and "Trader.runInterval", "Trader.logLevel" only when present.
void ReadPTraderHeader(const Json::Value& object, qvEngine::SPTrader* trader);

void ReadInstance(const Json::Value& item, qvEngine::SPTraderInstance* instance);
void ReadTrade(const Json::Value& item, qvEngine::SPTraderTrade* trade);
void ReadReport(const Json::Value& object, qvEngine::PTraderInstanceReportParam* report);
void ReadTimeSpan(const Json::Value& item, qvEngine::STradeTimeSpan* span);

}  // namespace script
