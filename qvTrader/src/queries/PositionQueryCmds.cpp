#include "queries/PositionQueryCmds.h"

#include <algorithm>

#include "JsonMoney.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/Currency.h"
#include "queries/LotCommission.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;
using qvEngine::SPositionInfo;

namespace {

// The position of the key in positions, added when missing.
SPositionInfo& PositionOf(qvEngine::PositionInfos& positions, const qvEngine::SPos& key) {
    if (SPositionInfo* found = positions.Find(key)) {
        return *found;
    }
    RefPtr<SPositionInfo> added = new SPositionInfo(key);
    positions.Add(added.get());
    return *added;
}

int64_t Commission(int user, const SPositionInfo& position, const SPositionInfo::Detail& lot) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    if (node == nullptr || market == nullptr) {
        return 0;
    }
    const int kind = position.Pos.Direction == qvEngine::TD_BUY ? 0 : 1;
    const auto [perLot, byValue] = node->GetCommissionRate(user, position.Pos.InstrumentId, kind);
    return LotCommission(perLot, byValue, market->GetExchangeUnit(position.ProductCode), lot.Price,
                         market->GetPriceDotCount(position.ProductCode), lot.Volume);
}

// Observers hear the result once; 1 keeps the command for the next page.
int Finish(hostLib::ICommand& command,
           int status,
           PositionParam& result,
           PositionParam* summary,
           int user,
           const Json::Value& data,
           bool logFailure) {
    if (status == ANSWER_PARTIAL) {
        return 1;
    }
    if (status != ANSWER_SUCCESS) {
        result.Error = 1;
        result.Text = status == ANSWER_FAILURE ? AnswerText(data) : kUnknownStatusText;
        result.Positions.Clear();
        if (summary != nullptr) {
            summary->UserErrors[user] = result.Text;
        }
        if (logFailure) {
            qvEngine::CLog::instance()->Error("[Command] [获取用户:%d持仓信息出错, 原因:%s]", user,
                                              result.Text.c_str());
        }
    }
    FeedbackParam* told = &result;
    command.Notify<qvEngine::IFeedbackObserver>(
        [&](qvEngine::IFeedbackObserver& o) { o.Update(told); });
    return 2;
}

}  // namespace

qvEngine::SPos ReadPositionKey(const Json::Value& object) {
    qvEngine::SPos key;
    key.InstrumentId = JsonRead::String(object, "instrument_id", "");
    key.Direction =
        JsonRead::Int(object, "direction", 0) == 1 ? qvEngine::TD_BUY : qvEngine::TD_SELL;
    key.Yesterday = JsonRead::Int(object, "type", 0) == qvEngine::POS_TODAY ? 0 : 1;
    key.Aim =
        JsonRead::Int(object, "vorh", 0) == 1 ? qvEngine::AIM_SPECULATION : qvEngine::AIM_HEDGE;
    return key;
}

void ReadAggregatedPositions(const Json::Value& records, qvEngine::PositionInfos& positions) {
    for (const Json::Value& object : Records(records)) {
        SPositionInfo& position = PositionOf(positions, ReadPositionKey(object));
        position.ProductCode = JsonRead::String(object, "product_code", "");
        position.FrozenVolume = JsonRead::Int(object, "frozen_volume", 0);
        position.OpenTime = JsonRead::UInt(object, "updated_at", 0);
        SPositionInfo::Detail lot;
        lot.Price = JsonToInt64(object, "cost", 0);
        lot.Volume = JsonRead::UInt(object, "volume", 0);
        lot.Margin = JsonToInt64(object, "margin", 0);
        lot.Commission = JsonToInt64(object, "commission", 0);
        position.Open(lot);
    }
}

void ReadDetailedPositions(const Json::Value& records,
                           int user,
                           qvEngine::PositionInfos& positions) {
    for (const Json::Value& object : Records(records)) {
        SPositionInfo& position = PositionOf(positions, ReadPositionKey(object));
        position.ProductCode = JsonRead::String(object, "product_code", "");
        JsonRead::TryInt(JsonRead::Member(object, "dec_in_price"), &position.DecInPrice);
        SPositionInfo::Detail lot;
        lot.ContractNo = JsonRead::String(object, "contract_no", "");
        lot.OrderId = IntegerText(JsonRead::Member(object, "order_id"));
        lot.Price = g_PriceServer2Local(JsonToInt64(object, "price", 0), position.ProductCode);
        lot.Volume = JsonRead::UInt(object, "volume", 0);
        lot.FrozenVolume = JsonRead::Int(object, "frozen_volume", 0);
        lot.Margin = JsonToInt64(object, "margin", 0);
        lot.CreatedAt = JsonRead::UInt(object, "created_at", 0);
        lot.InitiatorId = JsonRead::Int(object, "initiator_id", -1);
        position.FrozenVolume += std::max(lot.FrozenVolume, 0);
        if (lot.CreatedAt != 0 &&
            (position.FirstOpenTime == 0 || lot.CreatedAt < position.FirstOpenTime)) {
            position.FirstOpenTime = lot.CreatedAt;
            position.OpenTime = lot.CreatedAt;
        }
        lot.Commission = Commission(user, position, lot);
        position.Open(lot);
    }
}

CQryPositionCmd::CQryPositionCmd(int user, PositionParam* summary)
    : user_(user),
      description_("获取用户持仓信息..."),
      result_(new PositionParam),
      summary_(summary) {}

CQryPositionCmd::~CQryPositionCmd() = default;

void CQryPositionCmd::BuildRequest() {
    Json::Value body(Json::arrayValue);
    body.append(user_);
    SetRequest(StandardRequest(kCode, body));
    description_ = "获取用户:" + std::to_string(user_) + "持仓信息";
}

int CQryPositionCmd::ProcessFeedback(Json::Value& answer) {
    result_->Code = kCode;
    result_->Error = 0;
    result_->Kind = MultiUserParam::KIND_ONE_ACCOUNT;
    result_->UserId = user_;
    const int status = AnswerStatus(answer);
    if (status == ANSWER_SUCCESS || status == ANSWER_PARTIAL) {
        ReadAggregatedPositions(AnswerData(answer), result_->Positions);
    }
    return Finish(*this, status, *result_, summary_.get(), user_, AnswerData(answer), false);
}

CQryPositionCmd2::CQryPositionCmd2(int user)
    : user_(user), description_("获取用户持仓信息..."), result_(new PositionParam) {}

CQryPositionCmd2::~CQryPositionCmd2() = default;

void CQryPositionCmd2::BuildRequest() {
    Json::Value body(Json::arrayValue);
    body.append(user_);
    SetRequest(StandardRequest(kCode, body));
    description_ = "获取用户:" + std::to_string(user_) + "持仓信息";
}

void CQryPositionCmd2::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = kQueryMsgType;
    link = hostLib::CMD_LINK_QUERY;
}

int CQryPositionCmd2::ProcessFeedback(Json::Value& answer) {
    result_->Code = kCode;
    result_->Error = 0;
    result_->UserId = user_;
    const int status = AnswerStatus(answer);
    if (status == ANSWER_SUCCESS || status == ANSWER_PARTIAL) {
        ReadDetailedPositions(AnswerData(answer), user_, result_->Positions);
    }
    return Finish(*this, status, *result_, nullptr, user_, AnswerData(answer), true);
}

}  // namespace qvtrader
