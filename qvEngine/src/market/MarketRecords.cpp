#include "qvEngine/market/Instrument.h"
#include "qvEngine/market/KLineRecords.h"
#include "qvEngine/market/MarketInfo.h"

SMarketInfo::~SMarketInfo() = default;
SInstrument::~SInstrument() = default;
SVariety::~SVariety() = default;
SKLineData::~SKLineData() = default;
