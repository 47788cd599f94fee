#include "qvEngine/records/SPos.h"

#include "MarketFacts.h"

namespace qvEngine {

SPos::SPos(const std::string& id, int direction) : InstrumentId(id), Direction(direction) {}

SPos::SPos(const std::string& id, int direction, int yesterday, int aim)
    : InstrumentId(id), Direction(direction), Yesterday(yesterday), Aim(aim) {}

bool SPos::operator==(const SPos& other) const {
    if (InstrumentId != other.InstrumentId || Direction != other.Direction) {
        return false;
    }
    if (market::IsUndistinguished(InstrumentId)) {
        return true;
    }
    return Yesterday == other.Yesterday && Aim == other.Aim;
}

bool SPos::operator<(const SPos& other) const {
    // std::string compares as unsigned bytes with a proper prefix first.
    if (const int order = InstrumentId.compare(other.InstrumentId); order != 0) {
        return order < 0;
    }
    if (Direction != other.Direction) {
        return Direction < other.Direction;
    }
    if (market::IsUndistinguished(InstrumentId)) {
        return false;
    }
    if (Yesterday != other.Yesterday) {
        return Yesterday < other.Yesterday;
    }
    return Aim < other.Aim;
}

std::string SPos::GetDebugString() const {
    std::string text = InstrumentId + " ";
    if (market::IsUndistinguished(InstrumentId)) {
        return text + (Direction == TD_BUY ? "买 " : "卖 ");
    }
    text += Direction == TD_BUY ? "多 " : "空 ";
    text += Aim == AIM_SPECULATION ? "投机 " : "套保 ";
    text += Yesterday != 0 ? "昨 " : "今 ";
    return text;
}

}  // namespace qvEngine
