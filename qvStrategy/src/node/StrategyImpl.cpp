#include "StrategyImpl.h"

#include "ListCommands.h"
#include "StrategyBatches.h"
#include "StrategyCommands.h"
#include "StrategyNotices.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/Check.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/trade/TraderTypes.h"

using qvEngine::RefPtr;
using qvEngine::SStrategyInfo;

namespace {

// The batch while the runner still holds it; null when it ended inside the call (a send the link
// refused ends it at once, and its observers heard the final notice): the caller never gets a
// batch that is already freed.
template <typename Batch>
Batch* StillRunning(const RefPtr<Batch>& batch) {
    return batch->referenceCount() > 1 ? batch.get() : nullptr;
}

}  // namespace

StrategyImpl::StrategyImpl() = default;

StrategyImpl::~StrategyImpl() {
    hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance();
    if (manager != nullptr && notices_) {
        manager->UnReg4Processor(notices_.get());
    }
}

void StrategyImpl::Init() {
    hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance();
    if (manager == nullptr) {
        qvEngine::CLog::instance()->Error("[Strategy] [没有命令管理器, 收不到服务器通知]");
        return;
    }
    if (!notices_) {
        notices_ = new strategy::CNotifyCmd;
    }
    // Registered with the manager of this start, once: the client-base node makes a new manager
    // each time the nodes start again, and the first one's registrations went with it.
    manager->UnReg4Processor(notices_.get());
    manager->Reg4Processor({strategy::kPushCode, strategy::kPushCode}, notices_.get());
}

void StrategyImpl::Release() {}

int StrategyImpl::Send(hostLib::ICommand* raw, Observer* observer) {
    RefPtr<hostLib::ICommand> command = raw;
    if (!qvEngine::MainLoop().IsLoopThread()) {
        qvEngine::ReportWrongThread("qvStrategy command");
        return CMD_RET_DISCONNECTED;
    }
    if (observer != nullptr) {
        command->addObserver(observer);
    }
    hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance();
    if (manager != nullptr) {
        manager->PushCommand(command.get());
    }
    command->BuildRequest();
    auto* own = dynamic_cast<strategy::CStrategyCommand*>(command.get());
    if (own != nullptr && own->Refused()) {
        // Nothing to send: the command leaves the manager, the caller hears why.
        if (manager != nullptr) {
            manager->StopCommand(command->GetGUID());
        }
        if (!own->Why().empty()) {
            qvEngine::RefPtr<FeedbackParam> record = new FeedbackParam(own->Code(), 1, own->Why());
            command->Notify<qvEngine::IFeedbackObserver>(
                [&](qvEngine::IFeedbackObserver& o) { o.Update(record.get()); });
        }
        return CMD_RET_REFUSED;
    }
    return command->SendOut();
}

void StrategyImpl::Run(hostLib::INewCommand* raw, Observer* observer) {
    RefPtr<hostLib::INewCommand> batch = raw;
    if (observer != nullptr) {
        batch->addObserver(observer);
    }
    hostLib::CParallelCommunicate* runner = hostLib::CParallelCommunicate::Instance();
    runner->PushCommand(batch.get());
    runner->BuildRequest();
    runner->SendOut();
}

CNewStrategyNewCmd* StrategyImpl::CreateStrategies(const std::set<int>& uids,
                                                   SStrategyInfo* info,
                                                   Observer* observer) {
    if (info == nullptr) {
        return nullptr;
    }
    RefPtr<CNewStrategyNewCmd> batch = new CNewStrategyNewCmd(uids, info);
    Run(batch.get(), observer);
    return StillRunning(batch);
}

int StrategyImpl::CreateStrategy(SStrategyInfo* info, Observer* observer) {
    if (info == nullptr) {
        return CMD_RET_REFUSED;
    }
    return Send(new strategy::CCreateStrategyCmd(info, info->Uid, nullptr), observer);
}

int StrategyImpl::UpdateStrategy(SStrategyInfo* info, Observer* observer) {
    if (info == nullptr) {
        return CMD_RET_REFUSED;
    }
    return Send(new strategy::CUpdateStrategyCmd(*info), observer);
}

CDelStrategyNewCmd* StrategyImpl::DeleteStrategies(const std::set<int>& sids, Observer* observer) {
    std::set<int> remaining;
    for (int sid : sids) {
        SStrategyInfo* info = GetStrategy(sid);
        if (info != nullptr) {
            if (info->Deleting == 1) {
                continue;  // a delete is already under way
            }
            info->Deleting = 1;
        }
        remaining.insert(sid);
    }
    if (remaining.empty()) {
        return nullptr;
    }
    RefPtr<CDelStrategyNewCmd> batch = new CDelStrategyNewCmd(remaining);
    Run(batch.get(), observer);
    return StillRunning(batch);
}

std::map<int, SStrategyInfo*> StrategyImpl::GetStrategies(int uid) {
    std::map<int, SStrategyInfo*> found;
    const auto user = by_user_.find(uid);
    if (user == by_user_.end()) {
        return found;
    }
    for (int sid : user->second) {
        const auto it = cache_.find(sid);
        if (it != cache_.end()) {
            found.emplace(sid, it->second.Info.get());
        }
    }
    return found;
}

SStrategyInfo* StrategyImpl::GetStrategy(int sid) {
    const auto it = cache_.find(sid);
    return it == cache_.end() ? nullptr : it->second.Info.get();
}

void StrategyImpl::SetStrategy(SStrategyInfo* info) {
    if (info == nullptr) {
        return;
    }
    RefPtr<SStrategyInfo> keep = info;
    SCached& entry = cache_[info->Sid];
    if (entry.Info) {
        Unindex(entry.Uid, info->Sid);
    }
    entry.Info = keep;
    entry.Uid = info->Uid;
    by_user_[info->Uid].insert(info->Sid);
}

void StrategyImpl::Unindex(int uid, int sid) {
    const auto user = by_user_.find(uid);
    if (user == by_user_.end()) {
        return;
    }
    user->second.erase(sid);
    if (user->second.empty()) {
        by_user_.erase(user);
    }
}

void StrategyImpl::RemoveStrategies(const std::set<int>& sids) {
    for (int sid : sids) {
        RemoveStrategy(sid);
    }
}

void StrategyImpl::RemoveStrategy(int sid) {
    const auto it = cache_.find(sid);
    if (it == cache_.end()) {
        return;
    }
    if (it->second.Info && it->second.Info->UsrDef != 0) {
        qvEngine::CSubmitLog::instance()->Report(
            it->second.Info->GetDebugString(qvEngine::SOT_LOCAL_DELETE));
    }
    Unindex(it->second.Uid, sid);
    cache_.erase(it);
}

CQryStrategyNewCmd* StrategyImpl::QueryUsersStrategies(const std::set<int>& uids,
                                                       Observer* observer) {
    RefPtr<CQryStrategyNewCmd> batch = new CQryStrategyNewCmd(uids);
    Run(batch.get(), observer);
    return StillRunning(batch);
}

int StrategyImpl::QueryStrategies(int uid, Observer* observer) {
    return Send(new strategy::CQryUsrStrategyCmd(uid, nullptr), observer);
}

int StrategyImpl::QuerySpcStrategies(int uid, Observer* observer) {
    return Send(new strategy::CQrySpcStrategyCmd(uid), observer);
}

int StrategyImpl::QueryTraceMarket(const std::list<qvEngine::STracePeakQuery>& items,
                                   Observer* observer) {
    return Send(new strategy::CQryTraceMarketCmd(items), observer);
}

qvEngine::StrategyAlertMap& StrategyImpl::GetStrategyAlerts() {
    return alerts_;
}

int StrategyImpl::QueryStrategyAlerts(const std::set<int>& sids, Observer* observer) {
    return Send(new strategy::CQryStrategyAlertCmd(sids), observer);
}

int StrategyImpl::SetStrategyAlert(const qvEngine::SStrategyAlert& alert, Observer* observer) {
    return Send(new strategy::CSetStrategyAlertCmd(alert), observer);
}

int StrategyImpl::DelStrategyAlerts(const std::set<int>& sids, Observer* observer) {
    return Send(new strategy::CDelStrategyAllertCmd(sids), observer);
}

void StrategyImpl::OnStrategyExecuted(int sid) {
    RefPtr<SStrategyInfo> info = GetStrategy(sid);
    if (!info || info->UsrDef == 0) {
        qvEngine::CSubmitLog::instance()->Report("[执行策略:%d]", sid);
        return;
    }
    qvEngine::CSubmitLog::instance()->Report(info->GetDebugString(qvEngine::SOT_EXECUTE));
    if (info->Type == qvEngine::ST_UNDERGROUND_ORDER) {
        info->Enable = 0;
        if (auto* prefill = dynamic_cast<qvEngine::PrefillParam*>(info->Param.get())) {
            auto* time = qvGetNode<qvTime>(NODE_TIME);
            prefill->ExecutedAt = time != nullptr ? time->GetServerTime() : 0;
        }
    } else {
        DeleteStrategies({sid}, nullptr);
    }
    NotifyStrategySync(info->Uid, TRADE_SYNC_STRATEGY);
}

void StrategyImpl::QueryTracePeak(int sid) {
    SStrategyInfo* info = GetStrategy(sid);
    auto* trace = info ? dynamic_cast<qvEngine::TraceParam*>(info->Param.get()) : nullptr;
    if (trace == nullptr) {
        return;
    }
    trace->PullbackEnabled = 1;
    if (trace->MarketState != 1) {
        return;
    }
    qvEngine::STracePeakQuery item;
    item.Sid = info->Sid;
    item.Uid = info->Uid;
    item.UsrDef = info->UsrDef;
    item.Pos = trace->Pos;
    item.LocalId = trace->LocalId;
    QueryTraceMarket({item}, nullptr);
}

void StrategyImpl::NotifyLinkedStrategies(int sid) {
    int linked = -1;
    if (SStrategyInfo* info = GetStrategy(sid)) {
        switch (info->Type) {
            case qvEngine::ST_TIME:
                linked = qvEngine::ST_TIME;
                break;
            case qvEngine::ST_TRACE_STOP_WIN:
                linked = qvEngine::ST_SYS_TRACE_STOP_WIN;
                break;
            case qvEngine::ST_TRACE_STOP_LOSS:
                linked = qvEngine::ST_SYS_TRACE_STOP_LOSS;
                break;
            case qvEngine::ST_STOP_LOSS:
                linked = qvEngine::ST_POSITION_STOP_LOSS;
                break;
            default:
                break;
        }
    }
    if (linked == -1) {
        return;
    }
    for (const auto& [alertSid, alert] : alerts_) {
        SStrategyInfo* target = GetStrategy(alertSid);
        if (target != nullptr && target->Type == linked) {
            qvEngine::MessageMgr::Instance()->Post(MSG_STRATEGY_LINKED, static_cast<uintptr_t>(sid),
                                                   alertSid);
        }
    }
}

void StrategyImpl::AddTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned kinds) {
    if (observer == nullptr) {
        return;
    }
    // Entries of observers that died without leaving go now.
    std::erase_if(observer_kinds_,
                  [](const auto& entry) { return entry.first->target() == nullptr; });
    SObserverEntry& entry = observer_kinds_[observer->bridge()];
    entry.Bridge = observer->bridge();
    entry.Kinds |= kinds;
    observers_.addObserver(observer);
}

void StrategyImpl::RemoveTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned kinds) {
    if (observer == nullptr) {
        return;
    }
    const auto it = observer_kinds_.find(observer->bridge());
    if (it == observer_kinds_.end() || (it->second.Kinds & ~kinds) != 0) {
        return;  // some kind it registered stays asked for
    }
    observer_kinds_.erase(it);
    observers_.delObserver(observer);
}

unsigned StrategyImpl::SyncKinds(qvEngine::ITradeSyncObserver* observer) const {
    const auto it = observer_kinds_.find(observer->bridge());
    return it == observer_kinds_.end() ? 0 : it->second.Kinds;
}

void StrategyImpl::NotifyStrategySync(int uid, unsigned kinds) {
    observers_.Notify<qvEngine::ITradeSyncObserver>([&](qvEngine::ITradeSyncObserver& observer) {
        // Every registered observer is told, whatever kinds it named (none included); one
        // removed by an earlier observer of this walk is not called.
        if (observer_kinds_.count(observer.bridge()) != 0) {
            observer.Update(kinds, uid);
        }
    });
}
