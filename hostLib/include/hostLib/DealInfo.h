// One deal (tick) of an instrument's history, as the market node buffers it and the local store
// keeps it by instrument and trading day.
#pragma once

#include <cstdint>

#include "qvEngine/RefObj.h"

struct SDealInfo : public qvEngine::RefObj {
    SDealInfo() = default;
    SDealInfo(const SDealInfo&) = default;
    SDealInfo& operator=(const SDealInfo&) = default;
    ~SDealInfo() override;

    unsigned long TradingDay = 0;  // yyyymmdd
    int64_t Time = 0;              // seconds since 1970
    int64_t Price = 0;             // with the instrument's decimals
    int64_t Volume = 0;
};
