#include "qvEngine/records/Prefill.h"

#include <cstdio>

#include "MarketFacts.h"
#include "TriggerTexts.h"
#include "qvEngine/records/PriceMath.h"

namespace qvEngine {

PrefillCondition::~PrefillCondition() = default;
Prefill::~Prefill() = default;

std::string Prefill::GetPrefillName() const {
    switch (CondOrderType) {
        case PF_BY_TIME:
            return "根据时间";
        case PF_BY_PRICE:
            return "根据行情";
        default:
            return {};
    }
}

std::string Prefill::GetTriggerDesc() const {
    switch (CondOrderType) {
        case PF_BY_TIME:
            return texts::TriggerTimeText(*this);
        case PF_BY_PRICE:
            // The instrument's own decimals: a prefill keeps no product code to fall back on.
            return texts::TriggerPriceText(*this, market::PriceDotCount(InstrumentId));
        default:
            return {};
    }
}

namespace texts {

std::string TriggerTimeText(const PrefillCondition& condition) {
    const int t = condition.ScheduledTime;
    // Three ints of at most 11 characters each: the text always fits.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "当时间满足%02d:%02d:%02d时", t / 3600, (t % 3600) / 60,
                  t % 60);
    return buffer;
}

std::string TriggerPriceText(const PrefillCondition& condition, int decimals) {
    std::string text = "当价格";
    if (condition.StopBelow == 0) {
        text += ">";
    } else if (condition.StopBelow == 1) {
        text += "<";
    }
    return text + FormatPrice(decimals, condition.CondOrderPrice) + "时";
}

}  // namespace texts

}  // namespace qvEngine
