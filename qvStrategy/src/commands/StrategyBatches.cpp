#include "StrategyBatches.h"

using qvEngine::RefPtr;

CNewStrategyNewCmd::CNewStrategyNewCmd(const std::set<int>& uids,
                                       const qvEngine::SStrategyInfo* info)
    : CStrategyBatch(strategy::CMD_CREATE_STRATEGY, uids, "创建策略超时"),
      info_(new qvEngine::SStrategyInfo) {
    info_->Copy(info);
}

RefPtr<hostLib::ICommand> CNewStrategyNewCmd::Make(int id, qvEngine::NewStrategyParam* record) {
    RefPtr<qvEngine::SStrategyInfo> own = new qvEngine::SStrategyInfo;
    own->Copy(info_.get());
    return new strategy::CCreateStrategyCmd(own.get(), id, record);
}

void CNewStrategyNewCmd::OnCommandTimeout(const hostLib::ICommand* command) {
    if (auto* create = dynamic_cast<const strategy::CCreateStrategyCmd*>(command)) {
        NoteTimeout(create->Uid());
    }
}

CDelStrategyNewCmd::CDelStrategyNewCmd(const std::set<int>& sids)
    : CStrategyBatch(strategy::CMD_DEL_STRATEGY, sids, "删除超时") {}

RefPtr<hostLib::ICommand> CDelStrategyNewCmd::Make(int id, qvEngine::DelStrategyParam* record) {
    return new strategy::CDelStrategyCmd(id, record);
}

void CDelStrategyNewCmd::OnCommandTimeout(const hostLib::ICommand* command) {
    if (auto* del = dynamic_cast<const strategy::CDelStrategyCmd*>(command)) {
        NoteTimeout(del->Sid());
        strategy::ClearDeleting(del->Sid());
    }
}

CQryStrategyNewCmd::CQryStrategyNewCmd(const std::set<int>& uids)
    : CStrategyBatch(strategy::CMD_QRY_USR_STRATEGY, uids, "查询超时") {}

RefPtr<hostLib::ICommand> CQryStrategyNewCmd::Make(int id, qvEngine::QryStrategyParam* record) {
    return new strategy::CQryUsrStrategyCmd(id, record);
}

void CQryStrategyNewCmd::OnCommandTimeout(const hostLib::ICommand* command) {
    if (auto* query = dynamic_cast<const strategy::CQryUsrStrategyCmd*>(command)) {
        NoteTimeout(query->Uid());
    }
}
