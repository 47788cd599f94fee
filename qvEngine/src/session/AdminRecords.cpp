#include "qvEngine/session/AdminRecords.h"

#include "qvEngine/nodes/qvAdmin.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/qvCore.h"

namespace qvEngine {

namespace {

// Looked up at each call: the node may come and go with its module.
qvAdmin* AdminNode() {
    return qvGetNode<qvAdmin>(NODE_ADMIN);
}

// Adds the users of each group of ids that the node knows (one level deep).
void AddGroupUsers(qvAdmin& admin, const std::set<unsigned>& groupIds, std::set<unsigned>& work) {
    qvAdmin::RiskGroupMap& groups = admin.GetRiskGroups();
    for (unsigned id : groupIds) {
        auto it = groups.find(id);
        if (it != groups.end() && it->second) {
            work.insert(it->second->Users.begin(), it->second->Users.end());
        }
    }
}

void KeepInRange(qvAdmin& admin, const std::set<unsigned>& work, std::set<unsigned>& users) {
    for (unsigned id : work) {
        if (admin.HasUsr(id) != 0) {
            users.insert(id);
        }
    }
}

}  // namespace

void BasicUserInfo::QryUserInfo() {
    Querying = 1;
    if (qvAdmin* admin = AdminNode()) {
        admin->QueryUserInfo(Id, 0);
    }
}

void SPowerInfo::AskOnce(IObserver* observer) {
    if (Asked) {
        return;
    }
    if (qvAdmin* admin = AdminNode()) {
        admin->QueryPower(observer);
    }
    Asked = 1;
}

int SPowerInfo::CanGet(IObserver* observer) {
    if (Asked) {
        return 1;
    }
    AskOnce(observer);
    return 0;
}

SPowerInfo::PowerMap& SPowerInfo::GetPower(IObserver* observer) {
    AskOnce(observer);
    return Powers;
}

SPowerInfo::PowerGroupMap& SPowerInfo::GetPowerGrp(IObserver* observer) {
    AskOnce(observer);
    return PowerGroups;
}

void SRiskGroup::GetInRangeUsr(std::set<unsigned>& users) const {
    users.clear();
    qvAdmin* admin = AdminNode();
    if (!admin) {
        return;
    }
    std::set<unsigned> work = Users;
    AddGroupUsers(*admin, ChildGroups, work);
    KeepInRange(*admin, work, users);
}

void SAdminAuthorityMgr::GetInRangeUsr(std::set<unsigned>& users) const {
    users.clear();
    qvClientBase* clientBase = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    const int mode = clientBase ? clientBase->GetClientMode() : 0;
    if (mode != 2) {
        users = ModeUsers;
        return;
    }
    qvAdmin* admin = AdminNode();
    if (!admin) {
        return;
    }
    std::set<unsigned> work = RangeUsers;
    AddGroupUsers(*admin, RangeGroups, work);
    KeepInRange(*admin, work, users);
}

}  // namespace qvEngine
