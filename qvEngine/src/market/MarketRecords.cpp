#include "qvEngine/market/Instrument.h"
#include "qvEngine/market/KLineRecords.h"
#include "qvEngine/market/MarketInfo.h"
#include "qvEngine/nodes/IKLineData.h"

SMarketInfo::~SMarketInfo() = default;
SInstrument::~SInstrument() = default;
SVariety::~SVariety() = default;
SKLineData::~SKLineData() = default;
IKLineData::~IKLineData() = default;
