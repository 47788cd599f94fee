#include "returns/CheckReturn.h"

#include "MarketFacts.h"

namespace qvtrader {

namespace {

bool Described(const SReturn& ret) {
    if ((ret.Presence & PRESENT_ALL) == PRESENT_ALL) {
        return true;
    }
    return (ret.Presence & PRESENT_INSTRUMENT) != 0 && (ret.Presence & PRESENT_DIRECTION) != 0 &&
           market::IsDomestic(ret.Rtn->Pos.InstrumentId) == 0;
}

bool CheckOrder(const SReturn& ret, const qvEngine::SSubmitInfo* known, std::string& reasons) {
    const RtnSubmit& rtn = *ret.Rtn;
    bool bad = false;
    if (rtn.RequestId.empty()) {
        reasons += " 缺少Request_id";
        bad = true;
    }
    if (ret.Code == PUSH_ORDER_RETURN && (known == nullptr || known->RequestId.empty()) &&
        rtn.Id.empty()) {
        reasons += " 缺少报单ID信息";
        bad = true;
    }
    switch (rtn.OrderStatus) {
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
        case 14:
            if (!Described(ret) && known == nullptr) {
                reasons += "合约信息不足";
                return false;
            }
            if (bad) {
                return false;
            }
            break;
        case 10:
            break;
        case 7:
        case 8:
        case 9:
            return false;
        default:
            reasons += " 回报状态未知";
            return false;
    }
    if (ret.Code == PUSH_TRADE_RETURN) {
        bool accepted = true;
        if (rtn.ContractNo.empty()) {
            reasons += " 却少成交单号";
            accepted = false;
        }
        if (ret.Operation == qvEngine::OP_CLOSE && rtn.EntryContracts.empty()) {
            reasons += " 却少被平合同信息";
            accepted = false;
        }
        // A fill of no lots has nothing to apply.
        if (rtn.OrderStatus != 10 && rtn.VolTraded <= 0) {
            reasons += " 成交手数无效";
            accepted = false;
        }
        return accepted;
    }
    return true;
}

}  // namespace

bool CheckReturn(const SReturn& ret, const qvEngine::SSubmitInfo* known, std::string& reasons) {
    if (ret.CondType == 7) {
        if (Described(ret)) {
            return true;
        }
        reasons += "合约信息不足";
        return false;
    }
    switch (ret.Operation) {
        case qvEngine::OP_OPEN:
        case qvEngine::OP_CLOSE:
            return CheckOrder(ret, known, reasons);
        case qvEngine::OP_CLEAR:
        case qvEngine::OP_CANCEL_ALL:
        case qvEngine::OP_REVERSE: {
            const int status = ret.Rtn->OrderStatus;
            const size_t before = reasons.size();
            if (status != 7 && status != 8 && status != 9) {
                reasons += " 动作状态信息未知";
            }
            if (ret.Rtn->RequestId.empty()) {
                reasons += " 缺少Request_id";
            }
            return ret.Code == PUSH_ORDER_RETURN && reasons.size() == before;
        }
        default:
            reasons += " 回报的操作未知。";
            return false;
    }
}

}  // namespace qvtrader
