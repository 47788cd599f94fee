// The logged-in user's profile record, the lot rows of positions and the gain of a position at a
// price.
#include <limits>

#include "TradeKit/TradeData.h"
#include "data/LoggedInUser.h"
#include "nodes/Nodes.h"
#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/records/PriceMath.h"
#include "qvEngine/session/UserProfile.h"
#include "records/RecordConversions.h"

namespace tradeKit {

AccountInfo& GetAcountInfo() {
    static AccountInfo* info = new AccountInfo;
    qvClientMisc* misc = qvGetNode<qvClientMisc>(NODE_CLIENT_MISC);
    const qvEngine::SUeser* profile = misc != nullptr ? misc->GetUserProfile() : nullptr;
    if (profile != nullptr) {
        info->ProfileId = profile->Reserved;
        info->UserName = profile->username;
        info->Name = profile->name;
        info->IdCard = profile->id_card;
        info->Gender = profile->gender;
        info->Email = profile->email;
        info->QQ = profile->qq;
        info->Mobile = profile->mobile;
        info->Phone = profile->phone;
        info->Province = profile->province;
        info->City = profile->city;
        info->Address = profile->address;
        info->Remark = profile->description;
        info->Status = profile->status;
        info->ProfileFlag = profile->ExtraFlag;
        info->Tag1 = profile->tag_1;
        info->Tag2 = profile->tag_2;
        info->Contest = profile->contest;
    }
    return *info;
}

int GetPositions_D(int user, std::vector<Position>& out) {
    out.clear();
    qvTrader* trader = TraderNode("GetPositions_D");
    if (trader == nullptr) {
        return 1;
    }
    const qvEngine::PositionInfos& positions = trader->GetPositionInfos(user);
    for (int i = 0; i < positions.GetCount(); ++i) {
        ToLotPositions(out, *positions.GetAt(i));
    }
    return 1;
}

int64_t GetGainScalar(const Position& position, int64_t price) {
    if (price <= 0) {
        return 0;
    }
    qvMarket* market = MarketNode("GetGainScalar");
    if (market == nullptr) {
        return 0;
    }
    const int64_t multiple = market->GetExchangeUnit(position.InstrumentId);
    int64_t sum = 0;
    for (const PositionLot& lot : position.Lots) {
        int64_t move = 0;
        if (__builtin_sub_overflow(price, lot.Price, &move)) {
            move = data::Saturate(lot.Price > 0, "GetGainScalar");
        }
        const int64_t lots = data::MulMoney(move, lot.Volume, "GetGainScalar");
        sum = data::AddMoney(sum, data::MulMoney(lots, multiple, "GetGainScalar"), "GetGainScalar");
    }
    if (position.IsSell == 1) {
        sum =
            sum == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -sum;
    }
    return qvEngine::ToCents(market->GetPriceDotCount(position.InstrumentId), sum);
}

}  // namespace tradeKit
