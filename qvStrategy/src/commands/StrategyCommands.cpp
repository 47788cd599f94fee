#include "StrategyCommands.h"

#include "StrategyImpl.h"
#include "hostLib/TDGUID.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/trade/TraderTypes.h"
#include "qvStrategy/StrategyCodec.h"

namespace strategy {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;
using qvEngine::SStrategyInfo;

namespace {

void Log(const std::string& line) {
    qvEngine::CSubmitLog::instance()->Report(line);
}

// Every strategy of the list answer's data, cached; their log lines written.
void CacheList(StrategyImpl& node, const Json::Value& data) {
    if (!data.isArray()) {
        return;
    }
    for (const Json::Value& item : data) {
        RefPtr<SStrategyInfo> info = new SStrategyInfo;
        qvEngine::DecodeStrategyItem(item, *info);
        node.SetStrategy(info.get());
        Log(info->GetDebugString(0));
    }
}

}  // namespace

void ClearDeleting(int sid) {
    if (StrategyImpl* node = CStrategyCommand::Node()) {
        if (SStrategyInfo* info = node->GetStrategy(sid)) {
            info->Deleting = 0;
        }
    }
}

void ReadSpecialStrategy(const Json::Value& item, SStrategyInfo& info) {
    qvEngine::DecodeStrategyItem(item, info);
    const Json::Value& descriptor = JsonRead::At(item, 1);
    const Json::Value& rules = JsonRead::At(item, 2);
    const Json::Value& family = JsonRead::At(JsonRead::Member(descriptor, "sid"), 0);
    int64_t number = -1;
    if (!JsonRead::TryInt64(family, &number)) {
        number = -1;
    }
    if (number == 1) {
        return;  // read by keyword above
    }
    info.Param.reset();
    info.Type = -1;
    if (number != 2) {
        return;
    }
    const Json::Value& sid = JsonRead::Member(descriptor, "sid");
    if (sid.isArray() && sid.size() == 1) {
        qvEngine::ReadPositionStopLoss(descriptor, rules, info);
    } else {
        qvEngine::ReadStopLoss(descriptor, rules, info);
    }
}

// ---- create

CCreateStrategyCmd::CCreateStrategyCmd(SStrategyInfo* info,
                                       int uid,
                                       qvEngine::NewStrategyParam* batch)
    : CStrategyCommand(CMD_CREATE_STRATEGY, "创建策略..."),
      info_(new SStrategyInfo(*info)),
      uid_(uid),
      batch_(batch) {}

bool CCreateStrategyCmd::Body(Json::Value& body) {
    info_->Uid = uid_;
    if (info_->Type == qvEngine::ST_UNDERGROUND_ORDER) {
        if (auto* prefill = dynamic_cast<qvEngine::PrefillParam*>(info_->Param.get())) {
            prefill->LocalId = hostLib::TDGUID(0).ToString();
        }
    }
    Json::Value descriptor;
    Json::Value rules;
    std::string why;
    if (qvEngine::EncodeStrategy(qvEngine::EStrategyRequest::kCreate, *info_, descriptor, rules,
                                 why) != qvEngine::EEncodeStrategy::kOk) {
        Refuse(why);
        return false;
    }
    body.append(descriptor);
    body.append(rules);
    Log(IdTag() + info_->GetDebugString(qvEngine::SOT_CREATE));
    return true;
}

int CCreateStrategyCmd::OnAnswer(bool passed, const Json::Value& data) {
    std::string line = IdTag();
    RefPtr<qvEngine::NewStrategyParam> record = new qvEngine::NewStrategyParam;
    record->Code = CMD_CREATE_STRATEGY;
    record->UserId = uid_;
    int sid = 0;
    if (passed && JsonRead::TryInt(data, &sid)) {
        RefPtr<SStrategyInfo> made = new SStrategyInfo;
        made->Copy(info_.get());
        made->Sid = sid;
        if (auto* trace = dynamic_cast<qvEngine::TraceParam*>(made->Param.get())) {
            if (made->Type == qvEngine::ST_TRACE_STOP_WIN ||
                made->Type == qvEngine::ST_TRACE_STOP_LOSS) {
                trace->PullbackEnabled = made->Type == qvEngine::ST_TRACE_STOP_LOSS ? 1 : 0;
                trace->PeakPrice = 0;
                trace->PeakInfo = 0;
                trace->MarketState = 1;
            }
        }
        if (StrategyImpl* node = Node()) {
            node->SetStrategy(made.get());
            node->NotifyStrategySync(made->Uid, TRADE_SYNC_STRATEGY);
        }
        line += "[创建策略 成功 ID:" + std::to_string(sid) + "]";
    } else {
        record->Error = 1;
        record->Text = passed ? "服务器应答的策略ID无效" : ReasonText(data);
        if (batch_) {
            batch_->UserErrors[uid_] = record->Text;
        }
        line += "[创建策略 失败 原因:" + record->Text + "]";
    }
    Log(line);
    Tell(record.get());
    return 2;
}

// ---- modify

CUpdateStrategyCmd::CUpdateStrategyCmd(const SStrategyInfo& info)
    : CStrategyCommand(CMD_UPDATE_STRATEGY, "修改策略..."), info_(new SStrategyInfo(info)) {}

bool CUpdateStrategyCmd::Body(Json::Value& body) {
    Json::Value descriptor;
    Json::Value rules;
    std::string why;
    if (qvEngine::EncodeStrategy(qvEngine::EStrategyRequest::kModify, *info_, descriptor, rules,
                                 why) != qvEngine::EEncodeStrategy::kOk) {
        Refuse(why);
        return false;
    }
    body.append(info_->Sid);
    body.append(descriptor);
    body.append(rules);
    Log(IdTag() + info_->GetDebugString(qvEngine::SOT_MODIFY + 2));
    return true;
}

int CUpdateStrategyCmd::OnAnswer(bool passed, const Json::Value& data) {
    std::string line = IdTag();
    RefPtr<FeedbackParam> record = new FeedbackParam(CMD_UPDATE_STRATEGY, 0, {});
    if (passed) {
        RefPtr<SStrategyInfo> made = new SStrategyInfo;
        made->Copy(info_.get());
        StrategyImpl* node = Node();
        SStrategyInfo* cached = node ? node->GetStrategy(made->Sid) : nullptr;
        auto* now = dynamic_cast<qvEngine::TraceParam*>(made->Param.get());
        auto* before = cached ? dynamic_cast<qvEngine::TraceParam*>(cached->Param.get()) : nullptr;
        if (now != nullptr && before != nullptr &&
            (made->Type == qvEngine::ST_TRACE_STOP_WIN ||
             made->Type == qvEngine::ST_TRACE_STOP_LOSS)) {
            now->PullbackEnabled = before->PullbackEnabled;
            now->PeakPrice = before->PeakPrice;
            now->PeakInfo = before->PeakInfo;
            now->MarketState = before->MarketState;
        }
        if (node != nullptr) {
            node->SetStrategy(made.get());
            node->NotifyStrategySync(made->Uid, TRADE_SYNC_STRATEGY);
        }
        line += "[修改策略 成功]";
    } else {
        record->Error = 1;
        record->Text = ReasonText(data);
        line += "[修改策略 失败 原因:" + record->Text + "]";
    }
    Log(line);
    Tell(record.get());
    return 2;
}

// ---- delete

CDelStrategyCmd::CDelStrategyCmd(int sid, qvEngine::DelStrategyParam* batch)
    : CStrategyCommand(CMD_DEL_STRATEGY, "删除策略..."), sid_(sid), batch_(batch) {}

bool CDelStrategyCmd::Body(Json::Value& body) {
    body.append(sid_);
    Log(IdTag() + " [请求服务器端删除策略:" + std::to_string(sid_) + "]");
    return true;
}

int CDelStrategyCmd::OnAnswer(bool passed, const Json::Value& data) {
    RefPtr<qvEngine::DelStrategyParam> record = new qvEngine::DelStrategyParam;
    record->Code = CMD_DEL_STRATEGY;
    record->UserId = sid_;
    std::string line = IdTag() + " [服务器端删除策略:" + std::to_string(sid_) + " ";
    if (passed) {
        line += "成功]";
        if (StrategyImpl* node = Node()) {
            node->RemoveStrategy(sid_);
            node->NotifyStrategySync(0, TRADE_SYNC_STRATEGY);
        }
    } else {
        record->Error = 1;
        record->Text = ReasonText(data);
        line += "失败, 原因:" + record->Text + "]";
        ClearDeleting(sid_);
        if (batch_) {
            batch_->UserErrors[sid_] = record->Text;
        }
    }
    Log(line);
    Tell(record.get());
    return 2;
}

// ---- user query

CQryUsrStrategyCmd::CQryUsrStrategyCmd(int uid, qvEngine::QryStrategyParam* batch)
    : CStrategyCommand(CMD_QRY_USR_STRATEGY, "获取用户策略信息"), uid_(uid), batch_(batch) {}

bool CQryUsrStrategyCmd::Body(Json::Value& body) {
    body.append(uid_);
    return true;
}

int CQryUsrStrategyCmd::OnAnswer(bool passed, const Json::Value& data) {
    RefPtr<qvEngine::QryStrategyParam> record = new qvEngine::QryStrategyParam;
    record->Code = CMD_QRY_USR_STRATEGY;
    record->UserId = uid_;
    if (passed) {
        if (StrategyImpl* node = Node()) {
            for (const auto& [sid, info] : node->GetStrategies(uid_)) {
                node->RemoveStrategy(sid);
            }
            CacheList(*node, data);
            node->NotifyStrategySync(uid_, TRADE_SYNC_STRATEGY);
        }
    } else {
        record->Error = 1;
        record->Text = ReasonText(data);
        if (batch_) {
            batch_->UserErrors[uid_] = record->Text;
        }
    }
    Tell(record.get());
    return 2;
}

// ---- special query

CQrySpcStrategyCmd::CQrySpcStrategyCmd(int uid)
    : CStrategyCommand(CMD_QRY_SPC_STRATEGY, "获取用户策略信息"), uid_(uid) {}

bool CQrySpcStrategyCmd::Body(Json::Value& body) {
    body.append(uid_);
    return true;
}

int CQrySpcStrategyCmd::OnAnswer(bool passed, const Json::Value& data) {
    RefPtr<FeedbackParam> record = new FeedbackParam(CMD_QRY_SPC_STRATEGY, 0, {});
    if (passed) {
        RefPtr<SStrategyInfo> info = new SStrategyInfo;
        ReadSpecialStrategy(data, *info);
        if (StrategyImpl* node = Node()) {
            node->SetStrategy(info.get());
            node->NotifyStrategySync(uid_, TRADE_SYNC_STRATEGY);
        }
    } else {
        record->Error = 1;
        record->Text = ReasonText(data);
    }
    Tell(record.get());
    return 2;
}

}  // namespace strategy
